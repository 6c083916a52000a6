/*
 * Gives each button a named getter, generated from a single table so that names and input ids are
 * kept in one place. A getter calls the inherited check, which translates the input id through the
 * pad's mapping and compares the button with the status fixed at construction. One class thus
 * serves for pressed, just pressed and the other states, depending on the status it is given.
 */
#pragma once

#include "engine/input/gamepad/QdrGamepadInputID.h"
#include "engine/input/gamepad/lists/QdrBaseGamepadList.h"

// One getter per button: `check` of its input id. The triggers read the fake trigger buttons that the
// pad presses while a trigger's axis is outside the dead zone.
#define QDR_GAMEPAD_BUTTONS(BUTTON)                                                                          \
    BUTTON(A, A)                                                                                             \
    BUTTON(B, B)                                                                                             \
    BUTTON(X, X)                                                                                             \
    BUTTON(Y, Y)                                                                                             \
    BUTTON(LEFT_SHOULDER, LEFT_SHOULDER)                                                                     \
    BUTTON(RIGHT_SHOULDER, RIGHT_SHOULDER)                                                                   \
    BUTTON(BACK, BACK)                                                                                       \
    BUTTON(START, START)                                                                                     \
    BUTTON(LEFT_STICK_CLICK, LEFT_STICK_CLICK)                                                               \
    BUTTON(RIGHT_STICK_CLICK, RIGHT_STICK_CLICK)                                                             \
    BUTTON(GUIDE, GUIDE)                                                                                     \
    BUTTON(DPAD_UP, DPAD_UP)                                                                                 \
    BUTTON(DPAD_DOWN, DPAD_DOWN)                                                                             \
    BUTTON(DPAD_LEFT, DPAD_LEFT)                                                                             \
    BUTTON(DPAD_RIGHT, DPAD_RIGHT)                                                                           \
    BUTTON(LEFT_TRIGGER, LEFT_TRIGGER_FAKE)                                                                  \
    BUTTON(RIGHT_TRIGGER, RIGHT_TRIGGER_FAKE)                                                                \
    BUTTON(EXTRA_0, EXTRA_0)                                                                                 \
    BUTTON(EXTRA_1, EXTRA_1)                                                                                 \
    BUTTON(EXTRA_2, EXTRA_2)                                                                                 \
    BUTTON(EXTRA_3, EXTRA_3)

/// The buttons of one pad in one fixed state: one getter per button id, each `check` of that button.
class QdrGamepadButtonList : public QdrBaseGamepadList {
public:
    using QdrBaseGamepadList::QdrBaseGamepadList;

// The first argument becomes part of the method name, the second is looked up in
// QdrGamepadInputID. The entry (LEFT_TRIGGER, LEFT_TRIGGER_FAKE) yields get_LEFT_TRIGGER, which
// returns check(QdrGamepadInputID::LEFT_TRIGGER_FAKE). The getters are not virtual but check is,
// so overriding check changes what they return.
#define QDR_GAMEPAD_BUTTON_GETTER(name, id)                                                                  \
    bool get_##name() const {                                                                                \
        return check(QdrGamepadInputID::id);                                                                 \
    }
    // Expands to one method per table row, 21 in total. No semicolon is needed, as each expansion
    // ends with a function body. The table macro stays defined after this header, unlike the
    // getter macro, so code that includes it can expand the same rows in another way.
    QDR_GAMEPAD_BUTTONS(QDR_GAMEPAD_BUTTON_GETTER)
#undef QDR_GAMEPAD_BUTTON_GETTER
};
