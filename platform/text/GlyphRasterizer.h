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

    // Draws every glyph of `layout` (formats as given to layout) through `matrix`, clipped to the target
    // rectangle [clipX0, clipX1) x [clipY0, clipY1).
    static void draw(const TextLayout& layout, const std::vector<ResolvedFormat>& formats,
                     const Matrix& matrix, int clipX0, int clipY0, int clipX1, int clipY1,
                     const SpanSink& sink);
};

} // namespace platform
