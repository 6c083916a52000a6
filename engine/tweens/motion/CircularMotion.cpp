#include "engine/tweens/motion/CircularMotion.h"

#include <cmath>

namespace {

constexpr double PI = 3.141592653589793;

} // namespace

const QdrClass* CircularMotion::get_qdrClass() const {
    return QdrClass::of<CircularMotion>();
}

CircularMotion& CircularMotion::setMotion(double centerX, double centerY, double radius, double angle_,
                                          bool clockwise, double durationOrSpeed, bool useDuration) {
    _centerX = centerX;
    _centerY = centerY;
    _radius = radius;
    _angleStart = angle = -angle_ * PI / 180;
    _angleFinish = clockwise ? PI * 2 : -(PI * 2);
    x = _centerX + std::cos(angle) * _radius;
    y = _centerY + std::sin(angle) * _radius;
    duration = useDuration ? durationOrSpeed : PI * 2 * radius / durationOrSpeed;
    start();
    return *this;
}

double CircularMotion::get_circumference() {
    return PI * 2 * _radius;
}

void CircularMotion::update(double elapsed) {
    Ref<QdrTween> self = qdr::self(this);
    Motion::update(elapsed);
    angle = _angleStart + _angleFinish * scale;
    x = _centerX + std::cos(angle) * _radius;
    y = _centerY + std::sin(angle) * _radius;
    if (finished) {
        postUpdate();
    }
}
