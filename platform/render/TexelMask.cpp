/*
 * Packs alpha into one bit a texel and finds the tight box of showing texels by scanning 64
 * columns at a time. Building pads each row to whole words, so a query can index rows directly.
 * The query trims the outer words to the area and reads the edges from bit positions; keeping the
 * area within the bitmap is up to the caller.
 */
#include "platform/render/TexelMask.h"

#include <algorithm>
#include <bit>

namespace platform {

TexelMask TexelMask::of(const std::uint32_t* argb, int width, int height) {
    TexelMask out;
    if (width <= 0 || height <= 0) {
        return out;
    }
    // Rounded up: 64 columns take one word, 65 take two.
    out._stride = (static_cast<std::size_t>(width) + 63) / 64;
    out._bits.assign(out._stride * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* row = argb + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        std::uint64_t* bits = &out._bits[static_cast<std::size_t>(y) * out._stride];
        for (int x = 0; x < width; ++x) {
            bits[x / 64] |= std::uint64_t{(row[x] >> 24) != 0} << (x % 64);
        }
    }
    return out;
}

TextureSource::TexelBox TexelMask::visibleBox(int x0, int y0, int x1, int y1) const {
    TextureSource::TexelBox box{x1, y1, x0, y0, false};
    if (x1 <= x0 || y1 <= y0 || _bits.empty()) {
        return TextureSource::TexelBox{};
    }
    const int firstWord = x0 / 64;
    const int lastWord = (x1 - 1) / 64;
    // The bits of columns [x0, x1) in the first and the last word.
    const std::uint64_t headMask = ~std::uint64_t{0} << (x0 % 64);
    // For columns [70, 130) the head mask drops bits 0 to 5 of word 1, and the tail mask, shifted
    // by 62, keeps bits 0 and 1 of word 2.
    const std::uint64_t tailMask = ~std::uint64_t{0} >> (63 - (x1 - 1) % 64);
    for (int y = y0; y < y1; ++y) {
        const std::uint64_t* row = &_bits[static_cast<std::size_t>(y) * _stride];
        auto word = [&](int k) {
            std::uint64_t v = row[k];
            if (k == firstWord) {
                v &= headMask;
            }
            if (k == lastWord) {
                v &= tailMask;
            }
            return v;
        };
        int k = firstWord;
        while (k <= lastWord && word(k) == 0) {
            ++k;
        }
        if (k > lastWord) {
            continue;
        }
        box.x0 = std::min(box.x0, k * 64 + std::countr_zero(word(k)));
        int last = lastWord;
        // Stops at word k at the latest, which is not zero.
        while (word(last) == 0) {
            --last;
        }
        box.x1 = std::max(box.x1, last * 64 + 64 - std::countl_zero(word(last)));
        box.y0 = std::min(box.y0, y);
        box.y1 = y + 1;
    }
    if (box.x1 <= box.x0) {
        return TextureSource::TexelBox{};
    }
    return box;
}

} // namespace platform
