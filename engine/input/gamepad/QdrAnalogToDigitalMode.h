#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// Whether a stick also presses its digital direction buttons.
enum class QdrAnalogToDigitalMode {
    BOTH,
    ONLY_DIGITAL,
    ONLY_ANALOG,
};

namespace qdr {

// The value's position in declaration order.
constexpr std::int32_t index(QdrAnalogToDigitalMode v) noexcept {
    return static_cast<std::int32_t>(v);
}

// The value's name, also its text form.
constexpr std::string_view toString(QdrAnalogToDigitalMode v) noexcept {
    constexpr std::array<std::string_view, 3> names{"BOTH", "ONLY_DIGITAL", "ONLY_ANALOG"};
    return names[static_cast<std::size_t>(v)];
}

} // namespace qdr
