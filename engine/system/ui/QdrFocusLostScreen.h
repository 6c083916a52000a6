#pragma once

#include "platform/display/Sprite.h"

// Minimal focus-lost screen: shown while the game is paused by focus loss; it draws nothing yet.
class QdrFocusLostScreen : public platform::Sprite {
public:
    QdrFocusLostScreen() { set_visible(false); }
    void construct() {}

    virtual void draw() {}
};
