#pragma once

#include "platform/display/BitmapData.h"
#include "platform/display/BitmapDrawable.h"
#include "platform/display/Graphics.h"

#include <cstddef>
#include <limits>

namespace platform {

// The one replay of a Graphics command list on the CPU, for the screen (through the vector cache) and for
// BitmapData.draw alike: fills, paths, shapes and strokes, antialiased. Each fill (from beginFill to
// endFill or the next fill) fills even-odd, then the strokes drawn with it go over it; a line style starts
// its stroke at the pen. Bitmap fills are clipped to their path. Tiles and triangles are the GPU's and are
// skipped. Only commands in [begin, end) draw; the state commands before `begin` (fill, line style, pen)
// still apply.
class GraphicsRasterizer {
public:
    static void draw(const Graphics& g, BitmapData& target, const BitmapDrawParams& params,
                     std::size_t begin = 0, std::size_t end = std::numeric_limits<std::size_t>::max());
};

} // namespace platform
