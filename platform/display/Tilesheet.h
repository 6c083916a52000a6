#pragma once

#include "core/Ref.h"
#include "platform/display/BitmapData.h"

namespace platform {

/// A texture source for Graphics.drawTiles: one bitmap, drawn through the renderer's texture of it (which
/// follows the bitmap's changes). The flags select the fields of each tile record:
///   x, y, then rect x, y, width, height (TILE_RECT; without it one tile-id field, drawn as the whole
///   sheet), then a, b, c, d (TILE_TRANS_2x2), then red, green, blue multipliers (TILE_RGB), then alpha
///   (TILE_ALPHA). A blend bit picks how tiles combine with what is below.
class Tilesheet : public QdrRefCounted {
public:
    static constexpr int TILE_RGB = 0x04;
    static constexpr int TILE_ALPHA = 0x08;
    static constexpr int TILE_TRANS_2x2 = 0x10;
    static constexpr int TILE_RECT = 0x20;
    static constexpr int TILE_BLEND_NORMAL = 0x00000000;
    static constexpr int TILE_BLEND_ADD = 0x00010000;
    static constexpr int TILE_BLEND_MULTIPLY = 0x00020000;
    static constexpr int TILE_BLEND_SCREEN = 0x00040000;
    static constexpr int TILE_BLEND_SUBTRACT = 0x00080000;

    void construct(qdr::Ref<BitmapData> bitmap) { _bitmap = std::move(bitmap); }
    const qdr::Ref<BitmapData>& get_bitmapData() const { return _bitmap; }

    // Floats per record for `flags`.
    static int recordLength(int flags) {
        int n = 2 + ((flags & TILE_RECT) ? 4 : 1);
        if (flags & TILE_TRANS_2x2) {
            n += 4;
        }
        if (flags & TILE_RGB) {
            n += 3;
        }
        if (flags & TILE_ALPHA) {
            n += 1;
        }
        return n;
    }

private:
    qdr::Ref<BitmapData> _bitmap;
};

} // namespace platform
