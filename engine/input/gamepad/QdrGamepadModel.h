#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The controller model a pad's mapping is made for.
enum class QdrGamepadModel {
    LOGITECH,
    OUYA,
    PS4,
    PSVITA,
    XINPUT,
    MAYFLASH_WII_REMOTE,
    WII_REMOTE,
    MFI,
    UNKNOWN,
};

namespace qdr {

// The value's position in declaration order.
constexpr std::int32_t index(QdrGamepadModel v) noexcept {
    return static_cast<std::int32_t>(v);
}

// The value's name, also its text form.
constexpr std::string_view toString(QdrGamepadModel v) noexcept {
    constexpr std::array<std::string_view, 9> names{
        "LOGITECH", "OUYA", "PS4", "PSVITA", "XINPUT", "MAYFLASH_WII_REMOTE", "WII_REMOTE", "MFI", "UNKNOWN"};
    return names[static_cast<std::size_t>(v)];
}

} // namespace qdr
