/*
 * Interpolates one number and passes it to an optional callback after the base tween has advanced
 * `scale`, with the start and range fixed by tween().
 */
#include "engine/tweens/misc/NumTween.h"

namespace qdr {

const QdrClass* NumTween::get_qdrClass() const {
    return QdrClass::of<NumTween>();
}

void NumTween::destroy() {
    QdrTween::destroy();
    _tweenFunction = nullptr;
}

NumTween& NumTween::tween(double fromValue, double toValue, double duration_, TweenFunction tweenFunction) {
    value = fromValue;
    _start = fromValue;
    _range = toValue - fromValue;
    duration = duration_;
    _tweenFunction = std::move(tweenFunction);
    start();
    return *this;
}

void NumTween::update(double elapsed) {
    Ref<QdrTween> self = qdr::self(this);
    QdrTween::update(elapsed);
    value = _start + _range * scale;
    if (_tweenFunction) {
        // Calls a copy, so a callback that destroys this tween does not clear the function it is
        // still running in.
        TweenFunction fn = _tweenFunction;
        fn(value);
    }
}

} // namespace qdr
