// The query lists of a pad: each turns input ids into raw ids, sticks or axes through the pad's current
// mapping and asks the pad.
#include "engine/input/QdrInputState.h"
#include "engine/input/gamepad/QdrGamepad.h"
#include "engine/input/gamepad/QdrGamepadInputID.h"

// Not `ID`: the mapping headers name parameters so, and they may share this file's unity batch.
using InputID = QdrGamepadInputID;

// The mapping is read on every call, so a list keeps working after the pad's mapping is replaced.
bool QdrBaseGamepadList::check(std::int32_t ID_) const {
    return gamepad->checkStatusRaw(gamepad->mapping->getRawID(ID_), status);
}

// Skips the mapping: the id must already be a raw one, such as XInputID::A.
bool QdrBaseGamepadList::checkRaw(std::int32_t rawID) const {
    return gamepad->checkStatusRaw(rawID, status);
}

// Asks about the buttons the pad holds by their own raw ids, so no mapping is involved. Empty
// slots are skipped, and a pad without buttons gives false.
bool QdrBaseGamepadList::get_ANY() const {
    const auto& buttons = gamepad->buttons;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i] && gamepad->checkStatusRaw(buttons[i]->ID, status)) {
            return true;
        }
    }
    return false;
}

double QdrGamepadAnalogValueList::get_LEFT_STICK_X() const {
    return getXAxis(InputID::LEFT_ANALOG_STICK);
}

double QdrGamepadAnalogValueList::get_LEFT_STICK_Y() const {
    return getYAxis(InputID::LEFT_ANALOG_STICK);
}

double QdrGamepadAnalogValueList::get_RIGHT_STICK_X() const {
    return getXAxis(InputID::RIGHT_ANALOG_STICK);
}

double QdrGamepadAnalogValueList::get_RIGHT_STICK_Y() const {
    return getYAxis(InputID::RIGHT_ANALOG_STICK);
}

double QdrGamepadAnalogValueList::get_LEFT_TRIGGER() const {
    return getAxis(InputID::LEFT_TRIGGER);
}

double QdrGamepadAnalogValueList::get_RIGHT_TRIGGER() const {
    return getAxis(InputID::RIGHT_TRIGGER);
}

// Goes straight to the pad, without the supportsPointer test that QdrGamepadPointerValueList makes
// for the same input id.
double QdrGamepadAnalogValueList::get_POINTER_X() const {
    return getAxis(InputID::POINTER_X);
}

double QdrGamepadAnalogValueList::get_POINTER_Y() const {
    return getAxis(InputID::POINTER_Y);
}

double QdrGamepadAnalogValueList::getAxis(std::int32_t ID_) const {
    return gamepad->getAxis(ID_);
}

// The stick found by the mapping is handed to the pad as it is, without a null test here.
double QdrGamepadAnalogValueList::getXAxis(std::int32_t ID_) const {
    return gamepad->getAnalogXAxisValue(gamepad->mapping->getAnalogStick(ID_));
}

double QdrGamepadAnalogValueList::getYAxis(std::int32_t ID_) const {
    return gamepad->getYAxisRaw(gamepad->mapping->getAnalogStick(ID_));
}

bool QdrGamepadAnalogStateList::get_LEFT_STICK() const {
    return checkXY(InputID::LEFT_ANALOG_STICK);
}

bool QdrGamepadAnalogStateList::get_LEFT_STICK_X() const {
    return checkX(InputID::LEFT_ANALOG_STICK);
}

bool QdrGamepadAnalogStateList::get_LEFT_STICK_Y() const {
    return checkY(InputID::LEFT_ANALOG_STICK);
}

bool QdrGamepadAnalogStateList::get_RIGHT_STICK() const {
    return checkXY(InputID::RIGHT_ANALOG_STICK);
}

bool QdrGamepadAnalogStateList::get_RIGHT_STICK_X() const {
    return checkX(InputID::RIGHT_ANALOG_STICK);
}

