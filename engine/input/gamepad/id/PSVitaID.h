#pragma once

#include "engine/input/gamepad/QdrGamepadAnalogStick.h"

#include <cstdint>

namespace qdr {

/// Raw button ids and axes of a PS Vita.
struct PSVitaID {
    static constexpr std::int32_t X = 6;
    static constexpr std::int32_t CIRCLE = 7;
    static constexpr std::int32_t SQUARE = 8;
    static constexpr std::int32_t TRIANGLE = 9;
    static constexpr std::int32_t SELECT = 10;
    static constexpr std::int32_t START = 12;
    static constexpr std::int32_t L = 15;
    static constexpr std::int32_t R = 16;
    static constexpr std::int32_t DPAD_UP = 17;
    static constexpr std::int32_t DPAD_DOWN = 18;
    static constexpr std::int32_t DPAD_LEFT = 19;
    static constexpr std::int32_t DPAD_RIGHT = 20;
    static const QdrGamepadAnalogStick& LEFT_ANALOG_STICK() {
        static const QdrGamepadAnalogStick stick(0, 1,
                                                 QdrGamepadAnalogStickSettings::directions(21, 22, 23, 24));
        return stick;
    }
    // Its own direction buttons, after the left stick's, so the two sticks never press the same ones.
    static const QdrGamepadAnalogStick& RIGHT_ANALOG_STICK() {
        static const QdrGamepadAnalogStick stick(2, 3,
                                                 QdrGamepadAnalogStickSettings::directions(25, 26, 27, 28));
        return stick;
    }
};

} // namespace qdr
