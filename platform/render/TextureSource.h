#pragma once

#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/filters/ShaderFilter.h"
#include "platform/geom/Matrix.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace platform {

// What the walk of the display tree asks of the GPU side while it builds a draw list, to be used by the
// replay of the same frame: texture names (a bitmap's texture uploaded, and its frame and showing texels as
// uploaded), the white texture, rasters of vector runs and filter programs. The GL backend implements it;
// tests of the draw list give names of their own.
class TextureSource {
public:
    virtual ~TextureSource() = default;
    // The texture of `bitmap`, uploaded (again) when its pixels changed since the last upload; 0 for an
    // empty or disposed bitmap.
    virtual std::uint32_t textureOf(const BitmapData& bitmap) = 0;
    // The texels of a bitmap that are not fully transparent: columns [x0, x1) and rows [y0, y1), empty
    // when there is none; `opaque` when every texel is.
    struct TexelBox {
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        bool opaque = false;
    };
    // Those of `bitmap` among columns [x0, x1) and rows [y0, y1) (held to the bitmap), as the last
    // `textureOf` uploaded it; all of them unless known better. `opaque` tells of the whole bitmap.
    virtual TexelBox visibleTexels(const BitmapData& bitmap, int x0, int y0, int x1, int y1) {
        return TexelBox{std::max(x0, 0), std::max(y0, 0), std::min(x1, bitmap.get_width()),
                        std::min(y1, bitmap.get_height()), false};
    }
    // Where the texture of `bitmap` lies in it, as the last `textureOf` uploaded it: a texture may hold
    // only the part around the texels that show, the rest being transparent (a clamped sampler reads the
    // transparent texel at the part's edge where it would have read those). A texture coordinate u over
    // the bitmap is (u * bitmap width - x) / width over the texture, and so for v.
    struct TexelFrame {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        bool operator==(const TexelFrame&) const = default;
    };
    virtual TexelFrame textureFrame(const BitmapData& bitmap) {
        return TexelFrame{0, 0, bitmap.get_width(), bitmap.get_height()};
    }
    // As textureOf, for a texture sampled with wrapping, which must hold its whole bitmap.
    virtual std::uint32_t wholeTextureOf(const BitmapData& bitmap) { return textureOf(bitmap); }
    // One opaque white texel: solid fills draw with it.
    virtual std::uint32_t whiteTexture() = 0;
    // A texture holding commands [begin, end) of `g` rasterised for drawing through `world`.
    struct Raster {
        std::uint32_t texture = 0;
        // The raster's area in the Graphics' local coordinates.
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
        // Drawn 1:1 (no resampling needed).
        bool exact = false;
    };
    // False when the run draws nothing.
    virtual bool vectorRun(const Graphics& g, std::size_t begin, std::size_t end, const Matrix& world,
                           Raster& out) = 0;
    // The program of `filter`, or null when it does not build (reported once).
    virtual const void* filterProgram(const ShaderFilter& filter) = 0;
};

} // namespace platform
