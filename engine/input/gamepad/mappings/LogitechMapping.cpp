#include "engine/input/gamepad/mappings/LogitechMapping.h"

#include "engine/input/gamepad/QdrGamepadInputID.h"
#include "engine/input/gamepad/id/LogitechID.h"

void LogitechMapping::initValues() {
    leftStick = &LogitechID::LEFT_ANALOG_STICK();
    rightStick = &LogitechID::RIGHT_ANALOG_STICK();
}

const QdrGamepadIdTable& LogitechMapping::table() const {
    using ID = QdrGamepadInputID;
    using R = LogitechID;
    using W = QdrGamepadIdTable::Way;
    static const QdrGamepadIdTable t({{ID::X, R::ONE},
                                      {ID::A, R::TWO},
                                      {ID::B, R::THREE},
                                      {ID::Y, R::FOUR},
                                      {ID::LEFT_SHOULDER, R::FIVE},
                                      {ID::RIGHT_SHOULDER, R::SIX},
                                      {ID::LEFT_TRIGGER, R::SEVEN},
                                      {ID::LEFT_TRIGGER_FAKE, R::SEVEN, W::ID_TO_RAW},
                                      {ID::RIGHT_TRIGGER, R::EIGHT},
                                      {ID::RIGHT_TRIGGER_FAKE, R::EIGHT, W::ID_TO_RAW},
                                      {ID::BACK, R::NINE},
                                      {ID::START, R::TEN},
                                      {ID::LEFT_STICK_CLICK, R::LEFT_STICK_CLICK},
                                      {ID::RIGHT_STICK_CLICK, R::RIGHT_STICK_CLICK},
                                      {ID::DPAD_UP, R::DPAD_UP},
                                      {ID::DPAD_DOWN, R::DPAD_DOWN},
                                      {ID::DPAD_LEFT, R::DPAD_LEFT},
                                      {ID::DPAD_RIGHT, R::DPAD_RIGHT},
                                      {ID::GUIDE, R::LOGITECH}},
                                     &R::LEFT_ANALOG_STICK(), &R::RIGHT_ANALOG_STICK());
    return t;
}

std::int32_t LogitechMapping::axisIndexToRawID(std::int32_t axisID) const {
    if (auto raw = stickAxisToRawID(leftStick, axisID, LEFT_ANALOG_STICK_FAKE_X, LEFT_ANALOG_STICK_FAKE_Y)) {
        return *raw;
    }
    if (auto raw =
            stickAxisToRawID(rightStick, axisID, RIGHT_ANALOG_STICK_FAKE_X, RIGHT_ANALOG_STICK_FAKE_Y)) {
        return *raw;
    }
    return axisID;
}
