#pragma once

namespace platform {

// How drawn pixels combine with what is already there. A null blend mode of the engine is NORMAL.
// BitmapData.draw carries out NORMAL, ADD, MULTIPLY, SCREEN and SUBTRACT; the other modes draw as NORMAL.
enum class BlendMode {
    NORMAL,
    LAYER,
    LIGHTEN,
    DARKEN,
    DIFFERENCE,
    INVERT,
    ALPHA,
    ERASE,
    OVERLAY,
    HARDLIGHT,
    ADD,
    MULTIPLY,
    SCREEN,
    SUBTRACT,
};

} // namespace platform
