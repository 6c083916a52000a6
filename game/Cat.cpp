/*
 * Moves an audience cat up, in hops and down again with one-shot tweens of y that all come from
 * moveY. The tween field doubles as a busy flag: bounce does nothing while it is set, and the last
 * callback of a motion clears it, directly or through kill. spawn and leave may interrupt a
 * motion; bounce may not.
 */
#include "game/Cat.h"

#include "core/QdrNum.h"
#include "engine/QdrG.h"
#include "engine/animation/QdrAnimationController.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/frames/QdrAtlasFrames.h"
#include "engine/math/QdrRandom.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/tweens/QdrEase.h"
#include "engine/tweens/QdrTween.h"
#include "engine/tweens/misc/VarTween.h"
#include "engine/util/QdrRecord.h"
#include "game/GraphicsCache.h"

#include <string>
#include <utility>

namespace {

// A one-shot tween of the cat's y.
qdr::Ref<QdrTween> moveY(Cat& cat, double to, double duration, qdr::TweenOptions::Ease ease, double delay,
                         qdr::TweenOptions::Callback done, qdr::TweenOptions::Callback started = nullptr) {
    qdr::TweenOptions o;
    o.type = QdrTween::ONESHOT;
    o.ease = std::move(ease);
    o.startDelay = delay;
    o.onComplete = std::move(done);
    o.onStart = std::move(started);
    return QdrTween::tween(qdr::self<QdrRefCounted>(&cat), QdrRecord::of({{"y", to}}), duration, o);
}

} // namespace

const std::vector<std::string>& Cat::pictures() {
    static const std::vector<std::string> own{ATLAS};
    return own;
}

void Cat::construct() {
    QdrSprite::construct();
    if (qdr::Ref<QdrGraphic> g = GraphicsCache::loadGraphicFromAtlas("cats", ATLAS, ATLAS_DESCRIPTION)) {
        set_frames(g->get_atlasFrames());
    }
    kill();
}

const QdrClass* Cat::get_qdrClass() const {
    return QdrClass::of<Cat>();
}

void Cat::cancelTween() {
    if (qdr::Ref<QdrTween> t = std::exchange(tween, nullptr)) {
        t->cancel();
    }
}

void Cat::kill() {
    cancelTween();
    QdrSprite::kill();
}

void Cat::destroy() {
    cancelTween();
    QdrSprite::destroy();
}

void Cat::spawn() {
    const double W = QdrG::width;
    const double H = QdrG::height;
    // The frame is chosen before the size is read, since the x range and the target height are
    // worked out from that size.
    animation->randomFrame();
    const double w = get_width();
    const double h = get_height();
    const double x_ = QdrG::random->int_(qdr::toInt32(-w * 0.5), qdr::toInt32(W + w * 0.5));
    reset(x_, H);
    // With H 720 and h 200 the cat stops at a y between 560 and 654, so 66 to 160 pixels of it
    // show.
    const double target = H - QdrG::random->float_(0.33, 0.8) * h;
    const double delay = QdrG::random->float_(0, 0.5);
    // A recycled cat may still be moving: its old tween goes first.
    cancelTween();
    // The meow is drawn when the rise actually starts, after its delay.
    auto meow = [](QdrTween& /*t*/) {
        // About 15 rises in 100 come with a meow.
        if (QdrG::random->float_(0, 100) < 15) {
            const std::int32_t which = QdrG::random->int_(0, 3);
            if (QdrG::sound) {
                QdrG::sound->play(QdrSoundAsset(std::string(MEOWS[which])));
            }
        }
    };
    tween = moveY(
        *this, target, 0.5, &QdrEase::quadIn, delay, [this](QdrTween& /*t*/) { cancelTween(); }, meow);
}

void Cat::leave() {
    // A leaving cat is no longer alive but still exists while it sinks; kill follows when the
    // tween completes.
    set_alive(false);
    set_exists(true);
    cancelTween();
    tween = moveY(*this, QdrG::height, 0.5, &QdrEase::quadIn, QdrG::random->float_(0, 0.5),
                  [this](QdrTween& /*t*/) { kill(); });
}

void Cat::bounce(double height_) {
    if (tween) {
        return;
    }
    // Reached only at rest, so tmpY is the resting height: a hop of 20 from 600 goes to 580 and
    // back to 600.
    tmpY = get_y();
    tween = moveY(*this, get_y() - height_, 0.2, &QdrEase::quintOut, QdrG::random->float_(0, 0.1),
                  [this](QdrTween& t) { finishBounce(t); });
}

void Cat::finishBounce(QdrTween& /*finished*/) {
    // The field passes straight from the upward tween to the downward one, so a bounce asked for
    // during the fall is still ignored.
    tween = moveY(*this, tmpY, 0.2, &QdrEase::quintIn, 0, [this](QdrTween& t) { totallyFinishBounce(t); });
}

void Cat::totallyFinishBounce(QdrTween& /*finished*/) {
    cancelTween();
}
