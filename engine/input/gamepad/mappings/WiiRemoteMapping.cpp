#include "engine/input/gamepad/mappings/WiiRemoteMapping.h"

#include "engine/input/gamepad/QdrGamepadInputID.h"
#include "engine/input/gamepad/id/WiiRemoteID.h"

namespace {
using ID = QdrGamepadInputID;
using R = WiiRemoteID;
using W = QdrGamepadIdTable::Way;
using A = QdrGamepadAttachment;
} // namespace

const QdrGamepadIdTable& WiiRemoteMapping::defaultTable() {
    static const QdrGamepadIdTable t({{ID::X, R::REMOTE_ONE},
                                      {ID::Y, R::REMOTE_TWO},
                                      {ID::A, R::REMOTE_A},
                                      {ID::B, R::REMOTE_B},
                                      {ID::START, R::REMOTE_PLUS},
                                      {ID::BACK, R::REMOTE_MINUS},
                                      {ID::GUIDE, R::REMOTE_HOME},
                                      {ID::DPAD_UP, R::REMOTE_DPAD_UP},
                                      {ID::DPAD_DOWN, R::REMOTE_DPAD_DOWN},
                                      {ID::DPAD_LEFT, R::REMOTE_DPAD_LEFT},
                                      {ID::DPAD_RIGHT, R::REMOTE_DPAD_RIGHT},
                                      {ID::TILT_PITCH, R::REMOTE_TILT_PITCH, W::ID_TO_RAW},
                                      {ID::TILT_ROLL, R::REMOTE_TILT_ROLL, W::ID_TO_RAW}});
    return t;
}

const QdrGamepadIdTable& WiiRemoteMapping::nunchukTable() {
    // The nunchuk's stick directions have no input id: they are listed one way only.
    static const QdrGamepadIdTable t({{ID::A, R::NUNCHUK_A},
                                      {ID::B, R::NUNCHUK_B},
                                      {ID::LEFT_SHOULDER, R::NUNCHUK_C},
                                      {ID::LEFT_TRIGGER, R::NUNCHUK_Z},
                                      {ID::X, R::NUNCHUK_ONE},
                                      {ID::Y, R::NUNCHUK_TWO},
                                      {ID::START, R::NUNCHUK_PLUS},
                                      {ID::BACK, R::NUNCHUK_MINUS},
                                      {ID::GUIDE, R::NUNCHUK_HOME},
                                      {ID::DPAD_DOWN, R::NUNCHUK_DPAD_DOWN},
                                      {ID::DPAD_UP, R::NUNCHUK_DPAD_UP},
                                      {ID::DPAD_LEFT, R::NUNCHUK_DPAD_LEFT},
                                      {ID::DPAD_RIGHT, R::NUNCHUK_DPAD_RIGHT},
                                      {ID::TILT_PITCH, R::NUNCHUK_TILT_PITCH, W::ID_TO_RAW},
                                      {ID::TILT_ROLL, R::NUNCHUK_TILT_ROLL, W::ID_TO_RAW}},
                                     &R::LEFT_ANALOG_STICK(), nullptr);
    return t;
}

const QdrGamepadIdTable& WiiRemoteMapping::classicTable() {
    static const QdrGamepadIdTable t({{ID::B, R::CLASSIC_A},
                                      {ID::A, R::CLASSIC_B},
                                      {ID::X, R::CLASSIC_Y},
                                      {ID::Y, R::CLASSIC_X},
                                      {ID::LEFT_TRIGGER, R::CLASSIC_L},
                                      {ID::RIGHT_TRIGGER, R::CLASSIC_R},
                                      {ID::LEFT_SHOULDER, R::CLASSIC_ZL},
                                      {ID::RIGHT_SHOULDER, R::CLASSIC_ZR},
                                      {ID::START, R::CLASSIC_START},
                                      {ID::BACK, R::CLASSIC_SELECT},
                                      {ID::GUIDE, R::CLASSIC_HOME},
                                      {ID::EXTRA_0, R::CLASSIC_ONE},
                                      {ID::EXTRA_1, R::CLASSIC_TWO},
                                      {ID::DPAD_DOWN, R::CLASSIC_DPAD_DOWN},
                                      {ID::DPAD_UP, R::CLASSIC_DPAD_UP},
                                      {ID::DPAD_LEFT, R::CLASSIC_DPAD_LEFT},
                                      {ID::DPAD_RIGHT, R::CLASSIC_DPAD_RIGHT}},
                                     &R::LEFT_ANALOG_STICK(), &R::RIGHT_ANALOG_STICK());
    return t;
}

const QdrWiiAttachmentMapping::Layout& WiiRemoteMapping::layout() const {
    static const Layout l{classicTable(),
                          nunchukTable(),
                          defaultTable(),
                          R::REMOTE_DPAD(),
                          R::LEFT_ANALOG_STICK(),
                          R::RIGHT_ANALOG_STICK(),
                          R::REMOTE_DPAD_X,
                          R::REMOTE_DPAD_Y,
                          LEFT_ANALOG_STICK_FAKE_X,
                          LEFT_ANALOG_STICK_FAKE_Y,
                          RIGHT_ANALOG_STICK_FAKE_X,
                          RIGHT_ANALOG_STICK_FAKE_Y};
    return l;
}

void WiiRemoteMapping::initValues() {
    supportsMotion = true;
    supportsPointer = false;
}

bool WiiRemoteMapping::isAxisForMotion(std::int32_t axisID) const {
    switch (attachment) {
    case A::NONE:
        return axisID == R::REMOTE_TILT_PITCH || axisID == R::REMOTE_TILT_ROLL;
    case A::WII_NUNCHUCK:
        return axisID == R::NUNCHUK_TILT_PITCH || axisID == R::NUNCHUK_TILT_ROLL;
    case A::WII_CLASSIC_CONTROLLER:
        break;
    }
    return false;
}

std::int32_t WiiRemoteMapping::axisIndexToRawID(std::int32_t axisID) const {
    if (attachment == A::NONE && axisID == R::REMOTE_NULL_AXIS) {
        return -1;
    }
    if (attachment == A::WII_NUNCHUCK && axisID == R::NUNCHUK_NULL_AXIS) {
        return -1;
    }
    return QdrWiiAttachmentMapping::axisIndexToRawID(axisID);
}

std::int32_t WiiRemoteMapping::checkForFakeAxis(std::int32_t ID) const {
    if (ID == ID::LEFT_TRIGGER && attachment == A::WII_NUNCHUCK) {
        return R::NUNCHUK_Z;
    }
    return -1;
}
