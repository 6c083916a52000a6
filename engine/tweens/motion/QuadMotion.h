#pragma once

#include "engine/tweens/motion/Motion.h"

namespace qdr {

/// A quadratic Bezier curve through one control point, timed by a duration or by a speed along the curve.
class QuadMotion : public Motion {
public:
    QuadMotion() = default;
    void construct(const TweenOptions& options = {}, Ref<QdrTweenManager> manager_ = nullptr) {
        Motion::construct(options, std::move(manager_));
    }

    const QdrClass* get_qdrClass() const override;

    void update(double elapsed) override;
    virtual QuadMotion& setMotion(double fromX, double fromY, double controlX, double controlY, double toX,
                                  double toY, double durationOrSpeed, bool useDuration = true);
    // From the current point through the control point to the end point, computed once per setMotion.
    virtual double get_distance();

private:
    double _distance = -1;
    double _fromX = 0;
    double _fromY = 0;
    double _toX = 0;
    double _toY = 0;
    double _controlX = 0;
    double _controlY = 0;
};

} // namespace qdr
