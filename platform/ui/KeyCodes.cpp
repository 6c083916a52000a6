/*
 * Maps an SDL key to numeric codes by trying the layout's symbol first and the physical position
 * second. Both public methods share that fallback through fromScancode and give 0 when neither
 * step matches.
 */
#include "platform/ui/KeyCodes.h"

#include <SDL.h>

namespace platform {

namespace {

// Letters and digits by physical position, for layouts whose symbols are not ASCII.
int fromScancode(int sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
        return 'A' + (sc - SDL_SCANCODE_A);
    }
    // SDL's scan codes place 0 after 9, so 0 can't be part of this range.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) {
        return '1' + (sc - SDL_SCANCODE_1);
    }
    if (sc == SDL_SCANCODE_0) {
        return '0';
    }
    return 0;
}

} // namespace

int KeyCodes::keyCode(std::int32_t sym, int scancode) {
    if (sym >= SDLK_a && sym <= SDLK_z) {
        return 'A' + (sym - SDLK_a);
    }
    if (sym >= SDLK_0 && sym <= SDLK_9) {
        return '0' + (sym - SDLK_0);
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F12) {
        return 112 + (sym - SDLK_F1);
    }
    // The keypad's 0 also follows its 9 in SDL's numbering and is handled in the switch below.
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) {
        return 97 + (sym - SDLK_KP_1);
    }
    switch (sym) {
    case SDLK_KP_0:
        return 96;
    case SDLK_KP_MULTIPLY:
        return 106;
    case SDLK_KP_PLUS:
        return 107;
    case SDLK_KP_MINUS:
        return 109;
    case SDLK_KP_PERIOD:
        return 110;
    case SDLK_KP_DIVIDE:
        return 111;
    // Keypad enter shares code 13 with the main return key, so the two can't be told apart by key
    // code.
    case SDLK_KP_ENTER:
        return 13;
    case SDLK_BACKSPACE:
        return 8;
    case SDLK_TAB:
        return 9;
    case SDLK_RETURN:
        return 13;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return 16;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return 17;
    case SDLK_LALT:
    case SDLK_RALT:
        return 18;
    case SDLK_CAPSLOCK:
        return 20;
    case SDLK_ESCAPE:
        return 27;
    case SDLK_SPACE:
        return 32;
    case SDLK_PAGEUP:
        return 33;
    case SDLK_PAGEDOWN:
        return 34;
    case SDLK_END:
        return 35;
    case SDLK_HOME:
        return 36;
    case SDLK_LEFT:
        return 37;
    case SDLK_UP:
        return 38;
    case SDLK_RIGHT:
        return 39;
    case SDLK_DOWN:
        return 40;
    case SDLK_INSERT:
        return 45;
    case SDLK_DELETE:
        return 46;
    case SDLK_SEMICOLON:
        return 186;
    case SDLK_EQUALS:
        return 187;
    case SDLK_COMMA:
        return 188;
    case SDLK_MINUS:
        return 189;
    case SDLK_PERIOD:
        return 190;
    case SDLK_SLASH:
        return 191;
    case SDLK_BACKQUOTE:
        return 192;
    case SDLK_LEFTBRACKET:
        return 219;
    case SDLK_BACKSLASH:
        return 220;
    case SDLK_RIGHTBRACKET:
        return 221;
    case SDLK_QUOTE:
        return 222;
    case SDLK_PRINTSCREEN:
        return 301;
    default:
        break;
    }
    // On a Cyrillic layout the key at the A position has a non-ASCII symbol, so its scan code
    // gives 65.
    return fromScancode(scancode);
}

// Tests the symbol against printable ASCII, so return (13) and keypad digits, whose symbols lie
// far above 126, give 0.
int KeyCodes::charCode(std::int32_t sym, int scancode) {
    if (sym >= 32 && sym <= 126) {
        return sym;
    }
    const int k = fromScancode(scancode);
    if (k >= 'A' && k <= 'Z') {
        // fromScancode returns capitals as key codes, while an unshifted character is lower case:
        // 65 becomes 97.
        return k - 'A' + 'a';
    }
    return k;
}

} // namespace platform
