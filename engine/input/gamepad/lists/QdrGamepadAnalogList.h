/*
 * Bundles the analog query objects of one pad and owns them, while the pad itself is merely
 * referred to and must outlive the bundle.
 */
#pragma once

#include "engine/input/QdrInputState.h"
#include "engine/input/gamepad/lists/QdrGamepadAnalogStateList.h"
#include "engine/input/gamepad/lists/QdrGamepadAnalogValueList.h"

#include <memory>

/// The analog queries of one pad: values, and sticks just moved or just released.
class QdrGamepadAnalogList {
public:
    explicit QdrGamepadAnalogList(QdrGamepad& gamepad)
        : value(std::make_unique<QdrGamepadAnalogValueList>(gamepad)),
          justMoved(std::make_unique<QdrGamepadAnalogStateList>(QdrInputState::JUST_PRESSED, gamepad)),
          justReleased(std::make_unique<QdrGamepadAnalogStateList>(QdrInputState::JUST_RELEASED, gamepad)) {}

    std::unique_ptr<QdrGamepadAnalogValueList> value;
    // Same class as justReleased; the status passed at construction is the sole difference between
    // them.
    std::unique_ptr<QdrGamepadAnalogStateList> justMoved;
    std::unique_ptr<QdrGamepadAnalogStateList> justReleased;
};
