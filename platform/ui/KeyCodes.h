#pragma once

#include <cstdint>

namespace platform {

// Translation of SDL keys into the platform's key codes and character codes. Keys come as SDL's key
// symbol (SDL_Keycode) and scan code (SDL_Scancode) in plain integers, so this header needs no SDL.
class KeyCodes {
public:
    // The key code of a key (letters 65-90, digits 48-57, keypad 96-105, F1-F12 112-123, arrows 37-40,
    // shift/control/alt 16/17/18 on either side, ...); 0 for keys without one. Letters and digits fall
    // back to the physical key when the layout gives no ASCII symbol.
    static int keyCode(std::int32_t sym, int scancode);
    // The key's unshifted printable ASCII character (32..126), else 0; the same fallback as keyCode, so a
    // letter key never reports 0.
    static int charCode(std::int32_t sym, int scancode);
};

} // namespace platform
