#pragma once

#include "engine/math/QdrPoint.h"
#include "engine/tweens/motion/Motion.h"

#include <vector>

namespace qdr {

/// A motion along straight segments from point to point; each segment gets time in proportion to its
/// length. The points come from the point pool and belong to the path.
class LinearPath : public Motion {
public:
    LinearPath() = default;
    void construct(const TweenOptions& options = {}, Ref<QdrTweenManager> manager_ = nullptr) {
        distance = 0;
        _pointD = {0};
        _pointT = {0};
        Motion::construct(options, std::move(manager_));
    }

    const QdrClass* get_qdrClass() const override;

    double distance = 0;
    std::vector<Ref<QdrPoint>> points;

    void destroy() override;
    void update(double elapsed) override;
    QdrTween& start() override;
    virtual LinearPath& setMotion(double durationOrSpeed, bool useDuration = true);
    virtual LinearPath& addPoint(double x_ = 0, double y_ = 0);
    // The point at index modulo the count (null for a negative remainder); raises on an empty path.
    virtual Ref<QdrPoint> getPoint(std::int32_t index = 0);
    virtual void updatePath();

    const std::vector<double>& get_pointT() const noexcept { return _pointT; }

private:
    std::vector<double> _pointD;
    std::vector<double> _pointT;
    std::int32_t _index = 0;
    Ref<QdrPoint> _last;
    Ref<QdrPoint> _prevPoint;
    Ref<QdrPoint> _nextPoint;
    bool _destroyed = false;
};

} // namespace qdr
