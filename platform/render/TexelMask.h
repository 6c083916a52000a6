#pragma once

#include "platform/render/TextureSource.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// One bit a texel, set where the alpha is not zero: what TexturePixels::visibleBox reads of a bitmap's
// pixels, kept at a thirty-second of their size for a texture whose bitmap freed its pixels.
class TexelMask {
public:
    TexelMask() = default;
    // Of ARGB pixels, `width` a row.
    static TexelMask of(const std::uint32_t* argb, int width, int height);

    bool empty() const { return _bits.empty(); }
    // As TexturePixels::visibleBox over the pixels it was made of (the area within them).
    TextureSource::TexelBox visibleBox(int x0, int y0, int x1, int y1) const;

private:
    // Rows of `_stride` words, bit i of word k is column 64 k + i.
    std::vector<std::uint64_t> _bits;
    std::size_t _stride = 0;
};

} // namespace platform
