#include "engine/input/gamepad/mappings/MayflashWiiRemoteMapping.h"

#include "engine/input/gamepad/QdrGamepadInputID.h"
#include "engine/input/gamepad/id/MayflashWiiRemoteID.h"

namespace {
using ID = QdrGamepadInputID;
using R = MayflashWiiRemoteID;
using W = QdrGamepadIdTable::Way;
using A = QdrGamepadAttachment;
} // namespace

const QdrGamepadIdTable& MayflashWiiRemoteMapping::defaultTable() {
    static const QdrGamepadIdTable t({{ID::X, R::REMOTE_ONE},
                                      {ID::Y, R::REMOTE_TWO},
                                      {ID::A, R::REMOTE_A},
                                      {ID::B, R::REMOTE_B},
                                      {ID::BACK, R::REMOTE_MINUS},
                                      {ID::START, R::REMOTE_PLUS},
                                      {ID::GUIDE, R::REMOTE_HOME},
                                      {ID::DPAD_UP, R::REMOTE_DPAD_UP},
                                      {ID::DPAD_DOWN, R::REMOTE_DPAD_DOWN},
                                      {ID::DPAD_LEFT, R::REMOTE_DPAD_LEFT},
                                      {ID::DPAD_RIGHT, R::REMOTE_DPAD_RIGHT}});
    return t;
}

const QdrGamepadIdTable& MayflashWiiRemoteMapping::nunchukTable() {
    // The nunchuk's stick directions have no input id: they are listed one way only.
    static const QdrGamepadIdTable t({{ID::X, R::NUNCHUK_ONE},
                                      {ID::Y, R::NUNCHUK_TWO},
                                      {ID::A, R::NUNCHUK_A},
                                      {ID::B, R::NUNCHUK_B},
                                      {ID::BACK, R::NUNCHUK_MINUS},
                                      {ID::START, R::NUNCHUK_PLUS},
                                      {ID::LEFT_TRIGGER, R::NUNCHUK_Z},
                                      {ID::LEFT_SHOULDER, R::NUNCHUK_C},
                                      {ID::GUIDE, R::NUNCHUK_HOME},
                                      {ID::DPAD_DOWN, R::NUNCHUK_DPAD_DOWN},
                                      {ID::DPAD_UP, R::NUNCHUK_DPAD_UP},
                                      {ID::DPAD_LEFT, R::NUNCHUK_DPAD_LEFT},
                                      {ID::DPAD_RIGHT, R::NUNCHUK_DPAD_RIGHT},
                                      {ID::POINTER_X, R::NUNCHUK_POINTER_X, W::ID_TO_RAW},
                                      {ID::POINTER_Y, R::NUNCHUK_POINTER_Y, W::ID_TO_RAW}},
                                     &R::LEFT_ANALOG_STICK(), nullptr);
    return t;
}

const QdrGamepadIdTable& MayflashWiiRemoteMapping::classicTable() {
    static const QdrGamepadIdTable t({{ID::X, R::CLASSIC_Y},
                                      {ID::Y, R::CLASSIC_X},
                                      {ID::A, R::CLASSIC_B},
                                      {ID::B, R::CLASSIC_A},
                                      {ID::LEFT_TRIGGER, R::CLASSIC_L},
                                      {ID::RIGHT_TRIGGER, R::CLASSIC_R},
                                      {ID::LEFT_SHOULDER, R::CLASSIC_ZL},
                                      {ID::RIGHT_SHOULDER, R::CLASSIC_ZR},
                                      {ID::BACK, R::CLASSIC_SELECT},
                                      {ID::START, R::CLASSIC_START},
                                      {ID::GUIDE, R::CLASSIC_HOME},
                                      {ID::DPAD_DOWN, R::CLASSIC_DPAD_DOWN},
                                      {ID::DPAD_UP, R::CLASSIC_DPAD_UP},
                                      {ID::DPAD_LEFT, R::CLASSIC_DPAD_LEFT},
                                      {ID::DPAD_RIGHT, R::CLASSIC_DPAD_RIGHT},
                                      {ID::EXTRA_0, -1, W::ID_TO_RAW},
                                      {ID::EXTRA_1, -1, W::ID_TO_RAW}},
                                     &R::LEFT_ANALOG_STICK(), &R::RIGHT_ANALOG_STICK());
    return t;
}

