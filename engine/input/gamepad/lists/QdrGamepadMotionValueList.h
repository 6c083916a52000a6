/*
 * Gives read access to the tilt of one pad through a pointer back to that pad, by named value or
 * by axis ID.
 */
#pragma once

#include <cstdint>

class QdrGamepad;

/// Tilt values of one pad; 0 when its model reports no motion.
class QdrGamepadMotionValueList {
public:
    explicit QdrGamepadMotionValueList(QdrGamepad& gamepad_) : gamepad(&gamepad_) {}
    virtual ~QdrGamepadMotionValueList() = default;
    QdrGamepadMotionValueList(const QdrGamepadMotionValueList&) = delete;
    QdrGamepadMotionValueList& operator=(const QdrGamepadMotionValueList&) = delete;

    // Not owned; the constructor takes a reference, so the pointer starts out non-null.
    QdrGamepad* gamepad = nullptr;

    virtual double get_TILT_PITCH() const;
    virtual double get_TILT_ROLL() const;
    virtual double getAxis(std::int32_t ID) const;
    virtual bool get_isSupported() const;
};
