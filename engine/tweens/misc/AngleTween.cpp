/*
 * Turns eased progress into an angle and writes it to an optional sprite.
 */
#include "engine/tweens/misc/AngleTween.h"

#include "core/QdrNum.h"
#include "engine/QdrSprite.h"

namespace qdr {

const QdrClass* AngleTween::get_qdrClass() const {
    return QdrClass::of<AngleTween>();
}

void AngleTween::destroy() {
    QdrTween::destroy();
    sprite = nullptr;
}

AngleTween& AngleTween::tween(double fromAngle, double toAngle, double duration_,
                              const Ref<QdrSprite>& sprite_) {
    angle = fromAngle;
    _start = fromAngle;
    // A plain difference, not the shortest turn: from 350 to 10 runs back through 340 degrees.
    _range = toAngle - fromAngle;
    duration = duration_;
    sprite = sprite_;
    // Shows the start angle at once, without waiting for the first update.
    applyToSprite();
    start();
    return *this;
}

void AngleTween::update(double elapsed) {
    Ref<QdrTween> self = qdr::self(this);
    QdrTween::update(elapsed);
    angle = _start + _range * scale;
    applyToSprite();
}

void AngleTween::applyToSprite() {
    if (sprite) {
        Ref<QdrSprite> target = sprite;
        // Going from 350 to 370, angle ends at 370 while the sprite shows 10.
        target->set_angle(qdr::floatMod(angle, 360));
    }
}

} // namespace qdr
