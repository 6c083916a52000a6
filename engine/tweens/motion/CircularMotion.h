#pragma once

#include "engine/tweens/motion/Motion.h"

namespace qdr {

/// One full turn around a centre, clockwise or counter-clockwise, timed by a duration or by a speed along
/// the circumference.
class CircularMotion : public Motion {
public:
    CircularMotion() = default;
    void construct(const TweenOptions& options = {}, Ref<QdrTweenManager> manager_ = nullptr) {
        Motion::construct(options, std::move(manager_));
    }

    const QdrClass* get_qdrClass() const override;

    // Radians.
    double angle = 0;

    void update(double elapsed) override;
    // The angle is in degrees, counter-clockwise from the right of the centre. The motion's point starts
    // on the circle, so the object is not parked elsewhere before the first update.
    virtual CircularMotion& setMotion(double centerX, double centerY, double radius, double angle_,
                                      bool clockwise, double durationOrSpeed, bool useDuration = true);
    virtual double get_circumference();

private:
    double _centerX = 0;
    double _centerY = 0;
    double _radius = 0;
    double _angleStart = 0;
    double _angleFinish = 0;
};

} // namespace qdr
