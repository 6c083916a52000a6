#pragma once

#include "platform/events/Event.h"

namespace platform {

/// A key going down or up, dispatched on the stage. `keyCode` follows the platform's key-code table
/// (letters 65-90, digits 48-57, arrows 37-40, ...); `charCode` is the key's unshifted ASCII character
/// or 0 for keys without one.
class KeyboardEvent : public Event {
public:
    static constexpr const char* KEY_DOWN = "keyDown";
    static constexpr const char* KEY_UP = "keyUp";

    KeyboardEvent(std::string type_, int keyCode_, int charCode_, bool bubbles_ = true)
        : Event(std::move(type_), bubbles_), keyCode(keyCode_), charCode(charCode_) {}

    int keyCode = 0;
    int charCode = 0;
    bool shiftKey = false;
    bool ctrlKey = false;
    bool altKey = false;
};

} // namespace platform
