/*
 * Names the raw numbers of a PS4 pad and builds its two sticks. Button ids and axis indices are
 * separate number spaces that overlap, so a constant has to be used with the right kind of query.
 * The stick directions are button ids too and take 27 to 34, above the direction pad's 15 to 18.
 */
#pragma once

#include "engine/input/gamepad/QdrGamepadAnalogStick.h"

#include <cstdint>

namespace qdr {

/// Raw button ids and axes of a PS4 pad.
struct PS4ID {
    static constexpr std::int32_t SQUARE = 0;
    static constexpr std::int32_t X = 1;
    static constexpr std::int32_t CIRCLE = 2;
    static constexpr std::int32_t TRIANGLE = 3;
    static constexpr std::int32_t L1 = 4;
    static constexpr std::int32_t R1 = 5;
    static constexpr std::int32_t SHARE = 8;
    static constexpr std::int32_t OPTIONS = 9;
    static constexpr std::int32_t LEFT_STICK_CLICK = 10;
    static constexpr std::int32_t RIGHT_STICK_CLICK = 11;
    static constexpr std::int32_t PS = 12;
    static constexpr std::int32_t TOUCHPAD_CLICK = 13;
    // Axis indices.
    static constexpr std::int32_t L2 = 3;
    // An axis index: as a button id, 4 would be L1.
    static constexpr std::int32_t R2 = 4;
    static const QdrGamepadAnalogStick& LEFT_ANALOG_STICK() {
        static const QdrGamepadAnalogStick stick(0, 1,
                                                 QdrGamepadAnalogStickSettings::directions(27, 28, 29, 30));
        return stick;
    }
    static const QdrGamepadAnalogStick& RIGHT_ANALOG_STICK() {
        // The right stick uses axes 2 and 5 because L2 and R2 occupy 3 and 4 between them.
        static const QdrGamepadAnalogStick stick(2, 5,
                                                 QdrGamepadAnalogStickSettings::directions(31, 32, 33, 34));
        return stick;
    }
    static constexpr std::int32_t DPAD_LEFT = 15;
    static constexpr std::int32_t DPAD_RIGHT = 16;
    static constexpr std::int32_t DPAD_DOWN = 17;
    static constexpr std::int32_t DPAD_UP = 18;
};

} // namespace qdr
