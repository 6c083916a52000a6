/*
 * Evaluates a cubic Bezier curve at the tween's `scale`. setMotion stores the four points and
 * starts the tween; update recomputes x and y from them each time, so no error builds up between
 * steps.
 */
#include "engine/tweens/motion/CubicMotion.h"

namespace qdr {

const QdrClass* CubicMotion::get_qdrClass() const {
    return QdrClass::of<CubicMotion>();
}

CubicMotion& CubicMotion::setMotion(double fromX, double fromY, double aX, double aY, double bX, double bY,
                                    double toX, double toY, double duration_) {
    x = _fromX = fromX;
    y = _fromY = fromY;
    _aX = aX;
    _aY = aY;
    _bX = bX;
    _bY = bY;
    _toX = toX;
    _toY = toY;
    duration = duration_;
    start();
    return *this;
}

void CubicMotion::update(double elapsed) {
    Ref<QdrTween> self = qdr::self(this);
    Motion::update(elapsed);
    const double s = scale;
    // The curve is expanded in powers of s: s = 0 leaves _fromX, and at s = 1 the control terms
    // cancel and leave _toX.
    x = (s * s * s) * (_toX + 3 * (_aX - _bX) - _fromX) + 3 * (s * s) * (_fromX - 2 * _aX + _bX) +
        3 * s * (_aX - _fromX) + _fromX;
    y = (s * s * s) * (_toY + 3 * (_aY - _bY) - _fromY) + 3 * (s * s) * (_fromY - 2 * _aY + _bY) +
        3 * s * (_aY - _fromY) + _fromY;
    if (finished) {
        postUpdate();
    }
}

} // namespace qdr
