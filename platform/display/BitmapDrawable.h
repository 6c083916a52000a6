#pragma once

#include "platform/display/BlendMode.h"
#include "platform/geom/ColorTransform.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Rectangle.h"

namespace platform {

class BitmapData;

/// What BitmapData.draw hands to a source: the full transform into the target's pixels, and the optional
/// colour transform and clip rectangle (in target pixels; null means none).
struct BitmapDrawParams {
    Matrix matrix;
    const ColorTransform* colorTransform = nullptr;
    BlendMode blendMode = BlendMode::NORMAL;
    const Rectangle* clipRect = nullptr;
    bool smoothing = false;
};

/// Anything BitmapData.draw accepts as a source: bitmaps, and display objects that rasterise themselves
/// (vector sprites, text fields). Not reference counted itself, so a display object can implement it next to
/// its own QdrRefCounted base; the caller keeps the source alive for the call.
class BitmapDrawable {
public:
    virtual ~BitmapDrawable() = default;
    // Draws this source into `target`. Called by BitmapData.draw only; the target is not disposed.
    virtual void drawToBitmap(BitmapData& target, const BitmapDrawParams& params) const = 0;

protected:
    BitmapDrawable() = default;
    BitmapDrawable(const BitmapDrawable&) = default;
    BitmapDrawable& operator=(const BitmapDrawable&) = default;
};

} // namespace platform
