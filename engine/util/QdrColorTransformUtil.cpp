#include "engine/util/QdrColorTransformUtil.h"

namespace {
// Written as negations so that NaN counts as different.
bool notOne(double v) noexcept {
    return !(v == 1);
}
bool notZero(double v) noexcept {
    return !(v == 0);
}
} // namespace

platform::ColorTransform& QdrColorTransformUtil::setMultipliers(platform::ColorTransform& transform,
                                                                double red, double green, double blue,
                                                                double alpha) noexcept {
    transform.redMultiplier = red;
    transform.greenMultiplier = green;
    transform.blueMultiplier = blue;
    transform.alphaMultiplier = alpha;
    return transform;
}

platform::ColorTransform& QdrColorTransformUtil::setOffsets(platform::ColorTransform& transform, int red,
                                                            int green, int blue, int alpha) noexcept {
    transform.redOffset = red;
    transform.greenOffset = green;
    transform.blueOffset = blue;
    transform.alphaOffset = alpha;
    return transform;
}

bool QdrColorTransformUtil::hasRGBMultipliers(const platform::ColorTransform& t) noexcept {
    return notOne(t.redMultiplier) || notOne(t.greenMultiplier) || notOne(t.blueMultiplier);
}

bool QdrColorTransformUtil::hasRGBAMultipliers(const platform::ColorTransform& t) noexcept {
    return hasRGBMultipliers(t) || notOne(t.alphaMultiplier);
}

bool QdrColorTransformUtil::hasRGBOffsets(const platform::ColorTransform& t) noexcept {
    return notZero(t.redOffset) || notZero(t.greenOffset) || notZero(t.blueOffset);
}

bool QdrColorTransformUtil::hasRGBAOffsets(const platform::ColorTransform& t) noexcept {
    return hasRGBOffsets(t) || notZero(t.alphaOffset);
}
