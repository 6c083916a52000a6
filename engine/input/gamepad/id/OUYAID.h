/*
 * Names the raw numbers of an OUYA pad and builds its two sticks. Buttons, including the direction
 * pad, lie in 0 to 16, the analog triggers are 17 and 18, and the stick directions take 23 to 30,
 * so these ranges do not meet.
 */
#pragma once

#include "engine/input/gamepad/QdrGamepadAnalogStick.h"

#include <cstdint>

namespace qdr {

/// Raw button ids and axes of an OUYA pad.
struct OUYAID {
    static constexpr std::int32_t O = 0;
    static constexpr std::int32_t U = 3;
    static constexpr std::int32_t Y = 4;
    static constexpr std::int32_t A = 1;
    static constexpr std::int32_t LB = 6;
    static constexpr std::int32_t RB = 7;
    static constexpr std::int32_t LEFT_STICK_CLICK = 10;
    static constexpr std::int32_t RIGHT_STICK_CLICK = 11;
    static constexpr std::int32_t HOME = 2;
    // A trigger has two numbers: this button id and the separate LEFT_TRIGGER_ANALOG, 17.
    static constexpr std::int32_t LEFT_TRIGGER = 8;
    static constexpr std::int32_t RIGHT_TRIGGER = 9;
    static constexpr std::int32_t DPAD_LEFT = 13;
    static constexpr std::int32_t DPAD_RIGHT = 14;
    static constexpr std::int32_t DPAD_DOWN = 15;
    static constexpr std::int32_t DPAD_UP = 16;
    static const QdrGamepadAnalogStick& LEFT_ANALOG_STICK() {
        static const QdrGamepadAnalogStick stick(0, 1,
                                                 QdrGamepadAnalogStickSettings::directions(23, 24, 25, 26));
        return stick;
    }
    static const QdrGamepadAnalogStick& RIGHT_ANALOG_STICK() {
        // The axes are 11 and 14, not a neighbouring pair. They are axis indices, so they do not
        // clash with the button ids RIGHT_STICK_CLICK, 11, and DPAD_RIGHT, 14.
        static const QdrGamepadAnalogStick stick(11, 14,
                                                 QdrGamepadAnalogStickSettings::directions(27, 28, 29, 30));
        return stick;
    }
    static constexpr std::int32_t LEFT_TRIGGER_ANALOG = 17;
    static constexpr std::int32_t RIGHT_TRIGGER_ANALOG = 18;
};

} // namespace qdr
