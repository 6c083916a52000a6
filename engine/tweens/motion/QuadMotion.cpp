/*
 * Moves a point along a quadratic Bezier curve by evaluating it at `scale`. setMotion stores the
 * three points and, when given a speed, needs the curve's length from QuadCurve to find the
 * duration.
 */
#include "engine/tweens/motion/QuadMotion.h"

#include "engine/tweens/motion/QuadCurve.h"

namespace qdr {

const QdrClass* QuadMotion::get_qdrClass() const {
    return QdrClass::of<QuadMotion>();
}

QuadMotion& QuadMotion::setMotion(double fromX, double fromY, double controlX, double controlY, double toX,
                                  double toY, double durationOrSpeed, bool useDuration) {
    // Drops the length cached for an earlier curve.
    _distance = -1;
    x = _fromX = fromX;
    y = _fromY = fromY;
    _controlX = controlX;
    _controlY = controlY;
    _toX = toX;
    _toY = toY;
    // get_distance measures from x and y, so both must already stand on the start point.
    duration = useDuration ? durationOrSpeed : get_distance() / durationOrSpeed;
    start();
    return *this;
}

double QuadMotion::get_distance() {
    if (_distance >= 0) {
        return _distance;
    }
    _distance = QuadCurve::length(x, y, _controlX, _controlY, _toX, _toY);
    return _distance;
}

void QuadMotion::update(double elapsed) {
    Ref<QdrTween> self = qdr::self(this);
    Motion::update(elapsed);
    const double s = scale;
    const double u = 1 - s;
    // The three weights add up to 1; at s = 0.5 they are 0.25, 0.5 and 0.25.
    x = _fromX * (u * u) + _controlX * 2 * u * s + _toX * (s * s);
    y = _fromY * (u * u) + _controlY * 2 * u * s + _toY * (s * s);
    if (finished) {
        postUpdate();
    }
}

} // namespace qdr
