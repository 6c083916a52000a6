#pragma once

#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/filters/ShaderFilter.h"
#include "platform/geom/Matrix.h"

#include <cstddef>
#include <cstdint>

namespace platform {

class TextureResidency;

// What the walk of the display tree asks of the GPU side while it builds a draw list, to be used by the
// replay of the same frame: each bitmap's texture residency (its name, frame and showing texels, and what the
// texture still needs, which the walk stages and the backend carries out before the replay), the white
// texture, rasters of vector runs and filter programs. Nothing here uploads a bitmap. The GL backend
// implements it; tests of the draw list give names of their own.
class TextureSource {
public:
    virtual ~TextureSource() = default;
    // The texels of a bitmap that are not fully transparent: columns [x0, x1) and rows [y0, y1), empty
    // when there is none; `opaque` when every texel is.
    struct TexelBox {
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        bool opaque = false;
    };
    // Where the texture of a bitmap lies in it: a texture may hold only the part around the texels that
    // show, the rest being transparent (a clamped sampler reads the transparent texel at the part's edge
    // where it would have read those). A texture coordinate u over the bitmap is (u * bitmap width - x) /
    // width over the texture, and so for v.
    struct TexelFrame {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        bool operator==(const TexelFrame&) const = default;
    };
    // The residency of `bitmap`'s texture here, made at the first ask; null for an empty or disposed bitmap.
    virtual TextureResidency* residencyOf(const BitmapData& bitmap) = 0;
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
