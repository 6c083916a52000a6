/*
 * Names the raw numbers of a Wii remote that is read without an adapter, with one group of
 * constants per attachment. The button groups each start again at 0, so an id such as 4 is
 * REMOTE_PLUS, NUNCHUK_ONE or CLASSIC_L depending on the attachment. The direction pads do not
 * overlap: remote 14 to 17, classic 24 to 27, nunchuk 28 to 31. The sticks follow with direction
 * ids 32 to 39.
 */
#pragma once

#include "engine/input/gamepad/QdrGamepadAnalogStick.h"

#include <cstdint>

namespace qdr {

/// Raw button ids and axes of a Wii remote reported directly, by attachment.
struct WiiRemoteID {
    // Remote
    static constexpr std::int32_t REMOTE_ONE = 0;
    static constexpr std::int32_t REMOTE_TWO = 1;
    static constexpr std::int32_t REMOTE_A = 2;
    static constexpr std::int32_t REMOTE_B = 3;
    // Plus comes before minus here, while MayflashWiiRemoteID has minus at 4 and plus at 5, so the
    // two structs are not interchangeable.
    static constexpr std::int32_t REMOTE_PLUS = 4;
    static constexpr std::int32_t REMOTE_MINUS = 5;
    static constexpr std::int32_t REMOTE_HOME = 6;
    // Nunchuk
    static constexpr std::int32_t NUNCHUK_A = 0;
    static constexpr std::int32_t NUNCHUK_B = 1;
    static constexpr std::int32_t NUNCHUK_C = 2;
    static constexpr std::int32_t NUNCHUK_Z = 3;
    static constexpr std::int32_t NUNCHUK_ONE = 4;
    static constexpr std::int32_t NUNCHUK_TWO = 5;
    static constexpr std::int32_t NUNCHUK_PLUS = 6;
    static constexpr std::int32_t NUNCHUK_MINUS = 7;
    static constexpr std::int32_t NUNCHUK_HOME = 8;
    // Classic controller
    static constexpr std::int32_t CLASSIC_A = 0;
    static constexpr std::int32_t CLASSIC_B = 1;
    static constexpr std::int32_t CLASSIC_Y = 2;
    static constexpr std::int32_t CLASSIC_X = 3;
    static constexpr std::int32_t CLASSIC_L = 4;
    static constexpr std::int32_t CLASSIC_R = 5;
    static constexpr std::int32_t CLASSIC_ZL = 6;
    static constexpr std::int32_t CLASSIC_ZR = 7;
    static constexpr std::int32_t CLASSIC_START = 8;
    static constexpr std::int32_t CLASSIC_SELECT = 9;
    static constexpr std::int32_t CLASSIC_HOME = 10;
    static constexpr std::int32_t CLASSIC_ONE = 11;
    static constexpr std::int32_t CLASSIC_TWO = 12;
    // Axis indices.
    static constexpr std::int32_t REMOTE_TILT_PITCH = 2;
    static constexpr std::int32_t REMOTE_TILT_ROLL = 3;
    // Pitch and roll are swapped against the remote: pitch is axis 3 and roll axis 2 here, but 2
    // and 3 there.
    static constexpr std::int32_t NUNCHUK_TILT_PITCH = 3;
    static constexpr std::int32_t NUNCHUK_TILT_ROLL = 2;
    // The same index, 4, serves the remote and the nunchuk, and no stick or tilt constant in this
    // struct uses it.
    static constexpr std::int32_t REMOTE_NULL_AXIS = 4;
    static constexpr std::int32_t NUNCHUK_NULL_AXIS = 4;
    // Treats the direction pad as a stick on axes 0 and 1, which LEFT_ANALOG_STICK reads as well.
    // The separate direction ids, 14 to 17 against 32 to 35, tell the two apart.
    static const QdrGamepadAnalogStick& REMOTE_DPAD() {
        static const QdrGamepadAnalogStick stick(0, 1,
                                                 {.up = 14,
                                                  .down = 15,
                                                  .left = 16,
                                                  .right = 17,
                                                  .threshold = 0.5,
                                                  .mode = QdrAnalogToDigitalMode::ONLY_DIGITAL});
        return stick;
    }
    static const QdrGamepadAnalogStick& LEFT_ANALOG_STICK() {
        static const QdrGamepadAnalogStick stick(0, 1,
                                                 QdrGamepadAnalogStickSettings::directions(32, 33, 34, 35));
        return stick;
    }
    static const QdrGamepadAnalogStick& RIGHT_ANALOG_STICK() {
        static const QdrGamepadAnalogStick stick(2, 3,
                                                 QdrGamepadAnalogStickSettings::directions(36, 37, 38, 39));
        return stick;
    }
    static constexpr std::int32_t LEFT_TRIGGER_FAKE = 4;
    static constexpr std::int32_t RIGHT_TRIGGER_FAKE = 5;
    // These four repeat the ids set in REMOTE_DPAD and must change together with them.
    static constexpr std::int32_t REMOTE_DPAD_UP = 14;
    static constexpr std::int32_t REMOTE_DPAD_DOWN = 15;
    static constexpr std::int32_t REMOTE_DPAD_LEFT = 16;
    static constexpr std::int32_t REMOTE_DPAD_RIGHT = 17;
    static constexpr std::int32_t REMOTE_DPAD_X = 18;
    static constexpr std::int32_t REMOTE_DPAD_Y = 19;
    // Down comes before up in the classic and nunchuk groups, but up comes first for the remote. A
    // fixed offset therefore does not convert one pad's ids to another's: up is 14 for the remote,
    // 25 here and 29 for the nunchuk.
    static constexpr std::int32_t CLASSIC_DPAD_DOWN = 24;
    static constexpr std::int32_t CLASSIC_DPAD_UP = 25;
    static constexpr std::int32_t CLASSIC_DPAD_LEFT = 26;
    static constexpr std::int32_t CLASSIC_DPAD_RIGHT = 27;
    static constexpr std::int32_t NUNCHUK_DPAD_DOWN = 28;
    static constexpr std::int32_t NUNCHUK_DPAD_UP = 29;
    static constexpr std::int32_t NUNCHUK_DPAD_LEFT = 30;
    static constexpr std::int32_t NUNCHUK_DPAD_RIGHT = 31;
};

} // namespace qdr
