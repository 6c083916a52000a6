#pragma once

#include <cstdint>

class QdrGamepad;

/// Whether a stick (or one of its axes) just left the dead zone (status JUST_PRESSED) or just came back
/// (JUST_RELEASED), read from the fake buttons the pad presses for its stick axes.
class QdrGamepadAnalogStateList {
public:
    QdrGamepadAnalogStateList(std::int32_t status_, QdrGamepad& gamepad_)
        : gamepad(&gamepad_), status(status_) {}
    virtual ~QdrGamepadAnalogStateList() = default;
    QdrGamepadAnalogStateList(const QdrGamepadAnalogStateList&) = delete;
    QdrGamepadAnalogStateList& operator=(const QdrGamepadAnalogStateList&) = delete;

    QdrGamepad* gamepad = nullptr;
    std::int32_t status = 0;

    virtual bool get_LEFT_STICK() const;
    virtual bool get_LEFT_STICK_X() const;
    virtual bool get_LEFT_STICK_Y() const;
    virtual bool get_RIGHT_STICK() const;
    virtual bool get_RIGHT_STICK_X() const;
    virtual bool get_RIGHT_STICK_Y() const;
    virtual bool checkXY(std::int32_t ID) const;
    virtual bool checkX(std::int32_t ID) const;
    virtual bool checkY(std::int32_t ID) const;
    virtual bool checkRaw(std::int32_t axisIndex, std::int32_t status_) const;
};
