/*
 * Overwrites the four multipliers or the four offsets of a colour transform in place and returns
 * the same object, so a call can be used inside another expression. Neither method touches the
 * other's fields.
 */
#include "engine/util/QdrColorTransformUtil.h"

platform::ColorTransform& QdrColorTransformUtil::setMultipliers(platform::ColorTransform& transform,
                                                                double red, double green, double blue,
                                                                double alpha) noexcept {
    transform.redMultiplier = red;
    transform.greenMultiplier = green;
    transform.blueMultiplier = blue;
    transform.alphaMultiplier = alpha;
    return transform;
}

// Stored exactly as given, with no clamping; four zeros make hasRGBAOffsets answer false.
platform::ColorTransform& QdrColorTransformUtil::setOffsets(platform::ColorTransform& transform, int red,
                                                            int green, int blue, int alpha) noexcept {
    transform.redOffset = red;
    transform.greenOffset = green;
    transform.blueOffset = blue;
    transform.alphaOffset = alpha;
    return transform;
}
