#pragma once

#include "platform/display/BitmapDrawable.h"

namespace platform {

class BitmapData;
class DisplayObject;

// The CPU path of BitmapData.draw for display objects: walks the object's subtree and rasterises vector
// graphics (through PathRasterizer), bitmaps and self-drawing objects (BitmapDrawable) into a bitmap.
class DisplayObjectRasterizer {
public:
    static void draw(BitmapData& target, const DisplayObject& source, const BitmapDrawParams& params);
};

} // namespace platform
