#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qdr {

// Who made a controller; nothing sets it in this build.
enum class Manufacturer {
    GooglePepper,
    AdobeWindows,
    Unknown,
};

// The value's position in declaration order.
constexpr std::int32_t index(Manufacturer v) noexcept {
    return static_cast<std::int32_t>(v);
}

// The value's name, also its text form.
constexpr std::string_view toString(Manufacturer v) noexcept {
    constexpr std::array<std::string_view, 3> names{"GooglePepper", "AdobeWindows", "Unknown"};
    return names[static_cast<std::size_t>(v)];
}

} // namespace qdr
