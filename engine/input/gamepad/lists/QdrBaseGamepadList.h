#pragma once

#include <cstdint>

class QdrGamepad;

/// Answers, for one pad and one fixed state, whether a button is in that state.
class QdrBaseGamepadList {
public:
    QdrBaseGamepadList(std::int32_t status_, QdrGamepad& gamepad_) : status(status_), gamepad(&gamepad_) {}
    virtual ~QdrBaseGamepadList() = default;
    QdrBaseGamepadList(const QdrBaseGamepadList&) = delete;
    QdrBaseGamepadList& operator=(const QdrBaseGamepadList&) = delete;

    std::int32_t status = 0;
    // The pad the list belongs to (it lives and dies with it).
    QdrGamepad* gamepad = nullptr;

    virtual bool check(std::int32_t ID) const;
    virtual bool checkRaw(std::int32_t rawID) const;
    virtual bool get_ANY() const;
};
