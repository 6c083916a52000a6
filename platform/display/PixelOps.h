#pragma once

#include "core/QdrNum.h"
#include "platform/geom/ColorTransform.h"
#include "platform/geom/Rectangle.h"

#include <algorithm>
#include <cstdint>

// Pixel arithmetic shared by BitmapData's sources: grid snapping and straight-alpha compositing.
namespace platform::pixels {

// Bounds every snapped coordinate so sums of two of them never overflow an int.
constexpr double kCoordLimit = 536870912.0; // 2^29: a difference of two still fits

inline int snap(double v) {
    if (!(v == v)) {
        return -static_cast<int>(kCoordLimit);
    }
    v = std::clamp(v, -kCoordLimit, kCoordLimit);
    return qdr::floorToIntInRange(v);
}

// A half-open integer rectangle [x0, x1) x [y0, y1).
struct PixelRect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    PixelRect clippedTo(int w, int h) const {
        return PixelRect{std::max(x0, 0), std::max(y0, 0), std::min(x1, w), std::min(y1, h)};
    }
};

inline PixelRect snapRect(const Rectangle& r) {
    return PixelRect{snap(r.x), snap(r.y), snap(r.x + r.width), snap(r.y + r.height)};
}

constexpr std::uint32_t channelOf(std::uint32_t argb, int shift) {
    return (argb >> shift) & 0xFFu;
}

inline std::uint32_t transformChannel(std::uint32_t c, double multiplier, double offset) {
    double v = static_cast<double>(c) * multiplier + offset;
    if (!(v > 0)) {
        return 0; // also NaN
    }
    if (v >= 255) {
        return 255;
    }
    return static_cast<std::uint32_t>(std::min(qdr::roundHalfUp(v), 255));
}

inline std::uint32_t applyTransform(std::uint32_t argb, const ColorTransform& t) {
    std::uint32_t a = transformChannel(channelOf(argb, 24), t.alphaMultiplier, t.alphaOffset);
    std::uint32_t r = transformChannel(channelOf(argb, 16), t.redMultiplier, t.redOffset);
    std::uint32_t g = transformChannel(channelOf(argb, 8), t.greenMultiplier, t.greenOffset);
    std::uint32_t b = transformChannel(channelOf(argb, 0), t.blueMultiplier, t.blueOffset);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Straight-alpha source-over, rounded to nearest.
inline std::uint32_t over(std::uint32_t s, std::uint32_t d) {
    std::uint32_t sa = s >> 24;
    if (sa == 255) {
        return s;
    }
    if (sa == 0) {
        return d;
    }
    std::uint32_t da = d >> 24;
    if (da == 0) {
        return s;
    }
    std::uint32_t a255 = sa * 255 + da * (255 - sa); // result alpha times 255
    std::uint32_t outA = (a255 + 127) / 255;
    auto mix = [&](int shift) {
        std::uint32_t sc = channelOf(s, shift);
        std::uint32_t dc = channelOf(d, shift);
        return (sc * sa * 255 + dc * da * (255 - sa) + a255 / 2) / a255;
    };
    return (outA << 24) | (mix(16) << 16) | (mix(8) << 8) | mix(0);
}

} // namespace platform::pixels
