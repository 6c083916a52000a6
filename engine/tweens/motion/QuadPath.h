#pragma once

#include "engine/math/QdrPoint.h"
#include "engine/tweens/motion/Motion.h"

#include <vector>

namespace qdr {

/// A motion along quadratic Bezier curves whose points come in threes sharing their ends (start, control,
/// end, control, end, ...); each curve gets time in proportion to its length.
class QuadPath : public Motion {
public:
    QuadPath() = default;
    void construct(const TweenOptions& options = {}, Ref<QdrTweenManager> manager_ = nullptr) {
        _updateCurve = true;
        Motion::construct(options, std::move(manager_));
    }

    const QdrClass* get_qdrClass() const override;

    void destroy() override;
    void update(double elapsed) override;
    QdrTween& start() override;
    virtual QuadPath& setMotion(double durationOrSpeed, bool useDuration = true);
    virtual QuadPath& addPoint(double x_ = 0, double y_ = 0);
    virtual Ref<QdrPoint> getPoint(std::int32_t index = 0);
    virtual void updatePath();
    virtual double getCurveLength(const QdrPoint& start_, const QdrPoint& control, const QdrPoint& end);

    double get_distance() const noexcept { return _distance; }
    const std::vector<double>& get_curveT() const noexcept { return _curveT; }

private:
    std::vector<Ref<QdrPoint>> _points;
    double _distance = 0;
    std::int32_t _index = 0;
    std::int32_t _numSegs = 0;
    bool _updateCurve = true;
    std::vector<double> _curveT;
    std::vector<double> _curveD;
    Ref<QdrPoint> _a;
    Ref<QdrPoint> _b;
    Ref<QdrPoint> _c;
    bool _destroyed = false;
};

} // namespace qdr
