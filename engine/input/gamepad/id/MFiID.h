/*
 * Names the raw numbers of an MFi pad and builds its two sticks. The numbers form one run without
 * repeats: stick axes 0 to 3, triggers 4 and 5, buttons 6 to 20, then stick directions 21 to 28. A
 * new entry has to keep clear of that whole range.
 */
#pragma once

#include "engine/input/gamepad/QdrGamepadAnalogStick.h"

#include <cstdint>

namespace qdr {

/// Raw button ids and axes of an MFi pad.
struct MFiID {
    static constexpr std::int32_t A = 6;
    static constexpr std::int32_t B = 7;
    static constexpr std::int32_t X = 8;
    static constexpr std::int32_t Y = 9;
    // The list is not in numeric order: the shoulders, 15 and 16, come after the stick clicks, 13
    // and 14.
    static constexpr std::int32_t LB = 15;
    static constexpr std::int32_t RB = 16;
    static constexpr std::int32_t BACK = 10;
    static constexpr std::int32_t START = 12;
    static constexpr std::int32_t LEFT_STICK_CLICK = 13;
    static constexpr std::int32_t RIGHT_STICK_CLICK = 14;
    static constexpr std::int32_t GUIDE = 11;
    static constexpr std::int32_t DPAD_UP = 17;
    static constexpr std::int32_t DPAD_DOWN = 18;
    static constexpr std::int32_t DPAD_LEFT = 19;
    static constexpr std::int32_t DPAD_RIGHT = 20;
    static const QdrGamepadAnalogStick& LEFT_ANALOG_STICK() {
        static const QdrGamepadAnalogStick stick(0, 1,
                                                 QdrGamepadAnalogStickSettings::directions(21, 22, 23, 24));
        return stick;
    }
    static const QdrGamepadAnalogStick& RIGHT_ANALOG_STICK() {
        static const QdrGamepadAnalogStick stick(2, 3,
                                                 QdrGamepadAnalogStickSettings::directions(25, 26, 27, 28));
        return stick;
    }
    // Sits between the last stick axis, 3, and the first button, 6.
    static constexpr std::int32_t LEFT_TRIGGER = 4;
    static constexpr std::int32_t RIGHT_TRIGGER = 5;
};

} // namespace qdr
