#pragma once

#include "platform/geom/Matrix.h"
#include "platform/text/TextLayout.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

// Draws laid-out glyphs as anti-aliased coverage through an affine matrix, with FreeType's outline
// rasteriser, so sub-pixel offsets and rotations move the glyph shapes themselves.
class GlyphRasterizer {
public:
    // One run of covered pixels in target row `y`, columns [x, x + length), with coverage 0..255, in the
    // colour (0xRRGGBB) of the glyph's format.
    using SpanSink =
        std::function<void(int y, int x, int length, std::uint8_t coverage, std::uint32_t color)>;

    // The outline points as placed for the rasteriser, in 1/64 pixels (y up, so rows below the target's
    // top are negative): the smallest and largest of each axis over every glyph drawn, none when none was;
    // whether any lay half-way between two units (rounded away from zero) or was clamped far off.
    struct Extent {
        bool any = false;
        bool halves = false;
        bool clamped = false;
        long minX = 0;
        long maxX = 0;
        long minY = 0;
        long maxY = 0;
    };

    // Draws every glyph of `layout` (formats as given to layout) through `matrix`, clipped to the target
    // rectangle [clipX0, clipX1) x [clipY0, clipY1); with `extent`, says where the glyphs' points went.
    static void draw(const TextLayout& layout, const std::vector<ResolvedFormat>& formats,
                     const Matrix& matrix, int clipX0, int clipY0, int clipX1, int clipY1,
                     const SpanSink& sink, Extent* extent = nullptr);
};

} // namespace platform
