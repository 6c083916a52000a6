/*
 * Names the raw numbers of a Logitech pad and builds its two sticks. The button ids lie in 0 to 11
 * and 16 to 19, and the sticks take their direction ids from 24 to 31, so a stick direction never
 * shares an id with a button listed here.
 */
#pragma once

#include "engine/input/gamepad/QdrGamepadAnalogStick.h"

#include <cstdint>

namespace qdr {

/// Raw button ids and axes of a Logitech pad.
struct LogitechID {
    static constexpr std::int32_t ONE = 0;
    static constexpr std::int32_t TWO = 1;
    static constexpr std::int32_t THREE = 2;
    static constexpr std::int32_t FOUR = 3;
    static constexpr std::int32_t FIVE = 4;
    static constexpr std::int32_t SIX = 5;
    static constexpr std::int32_t SEVEN = 6;
    static constexpr std::int32_t EIGHT = 7;
    static constexpr std::int32_t NINE = 8;
    static constexpr std::int32_t TEN = 9;
    static constexpr std::int32_t LEFT_STICK_CLICK = 10;
    static constexpr std::int32_t RIGHT_STICK_CLICK = 11;
    static constexpr std::int32_t DPAD_UP = 16;
    static constexpr std::int32_t DPAD_DOWN = 17;
    static constexpr std::int32_t DPAD_LEFT = 18;
    static constexpr std::int32_t DPAD_RIGHT = 19;
    // Negative, so it matches none of the other ids here, which start at 0.
    static constexpr std::int32_t LOGITECH = -5;
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const QdrGamepadAnalogStick& LEFT_ANALOG_STICK() {
        static const QdrGamepadAnalogStick stick(0, 1,
                                                 QdrGamepadAnalogStickSettings::directions(24, 25, 26, 27));
        return stick;
    }
    static const QdrGamepadAnalogStick& RIGHT_ANALOG_STICK() {
        static const QdrGamepadAnalogStick stick(2, 3,
                                                 QdrGamepadAnalogStickSettings::directions(28, 29, 30, 31));
        return stick;
    }
};

} // namespace qdr
