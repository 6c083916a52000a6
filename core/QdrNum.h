#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

// The numeric conventions everything relies on. Nothing converts a double to an int with a bare cast.
namespace qdr {

// Truncates toward zero and keeps the low 32 bits; NaN and the infinities give INT32_MIN.
constexpr std::int32_t toInt32(double v) noexcept {
    if (!(v == v) || v == HUGE_VAL || v == -HUGE_VAL) {
        return INT32_MIN;
    }
    double t = v < 0 ? -std::floor(-v) : std::floor(v);
    // Exact modulo 2^32 for every finite double; beyond 2^53 all doubles are whole and the remainder is
    // still exact.
    double m = std::fmod(t, 4294967296.0);
    if (m < 0) {
        m += 4294967296.0;
    }
    auto u = static_cast<std::uint32_t>(m);
    return static_cast<std::int32_t>(u);
}

// floor(x + 0.5), then toInt32: 2.5 -> 3, -2.5 -> -2.
constexpr std::int32_t roundHalfUp(double v) noexcept {
    return toInt32(std::floor(v + 0.5));
}

// floor(v) as an int, for values the caller has already bounded well inside the int range (pixel loops,
// where toInt32's wrap-around handling would cost too much). NaN or out-of-range input is not allowed.
inline int floorToIntInRange(double v) noexcept {
    return static_cast<int>(std::floor(v));
}

// v held within [lo, hi] and truncated to an int; NaN gives lo. For sizes that come from outside (game
// code, files) and must become pixel counts: a bare cast of a huge, infinite or NaN value is undefined.
constexpr int clampedInt(double v, int lo, int hi) noexcept {
    if (!(v > lo)) {
        return lo;
    }
    if (v >= hi) {
        return hi;
    }
    return static_cast<int>(v);
}

// Wrapping 32-bit integer arithmetic (signed overflow is undefined in C++).
constexpr std::int32_t wrapAdd(std::int32_t a, std::int32_t b) noexcept {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t wrapSub(std::int32_t a, std::int32_t b) noexcept {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
constexpr std::int32_t wrapMul(std::int32_t a, std::int32_t b) noexcept {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// The remainder with the sign of the dividend (C fmod), named for what the engine calls it.
inline double floatMod(double a, double b) noexcept {
    return std::fmod(a, b);
}

// A float as text: "%.15g" in the C locale (16 -> "16", 0.5 -> "0.5", 1e-7 -> "1e-07"); NaN is "nan".
std::string floatToText(double v);
// An integer as text: "%d".
std::string intToText(std::int64_t v);
// Upper-case hexadecimal of the 32 bits, zero-padded to `digits` (no prefix).
std::string hexText(std::uint32_t v, int digits = 0);
// The text of an absent value.
inline constexpr std::string_view kNullText = "null";

// White space of the C locale: space, tab, line feed, vertical tab, form feed, carriage return.
constexpr bool isSpace(char c) noexcept {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The value of a hexadecimal digit of either case, or -1.
constexpr int hexDigit(char c) noexcept {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace qdr