void MayflashWiiRemoteMapping::initValues() {
    supportsPointer = true;
}

QdrGamepadAttachment MayflashWiiRemoteMapping::set_attachment(QdrGamepadAttachment value) {
    switch (value) {
    case A::WII_NUNCHUCK:
        leftStick = &R::LEFT_ANALOG_STICK();
        rightStick = nullptr;
        break;
    case A::WII_CLASSIC_CONTROLLER:
        leftStick = &R::LEFT_ANALOG_STICK();
        rightStick = &R::RIGHT_ANALOG_STICK();
        break;
    case A::NONE:
        leftStick = &R::REMOTE_DPAD();
        rightStick = nullptr;
        break;
    }
    return QdrGamepadMapping::set_attachment(value);
}

std::int32_t MayflashWiiRemoteMapping::getID(std::int32_t rawID) const {
    switch (attachment) {
    case A::WII_NUNCHUCK:
        return getIDNunchuk(rawID);
    case A::WII_CLASSIC_CONTROLLER:
        return getIDClassicController(rawID);
    case A::NONE:
        break;
    }
    return getIDDefault(rawID);
}

std::int32_t MayflashWiiRemoteMapping::getRawID(std::int32_t ID) const {
    switch (attachment) {
    case A::WII_NUNCHUCK:
        return getRawNunchuk(ID);
    case A::WII_CLASSIC_CONTROLLER:
        return getRawClassicController(ID);
    case A::NONE:
        break;
    }
    return getRawDefault(ID);
}

std::int32_t MayflashWiiRemoteMapping::getIDClassicController(std::int32_t rawID) const {
    const std::int32_t id = classicTable().getID(rawID);
    return id != ID::NONE ? id : getStickDirectionID(rawID);
}

std::int32_t MayflashWiiRemoteMapping::getIDNunchuk(std::int32_t rawID) const {
    return nunchukTable().getID(rawID);
}

std::int32_t MayflashWiiRemoteMapping::getIDDefault(std::int32_t rawID) const {
    return defaultTable().getID(rawID);
}

std::int32_t MayflashWiiRemoteMapping::getRawClassicController(std::int32_t ID) const {
    // Ids the classic table does not list go on to the remote's own table.
    return classicTable().hasID(ID) ? classicTable().getRawID(ID) : getRawDefault(ID);
}

std::int32_t MayflashWiiRemoteMapping::getRawNunchuk(std::int32_t ID) const {
    return nunchukTable().getRawID(ID);
}

std::int32_t MayflashWiiRemoteMapping::getRawDefault(std::int32_t ID) const {
    return defaultTable().getRawID(ID);
}

std::int32_t MayflashWiiRemoteMapping::axisIndexToRawID(std::int32_t axisID) const {
    const bool extension = attachment == A::WII_NUNCHUCK || attachment == A::WII_CLASSIC_CONTROLLER;
    if (auto raw = extension ? stickAxisToRawID(leftStick, axisID, LEFT_ANALOG_STICK_FAKE_X,
                                                LEFT_ANALOG_STICK_FAKE_Y)
                             : stickAxisToRawID(leftStick, axisID, REMOTE_DPAD_X, REMOTE_DPAD_Y)) {
        return *raw;
    }
    // The classic controller's right stick drives its own fake buttons, not the raw buttons of its axis
    // indices (which are face buttons).
    if (auto raw =
            stickAxisToRawID(rightStick, axisID, RIGHT_ANALOG_STICK_FAKE_X, RIGHT_ANALOG_STICK_FAKE_Y)) {
        return *raw;
    }
    return axisID;
}

std::int32_t MayflashWiiRemoteMapping::checkForFakeAxis(std::int32_t ID) const {
    if (attachment == A::WII_NUNCHUCK && ID == ID::LEFT_TRIGGER) {
        return R::NUNCHUK_Z;
    }
    // The classic controller's triggers are read from its trigger buttons.
    if (attachment == A::WII_CLASSIC_CONTROLLER) {
        if (ID == ID::LEFT_TRIGGER) {
            return R::CLASSIC_L;
        }
        if (ID == ID::RIGHT_TRIGGER) {
            return R::CLASSIC_R;
        }
    }
    return -1;
}
