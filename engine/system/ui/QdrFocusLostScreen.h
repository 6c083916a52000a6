#pragma once

#include "platform/display/Sprite.h"

/// Shown while the window has lost focus and the game is paused: the whole stage dimmed, a white play
/// triangle in the middle and a faint logo in the corner.
class QdrFocusLostScreen : public platform::Sprite {
public:
    QdrFocusLostScreen() = default;
    void construct();

    // Redraws for the current stage size; the game object calls it on every resize.
    virtual void draw();
};
