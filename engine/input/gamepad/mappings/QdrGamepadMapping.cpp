/*
 * Holds the behaviour shared by controller mappings: set-up, neutral answers for what a model does
 * not override, and helpers for stick directions and stick axes. Set-up applies the attachment
 * first and the model's values second. The helpers read leftStick and rightStick, so they find
 * nothing until a model has set those.
 */
#include "engine/input/gamepad/mappings/QdrGamepadMapping.h"

#include "engine/input/gamepad/QdrGamepadInputID.h"

// Both calls are virtual and reach the model's overrides. initValues comes second, so it can rely
// on the attachment or replace the sticks it chose. Without a value, set_attachment is not called
// at all and the attachment stays NONE.
void QdrGamepadMapping::init(std::optional<QdrGamepadAttachment> attachment_) {
    if (attachment_) {
        set_attachment(*attachment_);
    }
    initValues();
}

// Also returns null for a known stick ID when the current model or attachment has set no such
// stick.
const QdrGamepadAnalogStick* QdrGamepadMapping::getAnalogStick(std::int32_t ID) const {
    if (ID == QdrGamepadInputID::LEFT_ANALOG_STICK) {
        return leftStick;
    }
    if (ID == QdrGamepadInputID::RIGHT_ANALOG_STICK) {
        return rightStick;
    }
    return nullptr;
}

std::int32_t QdrGamepadMapping::getID(std::int32_t /*rawID*/) const {
    return QdrGamepadInputID::NONE;
}

std::int32_t QdrGamepadMapping::getRawID(std::int32_t /*ID*/) const {
    return -1;
}

bool QdrGamepadMapping::isAxisForMotion(std::int32_t /*axisID*/) const {
    return false;
}

bool QdrGamepadMapping::isAxisFlipped(std::int32_t /*axisID*/) const {
    return false;
}

// Here -1 means that the axis drives no raw button; a model whose axes act as buttons overrides
// this.
std::int32_t QdrGamepadMapping::axisIndexToRawID(std::int32_t /*axisID*/) const {
    return -1;
}

std::int32_t QdrGamepadMapping::checkForFakeAxis(std::int32_t /*ID*/) const {
    return -1;
}

// Only records the value; a model whose sticks depend on the attachment overrides this and calls
// it last.
QdrGamepadAttachment QdrGamepadMapping::set_attachment(QdrGamepadAttachment value) {
    attachment = value;
    return value;
}

std::int32_t QdrGamepadMapping::getStickDirectionID(std::int32_t rawID) const {
    using ID = QdrGamepadInputID;
    if (leftStick) {
        if (rawID == leftStick->rawUp) {
            return ID::LEFT_STICK_DIGITAL_UP;
        }
        if (rawID == leftStick->rawDown) {
            return ID::LEFT_STICK_DIGITAL_DOWN;
        }
        if (rawID == leftStick->rawLeft) {
            return ID::LEFT_STICK_DIGITAL_LEFT;
        }
        if (rawID == leftStick->rawRight) {
            return ID::LEFT_STICK_DIGITAL_RIGHT;
        }
    }
    if (rightStick) {
        if (rawID == rightStick->rawUp) {
            return ID::RIGHT_STICK_DIGITAL_UP;
        }
        if (rawID == rightStick->rawDown) {
            return ID::RIGHT_STICK_DIGITAL_DOWN;
        }
        if (rawID == rightStick->rawLeft) {
            return ID::RIGHT_STICK_DIGITAL_LEFT;
        }
        if (rawID == rightStick->rawRight) {
            return ID::RIGHT_STICK_DIGITAL_RIGHT;
        }
    }
    return ID::NONE;
}

// An empty result means "not this stick", which lets a caller try the next stick. For a Logitech
// left stick, x gives 20 and y gives 21.
std::optional<std::int32_t> QdrGamepadMapping::stickAxisToRawID(const QdrGamepadAnalogStick* stick,
                                                                std::int32_t axisID, std::int32_t fakeX,
                                                                std::int32_t fakeY) {
    if (!stick) {
        return std::nullopt;
    }
    if (axisID == stick->x) {
        return fakeX;
    }
    if (axisID == stick->y) {
        return fakeY;
    }
    return std::nullopt;
}
