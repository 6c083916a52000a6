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

const QdrWiiAttachmentMapping::Layout& MayflashWiiRemoteMapping::layout() const {
    static const Layout l{classicTable(),
                          nunchukTable(),
                          defaultTable(),
                          R::REMOTE_DPAD(),
                          R::LEFT_ANALOG_STICK(),
                          R::RIGHT_ANALOG_STICK(),
                          REMOTE_DPAD_X,
                          REMOTE_DPAD_Y,
                          LEFT_ANALOG_STICK_FAKE_X,
                          LEFT_ANALOG_STICK_FAKE_Y,
                          RIGHT_ANALOG_STICK_FAKE_X,
                          RIGHT_ANALOG_STICK_FAKE_Y};
    return l;
}

void MayflashWiiRemoteMapping::initValues() {
    supportsPointer = true;
}

std::int32_t MayflashWiiRemoteMapping::getRawClassicController(std::int32_t ID) const {
    // Ids the classic table does not list go on to the remote's own table.
    return classicTable().hasID(ID) ? classicTable().getRawID(ID) : getRawDefault(ID);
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
