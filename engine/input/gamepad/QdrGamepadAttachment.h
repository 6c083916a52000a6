#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// What is plugged into a Wii remote.
enum class QdrGamepadAttachment {
    WII_NUNCHUCK,
    WII_CLASSIC_CONTROLLER,
    NONE,
};

namespace qdr {

// The value's position in declaration order.
constexpr std::int32_t index(QdrGamepadAttachment v) noexcept {
    return static_cast<std::int32_t>(v);
}

// The value's name, also its text form.
constexpr std::string_view toString(QdrGamepadAttachment v) noexcept {
    constexpr std::array<std::string_view, 3> names{"WII_NUNCHUCK", "WII_CLASSIC_CONTROLLER", "NONE"};
    return names[static_cast<std::size_t>(v)];
}

} // namespace qdr
