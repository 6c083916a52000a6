/*
 * Prepares a bitmap's pixels for upload, copying them only when some alpha needs scaling. Building
 * records the bitmap's identity, version and size, then either premultiplies into a copy and scans
 * it for showing texels, or marks the whole bitmap opaque. Without a copy the words are read from
 * the bitmap itself, so a caller checks the match before asking for them.
 */
#include "platform/render/TexturePixels.h"

#include <algorithm>
#include <cstddef>

namespace platform {

namespace {

// A straight ARGB pixel with its colour scaled by its alpha, rounded to nearest.
std::uint32_t premultiply(std::uint32_t p) {
    const std::uint32_t a = p >> 24;
    // Adding 127 before the division rounds to nearest: 201 at alpha 128 is 25728 / 255, about
    // 100.9, and gives 101.
    auto scaled = [a](std::uint32_t c) { return ((c & 0xFFu) * a + 127) / 255; };
    return (a << 24) | (scaled(p >> 16) << 16) | (scaled(p >> 8) << 8) | scaled(p);
}

} // namespace

TexturePixels TexturePixels::of(const BitmapData& bitmap) {
    TexturePixels out;
    out._bitmap = &bitmap;
    out._version = bitmap.get_version();
    out._width = bitmap.get_width();
    out._height = bitmap.get_height();
    const PixelBuffer& pixels = bitmap.pixels();
    // The visible box stays empty here and no copy is made.
    if (bitmap.isDisposed() || out._width <= 0 || out._height <= 0) {
        return out;
    }
    if (bitmap.get_transparent() &&
        !std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return (p >> 24) == 0xFFu; })) {
        // Left uncleared: every word is written.
        out._premultiplied = std::make_unique_for_overwrite<std::uint32_t[]>(pixels.size());
        std::transform(pixels.begin(), pixels.end(), out._premultiplied.get(), premultiply);
        // Scaling keeps the alpha byte, so the copy gives the same box as the source would.
        out._visible = visibleBox(out._premultiplied.get(), out._width, 0, 0, out._width, out._height);
    } else {
        out._visible = TextureSource::TexelBox{0, 0, out._width, out._height, true};
    }
    return out;
}

bool TexturePixels::matches(const BitmapData& bitmap) const {
    return _bitmap == &bitmap && _version == bitmap.get_version() && _width == bitmap.get_width() &&
           _height == bitmap.get_height();
}

const std::uint32_t* TexturePixels::words(const BitmapData& bitmap) const {
    return _premultiplied ? _premultiplied.get() : bitmap.pixels().data();
}

TextureSource::TexelBox TexturePixels::visibleBox(const std::uint32_t* argb, int stride, int x0, int y0,
                                                  int x1, int y1) {
    TextureSource::TexelBox box{x1, y1, x0, y0, false};
    for (int y = y0; y < y1; ++y) {
        const std::uint32_t* row = argb + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        int x = x0;
        while (x < x1 && (row[x] >> 24) == 0) {
            ++x;
        }
        if (x == x1) {
            continue;
        }
        box.x0 = std::min(box.x0, x);
        int last = x1 - 1;
        // Needs no bound: the texel found at x stops it.
        while ((row[last] >> 24) == 0) {
            --last;
        }
        box.x1 = std::max(box.x1, last + 1);
        box.y0 = std::min(box.y0, y);
        box.y1 = y + 1;
    }
    // With no showing row the box is still inside out, its x0 at the area's right edge and its x1
    // at the left.
    if (box.x1 <= box.x0) {
        return TextureSource::TexelBox{};
    }
    return box;
}

} // namespace platform
