#include "engine/input/gamepad/mappings/PS4Mapping.h"

#include "engine/input/gamepad/QdrGamepadInputID.h"
#include "engine/input/gamepad/id/PS4ID.h"

void PS4Mapping::initValues() {
    leftStick = &PS4ID::LEFT_ANALOG_STICK();
    rightStick = &PS4ID::RIGHT_ANALOG_STICK();
}

const QdrGamepadIdTable& PS4Mapping::table() const {
    using ID = QdrGamepadInputID;
    using R = PS4ID;
    using W = QdrGamepadIdTable::Way;
    static const QdrGamepadIdTable t({{ID::X, R::SQUARE},
                                      {ID::A, R::X},
                                      {ID::B, R::CIRCLE},
                                      {ID::Y, R::TRIANGLE},
                                      {ID::LEFT_SHOULDER, R::L1},
                                      {ID::RIGHT_SHOULDER, R::R1},
                                      {ID::BACK, R::SHARE},
                                      {ID::START, R::OPTIONS},
                                      {ID::LEFT_STICK_CLICK, R::LEFT_STICK_CLICK},
                                      {ID::RIGHT_STICK_CLICK, R::RIGHT_STICK_CLICK},
                                      {ID::GUIDE, R::PS},
                                      {ID::LEFT_TRIGGER, R::L2, W::ID_TO_RAW},
                                      {ID::RIGHT_TRIGGER, R::R2, W::ID_TO_RAW},
                                      {ID::DPAD_LEFT, R::DPAD_LEFT},
                                      {ID::DPAD_RIGHT, R::DPAD_RIGHT},
                                      {ID::DPAD_DOWN, R::DPAD_DOWN},
                                      {ID::DPAD_UP, R::DPAD_UP},
                                      {ID::LEFT_TRIGGER_FAKE, LEFT_TRIGGER_FAKE, W::ID_TO_RAW},
                                      {ID::RIGHT_TRIGGER_FAKE, RIGHT_TRIGGER_FAKE, W::ID_TO_RAW}},
                                     &R::LEFT_ANALOG_STICK(), &R::RIGHT_ANALOG_STICK());
    return t;
}

std::int32_t PS4Mapping::axisIndexToRawID(std::int32_t axisID) const {
    if (auto raw = stickAxisToRawID(leftStick, axisID, LEFT_ANALOG_STICK_FAKE_X, LEFT_ANALOG_STICK_FAKE_Y)) {
        return *raw;
    }
    if (auto raw =
            stickAxisToRawID(rightStick, axisID, RIGHT_ANALOG_STICK_FAKE_X, RIGHT_ANALOG_STICK_FAKE_Y)) {
        return *raw;
    }
    if (axisID == PS4ID::L2) {
        return LEFT_TRIGGER_FAKE;
    }
    if (axisID == PS4ID::R2) {
        return RIGHT_TRIGGER_FAKE;
    }
    return axisID;
}
