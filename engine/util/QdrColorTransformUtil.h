#pragma once

#include "platform/geom/ColorTransform.h"

/// Sets and tests the multipliers and offsets of a colour transform. A field that is not a number counts as
/// different from 1 and from 0.
class QdrColorTransformUtil {
public:
    QdrColorTransformUtil() = delete;

    static platform::ColorTransform& setMultipliers(platform::ColorTransform& transform, double red,
                                                    double green, double blue, double alpha) noexcept;
    static platform::ColorTransform& setOffsets(platform::ColorTransform& transform, int red, int green,
                                                int blue, int alpha) noexcept;
    // Inline: every drawn quad asks. Written as negations so that NaN counts as different.
    static bool hasRGBMultipliers(const platform::ColorTransform& t) noexcept {
        return !(t.redMultiplier == 1) || !(t.greenMultiplier == 1) || !(t.blueMultiplier == 1);
    }
    static bool hasRGBAMultipliers(const platform::ColorTransform& t) noexcept {
        return hasRGBMultipliers(t) || !(t.alphaMultiplier == 1);
    }
    static bool hasRGBOffsets(const platform::ColorTransform& t) noexcept {
        return !(t.redOffset == 0) || !(t.greenOffset == 0) || !(t.blueOffset == 0);
    }
    static bool hasRGBAOffsets(const platform::ColorTransform& t) noexcept {
        return hasRGBOffsets(t) || !(t.alphaOffset == 0);
    }
};
