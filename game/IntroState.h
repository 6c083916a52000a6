#pragma once

#include "core/Ref.h"
#include "engine/QdrSprite.h"
#include "engine/QdrState.h"

#include <string>
#include <vector>

class QdrTween;

// The game's first state after the engine splash: two logos fade in and out one after the other on black,
// the first with a jingle, then the game switches to the main state. Each step starts the next when it
// completes; no input changes the course.
class IntroState : public QdrState {
public:
    IntroState() = default;
    void construct() { QdrState::construct(); }
    const QdrClass* get_qdrClass() const override;

    qdr::Ref<QdrSprite> madeIn;
    qdr::Ref<QdrSprite> pvx;

    void create() override;
    void update(double elapsed) override;
    void destroy() override;

    virtual void finishIn(QdrTween& tween);
    virtual void finishSound();
    virtual void finishOut(QdrTween& tween);
    virtual void finishPVXIn(QdrTween& tween);
    virtual void finishPVXOut(QdrTween& tween);

    static constexpr const char* JINGLE = "assets/sounds/madeinzrb.wav";
    static constexpr const char* MADE_IN = "assets/images/made-in-zrb.png";
    static constexpr const char* PVX = "assets/images/pvx.png";
    // The pictures create gets, in that order (the start-up decodes them ahead).
    static const std::vector<std::string>& pictures();

private:
    bool _switched = false;
};
