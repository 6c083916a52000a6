#pragma once

#include <cstdint>

/// The state of one key or button across steps. Plain integers: queries compare and store them as such.
struct QdrInputState {
    static constexpr std::int32_t JUST_RELEASED = -1;
    static constexpr std::int32_t RELEASED = 0;
    static constexpr std::int32_t PRESSED = 1;
    static constexpr std::int32_t JUST_PRESSED = 2;
};
