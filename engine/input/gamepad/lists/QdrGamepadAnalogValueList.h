/*
 * Reads analog values from a pad by input id. The named getters pass a fixed id to getAxis,
 * getXAxis or getYAxis, which ask the pad, the latter two after looking the stick up in its
 * mapping.
 */
#pragma once

#include <cstdint>

class QdrGamepad;

/// Stick, trigger and pointer values of one pad, with its dead zone applied.
class QdrGamepadAnalogValueList {
public:
    explicit QdrGamepadAnalogValueList(QdrGamepad& gamepad_) : gamepad(&gamepad_) {}
    virtual ~QdrGamepadAnalogValueList() = default;
    QdrGamepadAnalogValueList(const QdrGamepadAnalogValueList&) = delete;
    QdrGamepadAnalogValueList& operator=(const QdrGamepadAnalogValueList&) = delete;

    // Not owned; the pad has to outlive the list.
    QdrGamepad* gamepad = nullptr;

    virtual double get_LEFT_STICK_X() const;
    virtual double get_LEFT_STICK_Y() const;
    virtual double get_RIGHT_STICK_X() const;
    virtual double get_RIGHT_STICK_Y() const;
    virtual double get_LEFT_TRIGGER() const;
    virtual double get_RIGHT_TRIGGER() const;
    virtual double get_POINTER_X() const;
    virtual double get_POINTER_Y() const;
    // Takes an input id, not a raw axis index.
    virtual double getAxis(std::int32_t ID) const;
    virtual double getXAxis(std::int32_t ID) const;
    virtual double getYAxis(std::int32_t ID) const;
};
