#include "engine/input/gamepad/mappings/XInputMapping.h"

#include "engine/input/gamepad/QdrGamepadInputID.h"
#include "engine/input/gamepad/id/XInputID.h"

void XInputMapping::initValues() {
    leftStick = &XInputID::LEFT_ANALOG_STICK();
    rightStick = &XInputID::RIGHT_ANALOG_STICK();
}

const QdrGamepadIdTable& XInputMapping::table() const {
    using ID = QdrGamepadInputID;
    using R = XInputID;
    using W = QdrGamepadIdTable::Way;
    static const QdrGamepadIdTable t({{ID::A, R::A},
                                      {ID::B, R::B},
                                      {ID::X, R::X},
                                      {ID::Y, R::Y},
                                      {ID::LEFT_SHOULDER, R::LB},
                                      {ID::RIGHT_SHOULDER, R::RB},
                                      {ID::BACK, R::BACK},
                                      {ID::START, R::START},
                                      {ID::LEFT_STICK_CLICK, R::LEFT_STICK_CLICK},
                                      {ID::RIGHT_STICK_CLICK, R::RIGHT_STICK_CLICK},
                                      {ID::GUIDE, R::GUIDE},
                                      {ID::DPAD_UP, R::DPAD_UP},
                                      {ID::DPAD_DOWN, R::DPAD_DOWN},
                                      {ID::DPAD_LEFT, R::DPAD_LEFT},
                                      {ID::DPAD_RIGHT, R::DPAD_RIGHT},
                                      {ID::LEFT_TRIGGER, R::LEFT_TRIGGER, W::ID_TO_RAW},
                                      {ID::RIGHT_TRIGGER, R::RIGHT_TRIGGER, W::ID_TO_RAW},
                                      {ID::LEFT_TRIGGER_FAKE, LEFT_TRIGGER_FAKE, W::ID_TO_RAW},
                                      {ID::RIGHT_TRIGGER_FAKE, RIGHT_TRIGGER_FAKE, W::ID_TO_RAW},
                                      {ID::LEFT_TRIGGER, LEFT_TRIGGER_FAKE, W::RAW_TO_ID},
                                      {ID::RIGHT_TRIGGER, RIGHT_TRIGGER_FAKE, W::RAW_TO_ID}},
                                     &R::LEFT_ANALOG_STICK(), &R::RIGHT_ANALOG_STICK());
    return t;
}

std::int32_t XInputMapping::axisIndexToRawID(std::int32_t axisID) const {
    if (auto raw = stickAxisToRawID(leftStick, axisID, LEFT_ANALOG_STICK_FAKE_X, LEFT_ANALOG_STICK_FAKE_Y)) {
        return *raw;
    }
    if (auto raw =
            stickAxisToRawID(rightStick, axisID, RIGHT_ANALOG_STICK_FAKE_X, RIGHT_ANALOG_STICK_FAKE_Y)) {
        return *raw;
    }
    if (axisID == XInputID::LEFT_TRIGGER) {
        return LEFT_TRIGGER_FAKE;
    }
    if (axisID == XInputID::RIGHT_TRIGGER) {
        return RIGHT_TRIGGER_FAKE;
    }
    return axisID;
}
