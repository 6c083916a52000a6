#pragma once

#include "platform/display/BitmapData.h"
#include "platform/display/BitmapDrawable.h"
#include "platform/display/Graphics.h"

#include <cstddef>
#include <limits>

namespace platform {

// Draws the vector commands of a Graphics (fills, paths, shapes, strokes) into a bitmap through the
// path rasteriser, without antialiasing (a pixel is in when at least half of it is covered). Each fill
// (from beginFill to endFill or the next fill) fills even-odd, then its strokes draw over it. Bitmap fills
// cover the path's bounding box, clipped to it. Tiles and triangles are the GPU's and are skipped.
// Only commands in [begin, end) draw; the state commands before `begin` still apply.
class GraphicsRasterizer {
public:
    static void draw(const Graphics& g, BitmapData& target, const BitmapDrawParams& params,
                     std::size_t begin = 0, std::size_t end = std::numeric_limits<std::size_t>::max());
};

} // namespace platform
