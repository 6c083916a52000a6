/*
 * Moves a point along a straight segment as start plus offset times `scale`. setMotion stores the
 * offset and, for a speed, derives the duration from the lazily measured length.
 */
#include "engine/tweens/motion/LinearMotion.h"

#include <cmath>

namespace qdr {

const QdrClass* LinearMotion::get_qdrClass() const {
    return QdrClass::of<LinearMotion>();
}

LinearMotion& LinearMotion::setMotion(double fromX, double fromY, double toX, double toY,
                                      double durationOrSpeed, bool useDuration) {
    // A negative value marks the length as unmeasured, so a reused motion does not keep its old
    // one.
    _distance = -1;
    x = _fromX = fromX;
    y = _fromY = fromY;
    _moveX = toX - fromX;
    _moveY = toY - fromY;
    // The offsets must be set by now: (3, 4) has length 5, and speed 10 gives 0.5.
    duration = useDuration ? durationOrSpeed : get_distance() / durationOrSpeed;
    start();
    return *this;
}

double LinearMotion::get_distance() {
    if (_distance >= 0) {
        return _distance;
    }
    _distance = std::sqrt(_moveX * _moveX + _moveY * _moveY);
    return _distance;
}

void LinearMotion::update(double elapsed) {
    Ref<QdrTween> self = qdr::self(this);
    Motion::update(elapsed);
    x = _fromX + _moveX * scale;
    y = _fromY + _moveY * scale;
    if (x == _fromX + _moveX && y == _fromY + _moveY && active && _secondsSinceStart >= duration) {
        finished = true;
    }
    if (finished) {
        postUpdate();
    }
}

} // namespace qdr
