/*
 * Folds two colour changes into one, channel by channel, changing this object in place.
 */
#include "platform/geom/ColorTransform.h"

namespace platform {

ColorTransform& ColorTransform::concat(const ColorTransform& s) {
    // The old offset is scaled too: offset 10, then multiplier 2 and offset 5, gives 25.
    redOffset = redOffset * s.redMultiplier + s.redOffset;
    greenOffset = greenOffset * s.greenMultiplier + s.greenOffset;
    blueOffset = blueOffset * s.blueMultiplier + s.blueOffset;
    alphaOffset = alphaOffset * s.alphaMultiplier + s.alphaOffset;
    redMultiplier *= s.redMultiplier;
    greenMultiplier *= s.greenMultiplier;
    blueMultiplier *= s.blueMultiplier;
    alphaMultiplier *= s.alphaMultiplier;
    return *this;
}

} // namespace platform
