#include "engine/input/gamepad/mappings/MFiMapping.h"

#include "engine/input/gamepad/QdrGamepadInputID.h"
#include "engine/input/gamepad/id/MFiID.h"

void MFiMapping::initValues() {
    leftStick = &MFiID::LEFT_ANALOG_STICK();
    rightStick = &MFiID::RIGHT_ANALOG_STICK();
}

const QdrGamepadIdTable& MFiMapping::table() const {
    using ID = QdrGamepadInputID;
    using R = MFiID;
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
                                      {ID::LEFT_TRIGGER_FAKE, R::LEFT_TRIGGER, W::ID_TO_RAW},
                                      {ID::RIGHT_TRIGGER, R::RIGHT_TRIGGER, W::ID_TO_RAW},
                                      {ID::RIGHT_TRIGGER_FAKE, R::RIGHT_TRIGGER, W::ID_TO_RAW}},
                                     &R::LEFT_ANALOG_STICK(), &R::RIGHT_ANALOG_STICK());
    return t;
}
