#pragma once

#include "engine/QdrSprite.h"
#include "engine/QdrState.h"
#include "engine/text/QdrText.h"

#include <cstdint>

// The one state: a face that the arrow keys move, a line of text, and a sound on Space.
class HelloState : public QdrState {
public:
    static constexpr double SPEED = 200; // pixels a second

    const QdrClass* get_qdrClass() const override;
    void create() override;
    void update(double elapsed) override;

    // With HELLO_FRAMES=N in the environment the program ends after N frames of this state and prints
    // where the face is and the colour drawn there (its tests read that line).
    std::int32_t framesLeft = -1;

private:
    void report();

    qdr::Ref<QdrSprite> _face;
    qdr::Ref<QdrText> _text;
};
