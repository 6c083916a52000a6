#pragma once

#include "platform/display/BitmapData.h"
#include "platform/filters/ShaderFilter.h"

#include <cstdint>

namespace platform {

class TextureResidency;

/// What the walk of the display tree asks of the GPU side while it builds a draw list, to be used by the
/// replay of the same frame: each bitmap's texture residency (its name, frame and showing texels, and what
/// the texture still needs, which the walk stages and the backend carries out before the replay), the white
/// texture and each shader filter's program (asked for by the walk, linked by the backend before the
/// replay). Nothing here calls the GPU: the GL backend implements it; tests of the draw list give names of
/// their own.
class TextureSource {
public:
    virtual ~TextureSource() = default;
    /// The texels of a bitmap that are not fully transparent: columns [x0, x1) and rows [y0, y1), empty
    /// when there is none; `opaque` when every texel is.
    struct TexelBox {
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        bool opaque = false;
    };
    /// Where the texture of a bitmap lies in it: a texture may hold only the part around the texels that
    /// show, the rest being transparent (a clamped sampler reads the transparent texel at the part's edge
    /// where it would have read those). A texture coordinate u over the bitmap is (u * bitmap width - x) /
    /// width over the texture, and so for v.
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
    /// A shader filter's program as the GPU side holds it: wanted from the walk's first ask until the backend
    /// links it before the replay, then linked, or failed (reported once, the filter then left out).
    struct Program {
        enum class Status : std::uint8_t { Wanted, Linked, Failed };
        Status status = Status::Wanted;
    };
    // The program of `filter` here, made (wanted) at the first ask; kept as long as the filter.
    virtual Program& programOf(const ShaderFilter& filter) = 0;
};

} // namespace platform
