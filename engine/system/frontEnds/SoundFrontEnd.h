#pragma once

#include "core/QdrRefCounted.h"

// Minimal sound front end: the calls the game object makes each step and around switches and focus.
class SoundFrontEnd : public QdrRefCounted {
public:
    SoundFrontEnd() = default;
    void construct() {}

    void update(double /*elapsed*/) {}
    void destroy(bool /*forceDestroy*/ = false) {}
    void onFocus() {}
    void onFocusLost() {}
};