bool QdrGamepadAnalogStateList::get_RIGHT_STICK_Y() const {
    return checkY(InputID::RIGHT_ANALOG_STICK);
}

// Judges the stick as a whole, so one axis changing is not enough while the other is still
// deflected. With JUST_PRESSED, X leaving the dead zone while Y is already held gives false,
// because the stick had moved before. With JUST_RELEASED, X coming back while Y is still held
// gives false, because the stick is not at rest yet.
bool QdrGamepadAnalogStateList::checkXY(std::int32_t ID_) const {
    const QdrGamepadAnalogStick* stick = gamepad->mapping->getAnalogStick(ID_);
    if (!stick) {
        return false;
    }
    // Statuses are kept by raw button id, so the axis indices have to be converted first.
    const std::int32_t rawX = gamepad->mapping->axisIndexToRawID(stick->x);
    const std::int32_t rawY = gamepad->mapping->axisIndexToRawID(stick->y);
    const bool xs = gamepad->checkStatusRaw(rawX, status);
    const bool ys = gamepad->checkStatusRaw(rawY, status);
    // Accepts both released states, so an axis that has just come back counts as resting too.
    auto resting = [this](std::int32_t raw) {
        return gamepad->checkStatusRaw(raw, QdrInputState::RELEASED) ||
               gamepad->checkStatusRaw(raw, QdrInputState::JUST_RELEASED);
    };
    if (xs && ys) {
        return true;
    }
    if (xs) {
        return resting(rawY);
    }
    if (ys) {
        return resting(rawX);
    }
    return false;
}

// Looks at one axis and ignores the other, so it can be true where checkXY is false. A stick the
// mapping does not have gives false.
bool QdrGamepadAnalogStateList::checkX(std::int32_t ID_) const {
    const QdrGamepadAnalogStick* stick = gamepad->mapping->getAnalogStick(ID_);
    return stick && gamepad->checkStatusRaw(gamepad->mapping->axisIndexToRawID(stick->x), status);
}

bool QdrGamepadAnalogStateList::checkY(std::int32_t ID_) const {
    const QdrGamepadAnalogStick* stick = gamepad->mapping->getAnalogStick(ID_);
    return stick && gamepad->checkStatusRaw(gamepad->mapping->axisIndexToRawID(stick->y), status);
}

// Uses the status passed in, not the list's own, and takes an axis index where checkX and checkY
// take the input id of a stick.
bool QdrGamepadAnalogStateList::checkRaw(std::int32_t axisIndex, std::int32_t status_) const {
    return gamepad->checkStatusRaw(gamepad->mapping->axisIndexToRawID(axisIndex), status_);
}

double QdrGamepadMotionValueList::get_TILT_PITCH() const {
    return getAxis(InputID::TILT_PITCH);
}

double QdrGamepadMotionValueList::get_TILT_ROLL() const {
    return getAxis(InputID::TILT_ROLL);
}

// Without motion support the result is 0 and the pad is not asked, so a caller who must tell a
// level pad from an unsupported one has to test get_isSupported.
double QdrGamepadMotionValueList::getAxis(std::int32_t ID_) const {
    return get_isSupported() ? gamepad->getAxis(ID_) : 0;
}

bool QdrGamepadMotionValueList::get_isSupported() const {
    return gamepad->mapping->supportsMotion;
}

double QdrGamepadPointerValueList::get_X() const {
    return getAxis(InputID::POINTER_X);
}

double QdrGamepadPointerValueList::get_Y() const {
    return getAxis(InputID::POINTER_Y);
}

// Same rule as for motion: 0 may mean a real position or a mapping without a pointer.
double QdrGamepadPointerValueList::getAxis(std::int32_t ID_) const {
    return get_isSupported() ? gamepad->getAxis(ID_) : 0;
}

// A property of the current mapping, so the answer can change when the pad's mapping does.
bool QdrGamepadPointerValueList::get_isSupported() const {
    return gamepad->mapping->supportsPointer;
}
