/*
 * Defines the engine's numbers for pad inputs in a single macro list, which is expanded into
 * constants here and into the lookup tables in the source file. Since both come from the same
 * list, a line added to it yields the constant and its entries in both tables together. These
 * numbers are not raw button ids: a pad's mapping turns them into raw ids through getRawID, so
 * they must not be used directly as an index into the pad's buttons. Two values are negative, ANY
 * at -2 and NONE at -1, and the rest run from 0 to 41 without gaps.
 */
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// Every named input id with its value, ANY first (NONE is not in the tables).
#define QDR_GAMEPAD_INPUT_IDS(INPUT_ID)                                                                      \
    INPUT_ID(ANY, -2)                                                                                        \
    INPUT_ID(A, 0)                                                                                           \
    INPUT_ID(B, 1)                                                                                           \
    INPUT_ID(X, 2)                                                                                           \
    INPUT_ID(Y, 3)                                                                                           \
    INPUT_ID(LEFT_SHOULDER, 4)                                                                               \
    INPUT_ID(RIGHT_SHOULDER, 5)                                                                              \
    INPUT_ID(BACK, 6)                                                                                        \
    INPUT_ID(START, 7)                                                                                       \
    INPUT_ID(LEFT_STICK_CLICK, 8)                                                                            \
    INPUT_ID(RIGHT_STICK_CLICK, 9)                                                                           \
    INPUT_ID(GUIDE, 10)                                                                                      \
    INPUT_ID(DPAD_UP, 11)                                                                                    \
    INPUT_ID(DPAD_DOWN, 12)                                                                                  \
    INPUT_ID(DPAD_LEFT, 13)                                                                                  \
    INPUT_ID(DPAD_RIGHT, 14)                                                                                 \
    INPUT_ID(LEFT_TRIGGER_BUTTON, 15)                                                                        \
    INPUT_ID(RIGHT_TRIGGER_BUTTON, 16)                                                                       \
    INPUT_ID(LEFT_TRIGGER, 17)                                                                               \
    INPUT_ID(RIGHT_TRIGGER, 18)                                                                              \
    INPUT_ID(LEFT_ANALOG_STICK, 19)                                                                          \
    INPUT_ID(RIGHT_ANALOG_STICK, 20)                                                                         \
    INPUT_ID(DPAD, 21)                                                                                       \
    INPUT_ID(LEFT_TRIGGER_FAKE, 22)                                                                          \
    INPUT_ID(RIGHT_TRIGGER_FAKE, 23)                                                                         \
    INPUT_ID(LEFT_STICK_FAKE, 24)                                                                            \
    INPUT_ID(RIGHT_STICK_FAKE, 25)                                                                           \
    INPUT_ID(TILT_PITCH, 26)                                                                                 \
    INPUT_ID(TILT_ROLL, 27)                                                                                  \
    INPUT_ID(POINTER_X, 28)                                                                                  \
    INPUT_ID(POINTER_Y, 29)                                                                                  \
    INPUT_ID(EXTRA_0, 30)                                                                                    \
    INPUT_ID(EXTRA_1, 31)                                                                                    \
    INPUT_ID(EXTRA_2, 32)                                                                                    \
    INPUT_ID(EXTRA_3, 33)                                                                                    \
    INPUT_ID(LEFT_STICK_DIGITAL_UP, 34)                                                                      \
    INPUT_ID(LEFT_STICK_DIGITAL_RIGHT, 35)                                                                   \
    INPUT_ID(LEFT_STICK_DIGITAL_DOWN, 36)                                                                    \
    INPUT_ID(LEFT_STICK_DIGITAL_LEFT, 37)                                                                    \
    INPUT_ID(RIGHT_STICK_DIGITAL_UP, 38)                                                                     \
    INPUT_ID(RIGHT_STICK_DIGITAL_RIGHT, 39)                                                                  \
    INPUT_ID(RIGHT_STICK_DIGITAL_DOWN, 40)                                                                   \
    INPUT_ID(RIGHT_STICK_DIGITAL_LEFT, 41)

/// The engine's names of a pad's buttons, triggers, sticks and axes, the same for every model. Any integer
/// may stand for an input id; NONE (-1) means none.
struct QdrGamepadInputID {
    // Kept out of the list so that the tables have no entry for it. It doubles as the result of a
    // failed fromString, so no listed input may take the value -1, or a valid name could not be
    // told from an unknown one. The text "NONE" also ends up as -1, by that same fallback.
    static constexpr std::int32_t NONE = -1;
// Turns a list entry such as INPUT_ID(A, 0) into static constexpr std::int32_t A = 0. Static
// constexpr members are implicitly inline, so the constants need no definition in a source file
// even where one is bound to a reference.
#define QDR_GAMEPAD_ID_CONSTANT(name, value) static constexpr std::int32_t name = value;
    // Expanding the list inside the struct keeps names as short as A, B, X and Y out of the global
    // scope. The helper macro is undefined straight afterwards so that it does not leak into
    // including files, while QDR_GAMEPAD_INPUT_IDS stays defined because the source file expands
    // it again.
    QDR_GAMEPAD_INPUT_IDS(QDR_GAMEPAD_ID_CONSTANT)
#undef QDR_GAMEPAD_ID_CONSTANT

    // 43 entries each: every constant but NONE.
    static const std::map<std::string, std::int32_t>& fromStringMap();
    // Derived from fromStringMap, so the two agree only while every number in the list is unique:
    // a map holds one entry per key, and a second name for the same number would have no entry of
    // its own here. Both functions return references to static tables that are built once and then
    // reused.
    static const std::map<std::int32_t, std::string>& toStringMap();
    // The value of a constant's name in any letter case; NONE for anything else.
    static std::int32_t fromString(std::string_view s);
    // Optional because callers may pass any integer while only the listed ones have a name: the
    // table pairs 11 with DPAD_UP and holds nothing for -1.
    static std::optional<std::string> toString(std::int32_t id);
};
