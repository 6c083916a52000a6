#include "game/IntroState.h"

#include "engine/QdrG.h"
#include "engine/system/QdrSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/tweens/QdrEase.h"
#include "engine/tweens/QdrTween.h"
#include "engine/tweens/misc/NumTween.h"
#include "engine/util/QdrAxes.h"
#include "game/MainState.h"

namespace {

// A one-shot alpha tween with quintOut; the callbacks only run while the intro is the current state
// (the tween manager is emptied at the switch).
void fadeAlpha(const qdr::Ref<QdrSprite>& target, double to, double delay, qdr::TweenOptions::Callback done) {
    qdr::TweenOptions o;
    o.type = QdrTween::ONESHOT;
    o.ease = &QdrEase::quintOut;
    o.onComplete = std::move(done);
    if (delay > 0) {
        o.startDelay = delay;
    }
    // A number tween from the current alpha drives the sprite through its setter, as a property tween of
    // "alpha" would.
    QdrSprite* sprite = target.get();
    QdrTween::num(sprite->get_alpha(), to, 1.0, o, [sprite](double v) { sprite->set_alpha(v); });
}

} // namespace

const std::vector<std::string>& IntroState::pictures() {
    static const std::vector<std::string> own{MADE_IN, PVX};
    return own;
}

void IntroState::create() {
    set_bgColor(static_cast<std::int32_t>(0xFF000000u));
    madeIn = qdr::make<QdrSprite>(0, 0, QdrGraphicAsset(std::string(MADE_IN)));
    madeIn->set_alpha(0);
    madeIn->screenCenter(QdrAxes::XY);
    add(madeIn);
    pvx = qdr::make<QdrSprite>(0, 0, QdrGraphicAsset(std::string(PVX)));
    pvx->set_alpha(0);
    add(pvx);
    fadeAlpha(madeIn, 1, 0, [this](QdrTween& t) { finishIn(t); });
    QdrState::create();
}

void IntroState::update(double elapsed) {
    QdrState::update(elapsed);
}

void IntroState::destroy() {
    madeIn = nullptr;
    pvx = nullptr;
    QdrState::destroy();
}

void IntroState::finishIn(QdrTween& /*tween*/) {
    qdr::Ref<QdrSound> jingle;
    if (QdrG::sound) {
        jingle = QdrG::sound->play(QdrSoundAsset(std::string(JINGLE)), 1, false, nullptr, true,
                                   [this] { finishSound(); });
    }
    // Without a jingle (no such sound, no voice left) the chain goes on at once rather than stopping on
    // the first logo.
    if (!jingle) {
        finishSound();
    }
}

void IntroState::finishSound() {
    fadeAlpha(madeIn, 0, 1, [this](QdrTween& t) { finishOut(t); });
}

void IntroState::finishOut(QdrTween& /*tween*/) {
    fadeAlpha(pvx, 1, 0, [this](QdrTween& t) { finishPVXIn(t); });
}

void IntroState::finishPVXIn(QdrTween& /*tween*/) {
    fadeAlpha(pvx, 0, 1, [this](QdrTween& t) { finishPVXOut(t); });
}

void IntroState::finishPVXOut(QdrTween& /*tween*/) {
    if (_switched) {
        return;
    }
    _switched = true;
    QdrG::switchState(qdr::make<MainState>());
}
