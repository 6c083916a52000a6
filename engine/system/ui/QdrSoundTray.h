#pragma once

#include "platform/display/Sprite.h"

// Minimal volume tray: the display child and the calls the game object makes; it shows nothing yet.
class QdrSoundTray : public platform::Sprite {
public:
    QdrSoundTray() { set_visible(false); }
    void construct() {}

    bool active = false;

    // Milliseconds since the last frame.
    virtual void update(double /*ms*/) {}
    virtual void screenCenter() {}
    virtual void show(bool /*silent*/ = false) {}
};
