/*
 * Names the raw numbers a Mayflash adapter gives for a Wii remote, with one group of constants per
 * attachment. The groups overlap, so a raw id means nothing until the attachment is known: 0 is
 * REMOTE_ONE, NUNCHUK_ONE and CLASSIC_Y. The stick accessors hand out shared objects that are
 * built on first use, and their direction ids start at 22, above the button ids of the three
 * groups.
 */
#pragma once

#include "engine/input/gamepad/QdrGamepadAnalogStick.h"

#include <cstdint>

namespace qdr {

/// Raw button ids and axes of a Wii remote reported through a Mayflash adapter, by attachment.
struct MayflashWiiRemoteID {
    // Remote
    static constexpr std::int32_t REMOTE_ONE = 0;
    static constexpr std::int32_t REMOTE_TWO = 1;
    static constexpr std::int32_t REMOTE_A = 2;
    static constexpr std::int32_t REMOTE_B = 3;
    static constexpr std::int32_t REMOTE_MINUS = 4;
    static constexpr std::int32_t REMOTE_PLUS = 5;
    static constexpr std::int32_t REMOTE_HOME = 11;
    // Nunchuk
    static constexpr std::int32_t NUNCHUK_Z = 6;
    static constexpr std::int32_t NUNCHUK_C = 7;
    static constexpr std::int32_t NUNCHUK_DPAD_DOWN = 12;
    static constexpr std::int32_t NUNCHUK_DPAD_UP = 13;
    static constexpr std::int32_t NUNCHUK_DPAD_LEFT = 14;
    static constexpr std::int32_t NUNCHUK_DPAD_RIGHT = 15;
    // From here the nunchuk group repeats the remote's own numbers, for instance minus is 4 in
    // both. Z, C and the direction pad are what the attachment adds.
    static constexpr std::int32_t NUNCHUK_MINUS = 4;
    static constexpr std::int32_t NUNCHUK_PLUS = 5;
    static constexpr std::int32_t NUNCHUK_HOME = 11;
    static constexpr std::int32_t NUNCHUK_ONE = 0;
    static constexpr std::int32_t NUNCHUK_TWO = 1;
    static constexpr std::int32_t NUNCHUK_A = 2;
    static constexpr std::int32_t NUNCHUK_B = 3;
    // Classic controller
    static constexpr std::int32_t CLASSIC_Y = 0;
    static constexpr std::int32_t CLASSIC_X = 1;
    static constexpr std::int32_t CLASSIC_B = 2;
    static constexpr std::int32_t CLASSIC_A = 3;
    static constexpr std::int32_t CLASSIC_L = 4;
    static constexpr std::int32_t CLASSIC_R = 5;
    static constexpr std::int32_t CLASSIC_ZL = 6;
    static constexpr std::int32_t CLASSIC_ZR = 7;
    static constexpr std::int32_t CLASSIC_SELECT = 8;
    static constexpr std::int32_t CLASSIC_START = 9;
    static constexpr std::int32_t CLASSIC_HOME = 11;
    // Same four numbers as the nunchuk's direction pad, 12 to 15, with down before up.
    static constexpr std::int32_t CLASSIC_DPAD_DOWN = 12;
    static constexpr std::int32_t CLASSIC_DPAD_UP = 13;
    static constexpr std::int32_t CLASSIC_DPAD_LEFT = 14;
    static constexpr std::int32_t CLASSIC_DPAD_RIGHT = 15;
    // Both constants are -1, so they cannot be told apart by value, and they equal no other id in
    // this struct.
    static constexpr std::int32_t CLASSIC_ONE = -1;
    static constexpr std::int32_t CLASSIC_TWO = -1;
    // Axis indices.
    static constexpr std::int32_t NUNCHUK_POINTER_X = 2;
    static constexpr std::int32_t NUNCHUK_POINTER_Y = 3;
    // Treats the remote's direction pad as a stick on axes 0 and 1. LEFT_ANALOG_STICK reads the
    // same axes but has direction ids 26 to 29, so the two stay distinguishable by the ids they
    // press.
    static const QdrGamepadAnalogStick& REMOTE_DPAD() {
        static const QdrGamepadAnalogStick stick(0, 1,
                                                 {.up = 22,
                                                  .down = 23,
                                                  .left = 24,
                                                  .right = 25,
                                                  .threshold = 0.5,
                                                  .mode = QdrAnalogToDigitalMode::ONLY_DIGITAL});
        return stick;
    }
    static const QdrGamepadAnalogStick& LEFT_ANALOG_STICK() {
        static const QdrGamepadAnalogStick stick(0, 1,
                                                 QdrGamepadAnalogStickSettings::directions(26, 27, 28, 29));
        return stick;
    }
    static const QdrGamepadAnalogStick& RIGHT_ANALOG_STICK() {
        static const QdrGamepadAnalogStick stick(2, 3,
                                                 QdrGamepadAnalogStickSettings::directions(30, 31, 32, 33));
        return stick;
    }
    static constexpr std::int32_t LEFT_TRIGGER_FAKE = 4;
    static constexpr std::int32_t RIGHT_TRIGGER_FAKE = 5;
    // These four must stay equal to the direction ids written out in REMOTE_DPAD, 22 to 25, or a
    // lookup by name would miss the button that the stick presses.
    static constexpr std::int32_t REMOTE_DPAD_UP = 22;
    static constexpr std::int32_t REMOTE_DPAD_DOWN = 23;
    static constexpr std::int32_t REMOTE_DPAD_LEFT = 24;
    static constexpr std::int32_t REMOTE_DPAD_RIGHT = 25;
};

} // namespace qdr
