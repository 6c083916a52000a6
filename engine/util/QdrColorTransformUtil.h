#pragma once

#include "platform/geom/ColorTransform.h"

// Sets and tests the multipliers and offsets of a colour transform. A field that is not a number counts as
// different from 1 and from 0.
class QdrColorTransformUtil {
public:
    QdrColorTransformUtil() = delete;

    static platform::ColorTransform& setMultipliers(platform::ColorTransform& transform, double red,
                                                    double green, double blue, double alpha) noexcept;
    static platform::ColorTransform& setOffsets(platform::ColorTransform& transform, int red, int green,
                                                int blue, int alpha) noexcept;
    static bool hasRGBMultipliers(const platform::ColorTransform& transform) noexcept;
    static bool hasRGBAMultipliers(const platform::ColorTransform& transform) noexcept;
    static bool hasRGBOffsets(const platform::ColorTransform& transform) noexcept;
    static bool hasRGBAOffsets(const platform::ColorTransform& transform) noexcept;
};
