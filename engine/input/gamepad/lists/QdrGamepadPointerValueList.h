/*
 * Gives read access to the pointer position of one pad through a pointer back to that pad, by
 * named value or by axis ID.
 */
#pragma once

#include <cstdint>

class QdrGamepad;

/// Pointer values of one pad; 0 when its model reports no pointer.
class QdrGamepadPointerValueList {
public:
    explicit QdrGamepadPointerValueList(QdrGamepad& gamepad_) : gamepad(&gamepad_) {}
    virtual ~QdrGamepadPointerValueList() = default;
    QdrGamepadPointerValueList(const QdrGamepadPointerValueList&) = delete;
    QdrGamepadPointerValueList& operator=(const QdrGamepadPointerValueList&) = delete;

    // Not owned, so destroying the list leaves the pad alone.
    QdrGamepad* gamepad = nullptr;

    virtual double get_X() const;
    virtual double get_Y() const;
    virtual double getAxis(std::int32_t ID) const;
    virtual bool get_isSupported() const;
};
