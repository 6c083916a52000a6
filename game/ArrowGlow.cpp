/*
 * Ties a halo sprite to one falling arrow. spawn takes the arrow's position and direction and
 * starts a tween that swings alpha between 1 and 0; update then copies the arrow's y until the
 * arrow is gone. spawn, update, kill and destroy all end the blink through stopBlinking, so no
 * tween is left driving a glow that has moved on.
 */
#include "game/ArrowGlow.h"

#include "engine/QdrG.h"
#include "engine/animation/QdrAnimationController.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/frames/QdrAtlasFrames.h"
#include "engine/tweens/QdrTween.h"
#include "engine/tweens/misc/VarTween.h"
#include "engine/util/QdrRecord.h"
#include "game/Arrow.h"
#include "game/GraphicsCache.h"

#include <optional>
#include <string>
#include <utility>

void ArrowGlow::construct() {
    QdrSprite::construct();
    if (qdr::Ref<QdrGraphic> g =
            GraphicsCache::loadGraphicFromAtlas("arrows", Arrow::ATLAS, Arrow::ATLAS_DESCRIPTION)) {
        set_frames(g->get_atlasFrames());
    }
    animation->addByNames("glow", {"ArrowGlow.png"});
    animation->addByNames("x", {"XX.png"});
    kill();
}

const QdrClass* ArrowGlow::get_qdrClass() const {
    return QdrClass::of<ArrowGlow>();
}

void ArrowGlow::stopBlinking() {
    // The field is emptied before the cancel, and alpha returns to 1 because the blink can stop at
    // any value down to 0.
    if (qdr::Ref<QdrTween> t = std::exchange(tween, nullptr)) {
        t->cancel();
        set_alpha(1);
    }
}

void ArrowGlow::kill() {
    stopBlinking();
    QdrSprite::kill();
}

void ArrowGlow::spawn(const qdr::Ref<Arrow>& parent_) {
    parent = parent_;
    if (!parent) {
        return;
    }
    // x is taken here and not followed later; update copies y alone.
    reset(parent->get_x(), parent->get_y());
    animation->play(std::string("glow"));
    // The picture serves right unturned, so the arrow's animation name picks the rotation.
    const std::optional<std::string> name = parent->animation ? parent->animation->get_name() : std::nullopt;
    if (name == "up") {
        set_angle(-90);
    } else if (name == "down") {
        set_angle(90);
    } else if (name == "left") {
        set_angle(180);
    } else if (name == "right") {
        set_angle(0);
    }
    // A glow handed out again while still blinking drops its old blink, so one tween drives the alpha.
    stopBlinking();
    set_alpha(1);
    qdr::TweenOptions o;
    o.type = QdrTween::PINGPONG;
    tween = QdrTween::tween(qdr::self<QdrRefCounted>(this), QdrRecord::of({{"alpha", 0.0}}), 0.1, o);
}

void ArrowGlow::update(double elapsed) {
    if (!parent || !parent->get_alive()) {
        kill();
    } else if (parent->get_y() > QdrG::height * 0.5) {
        // With a height of 720 this starts once y exceeds 360; on later updates stopBlinking finds
        // no tween and does nothing.
        stopBlinking();
        animation->play(std::string("x"));
        set_angle(0);
    }
    if (parent) {
        set_y(parent->get_y());
    }
    QdrSprite::update(elapsed);
}

void ArrowGlow::destroy() {
    stopBlinking();
    parent = nullptr;
    QdrSprite::destroy();
}
