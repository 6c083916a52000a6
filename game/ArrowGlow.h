#pragma once

#include "core/Ref.h"
#include "engine/QdrSprite.h"

#include "engine/tweens/QdrTween.h"
#include "game/Arrow.h"

// The blinking halo that follows one arrow down: it turns solid once the arrow is past the middle of the
// screen and dies at its first update after the arrow is gone.
class ArrowGlow : public QdrSprite {
public:
    ArrowGlow() = default;
    void construct();
    const QdrClass* get_qdrClass() const override;

    qdr::Ref<Arrow> parent;
    // The running blink, null when the glow is not blinking.
    qdr::Ref<QdrTween> tween;

    void kill() override;
    void update(double elapsed) override;
    void destroy() override;
    // Attaches the glow to the arrow, where it starts blinking.
    virtual void spawn(const qdr::Ref<Arrow>& parent_);

private:
    void stopBlinking();
};
