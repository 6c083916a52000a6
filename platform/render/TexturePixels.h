#pragma once

#include "platform/display/BitmapData.h"
#include "platform/render/TextureSource.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

/// A bitmap's pixels as its texture takes them: ARGB words scaled by their alpha (the GL backend uploads
/// their bytes as they lie and swizzles the channels when sampling), and the box of texels that are not fully
/// transparent.
/// Made from the bitmap's pixels alone, so the one thread that holds a bitmap may make them (the image
/// decode threads do, to keep the copy off the main thread at start-up). They stand for the bitmap as it was
/// when they were made: an upload takes them only while they still match it, and frees them after.
class TexturePixels {
public:
    TexturePixels() = default;
    static TexturePixels of(const BitmapData& bitmap);

    // Made from this very bitmap at its current version and size.
    bool matches(const BitmapData& bitmap) const;
    // The words to upload for the bitmap they match: the premultiplied copy, or the bitmap's own words when
    // none needs scaling.
    const std::uint32_t* words(const BitmapData& bitmap) const;
    const TextureSource::TexelBox& visible() const { return _visible; }
    bool hasCopy() const { return _premultiplied != nullptr; }

    // The texels among columns [x0, x1) and rows [y0, y1) of ARGB pixels `stride` a row whose alpha is not
    // zero.
    static TextureSource::TexelBox visibleBox(const std::uint32_t* argb, int stride, int x0, int y0, int x1,
                                              int y1);

private:
    // Compared, never followed.
    const BitmapData* _bitmap = nullptr;
    std::uint64_t _version = 0;
    int _width = 0;
    int _height = 0;
    std::unique_ptr<std::uint32_t[]> _premultiplied;
    TextureSource::TexelBox _visible;
};

} // namespace platform
