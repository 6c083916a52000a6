/*
 * Moves a point once round a circle by adding a share of a full turn to the start angle. setMotion
 * fixes the geometry and the duration, then each update derives the angle, and from it x and y,
 * from `scale`.
 */
#include "engine/tweens/motion/CircularMotion.h"

#include <cmath>
#include <numbers>

namespace qdr {

const QdrClass* CircularMotion::get_qdrClass() const {
    return QdrClass::of<CircularMotion>();
}

CircularMotion& CircularMotion::setMotion(double centerX, double centerY, double radius, double angle_,
                                          bool clockwise, double durationOrSpeed, bool useDuration) {
    _centerX = centerX;
    _centerY = centerY;
    _radius = radius;
    // The sign flips, so 90 degrees becomes -pi/2 and the start lies at y = centerY - radius.
    _angleStart = angle = -angle_ * std::numbers::pi / 180;
    _angleFinish = clockwise ? std::numbers::pi * 2 : -(std::numbers::pi * 2);
    x = _centerX + std::cos(angle) * _radius;
    y = _centerY + std::sin(angle) * _radius;
    // With a speed, radius 50 at speed 100 lasts about 3.14.
    duration = useDuration ? durationOrSpeed : std::numbers::pi * 2 * radius / durationOrSpeed;
    start();
    return *this;
}

double CircularMotion::get_circumference() {
    return std::numbers::pi * 2 * _radius;
}

void CircularMotion::update(double elapsed) {
    Ref<QdrTween> self = qdr::self(this);
    Motion::update(elapsed);
    angle = _angleStart + _angleFinish * scale;
    x = _centerX + std::cos(angle) * _radius;
    y = _centerY + std::sin(angle) * _radius;
    // Motion::update placed the object before this point was computed, so the last step must place
    // it again.
    if (finished) {
        postUpdate();
    }
}

} // namespace qdr
