#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// How the dead zone applies to a stick's two axes.
enum class QdrGamepadDeadZoneMode {
    INDEPENDENT_AXES,
    CIRCULAR,
};

namespace qdr {

// The value's position in declaration order.
constexpr std::int32_t index(QdrGamepadDeadZoneMode v) noexcept {
    return static_cast<std::int32_t>(v);
}

// The value's name, also its text form.
constexpr std::string_view toString(QdrGamepadDeadZoneMode v) noexcept {
    constexpr std::array<std::string_view, 2> names{"INDEPENDENT_AXES", "CIRCULAR"};
    return names[static_cast<std::size_t>(v)];
}

} // namespace qdr
