/*
 * Names the raw numbers of the XInput layout and builds its two sticks. Buttons fill 0 to 14
 * without a gap, and the stick directions are further button ids, 21 to 28. The triggers and
 * sticks are given by axis index, a separate number space in which 0 to 5 are used once each.
 */
#pragma once

#include "engine/input/gamepad/QdrGamepadAnalogStick.h"

#include <cstdint>

namespace qdr {

/// Raw button ids and axes of the XInput layout (every SDL game controller).
struct XInputID {
    static constexpr std::int32_t A = 0;
    static constexpr std::int32_t B = 1;
    static constexpr std::int32_t X = 2;
    static constexpr std::int32_t Y = 3;
    static constexpr std::int32_t LB = 4;
    static constexpr std::int32_t RB = 5;
    static constexpr std::int32_t BACK = 6;
    static constexpr std::int32_t START = 7;
    static constexpr std::int32_t LEFT_STICK_CLICK = 8;
    static constexpr std::int32_t RIGHT_STICK_CLICK = 9;
    static constexpr std::int32_t GUIDE = 10;
    static constexpr std::int32_t DPAD_UP = 11;
    static constexpr std::int32_t DPAD_DOWN = 12;
    static constexpr std::int32_t DPAD_LEFT = 13;
    static constexpr std::int32_t DPAD_RIGHT = 14;
    // Axis indices.
    static constexpr std::int32_t LEFT_TRIGGER = 2;
    // An axis index: as a button id, 5 would be RB.
    static constexpr std::int32_t RIGHT_TRIGGER = 5;
    static const QdrGamepadAnalogStick& LEFT_ANALOG_STICK() {
        static const QdrGamepadAnalogStick stick(0, 1,
                                                 QdrGamepadAnalogStickSettings::directions(21, 22, 23, 24));
        return stick;
    }
    static const QdrGamepadAnalogStick& RIGHT_ANALOG_STICK() {
        // Axes 3 and 4, since the left trigger takes 2 and so shifts the right stick up by one.
        static const QdrGamepadAnalogStick stick(3, 4,
                                                 QdrGamepadAnalogStickSettings::directions(25, 26, 27, 28));
        return stick;
    }
};

} // namespace qdr
