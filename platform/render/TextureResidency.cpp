#include "platform/render/TextureResidency.h"

#include "platform/render/TexturePixels.h"

#include <algorithm>

namespace platform {

namespace {

// Areas remembered at most; a texture asked for more starts over.
constexpr std::size_t kMaxTexelAreas = 4096;

} // namespace

TextureResidency::TexelFrame TextureResidency::partAround(const TexelBox& visible, int width, int height) {
    const TexelFrame whole{0, 0, width, height};
    if (visible.opaque) {
        return whole;
    }
    if (visible.x1 <= visible.x0 || visible.y1 <= visible.y0) {
        return TexelFrame{0, 0, 1, 1};
    }
    const int x0 = std::max(visible.x0 - 1, 0);
    const int y0 = std::max(visible.y0 - 1, 0);
    const int x1 = std::min(visible.x1 + 1, width);
    const int y1 = std::min(visible.y1 + 1, height);
    const auto area = [](int w, int h) { return std::int64_t{w} * std::int64_t{h}; };
    if (4 * area(x1 - x0, y1 - y0) > 3 * area(width, height)) {
        return whole;
    }
    return TexelFrame{x0, y0, x1 - x0, y1 - y0};
}

TextureResidency::Upload TextureResidency::plan(const BitmapData& bitmap, const TexelBox& visible) const {
    const int w = bitmap.get_width();
    const int h = bitmap.get_height();
    Upload up;
    up.releasePixels = bitmap.canReleasePixels();
    // A picture as decoded keeps its texture to the part that shows: a light cone or a panel drawn over
    // the whole screen is mostly transparent, and the driver's copy is most of the memory in play. Edited
    // bitmaps stay whole, so that an edit never moves their texels.
    up.frame = !_whole && up.releasePixels ? partAround(visible, w, h) : TexelFrame{0, 0, w, h};
    up.keepMask = up.releasePixels && !visible.opaque && visible.x1 > visible.x0;
    return up;
}

TextureResidency::Upload TextureResidency::stage(const BitmapData& bitmap, const TexturePixels& pixels,
                                                 const void* list, std::uint32_t entry) {
    const Upload up = plan(bitmap, pixels.visible());
    _status = Status::Staged;
    _stagedList = list;
    _stagedEntry = entry;
    _frame = up.frame;
    _version = bitmap.get_version();
    _visible = pixels.visible();
    _areas.clear();
    // Of the words uploaded, which keep the alphas, before the pixels go.
    _shown = up.keepMask ? TexelMask::of(pixels.words(bitmap), bitmap.get_width(), bitmap.get_height())
                         : TexelMask();
    return up;
}

std::uint32_t TextureResidency::carryOut(BitmapData& bitmap, const Upload& upload, TexturePixels& pixels,
                                         Uploader& gpu, const void* list, std::uint32_t entry) {
    // Pixels made ahead for another version of the bitmap are made anew.
    if (!pixels.matches(bitmap)) {
        pixels = TexturePixels::of(bitmap);
    }
    _texture = gpu.upload(_texture, upload, pixels.words(bitmap), bitmap.get_width());
    pixels = TexturePixels();
    if (upload.releasePixels) {
        bitmap.releasePixels();
    }
    if (stagedAt(list) == entry) {
        _status = Status::Current;
    }
    return _texture;
}

void TextureResidency::abandon(const void* list, std::uint32_t entry) {
    // An earlier entry for the same texture is followed by a later one, which the texture waits for.
    if (stagedAt(list) != entry) {
        return;
    }
    _status = Status::Stale;
    _frame = TexelFrame{};
    _version = ~std::uint64_t{0};
    _areas.clear();
    _shown = TexelMask();
}

bool TextureResidency::wrap(const BitmapData& bitmap) {
    if (_whole) {
        return false;
    }
    _whole = true;
    if (_frame == TexelFrame{0, 0, bitmap.get_width(), bitmap.get_height()}) {
        return false;
    }
    // Uploaded again, whole (a picture that freed its pixels decodes them for it, and frees them after).
    _version = ~std::uint64_t{0};
    return true;
}

TextureResidency::TexelFrame TextureResidency::frameOf(const BitmapData& bitmap) const {
    return current(bitmap) ? _frame : TexelFrame{0, 0, bitmap.get_width(), bitmap.get_height()};
}

TextureResidency::TexelBox TextureResidency::visibleTexels(const BitmapData& bitmap, int x0, int y0, int x1,
                                                           int y1) {
    const TexelBox& whole = _visible;
    x0 = std::max(x0, whole.x0);
    y0 = std::max(y0, whole.y0);
    x1 = std::min(x1, whole.x1);
    y1 = std::min(y1, whole.y1);
    if (x1 <= x0 || y1 <= y0) {
        return TexelBox{0, 0, 0, 0, whole.opaque};
    }
    if (whole.opaque || (x0 == whole.x0 && y0 == whole.y0 && x1 == whole.x1 && y1 == whole.y1)) {
        return TexelBox{x0, y0, x1, y1, whole.opaque};
    }
    // Within the bitmap's size limit, 16 bits a side.
    const auto side = [](int v) { return static_cast<std::uint64_t>(static_cast<std::uint16_t>(v)); };
    const std::uint64_t key = side(x0) << 48 | side(y0) << 32 | side(x1) << 16 | side(y1);
    if (const auto it = _areas.find(key); it != _areas.end()) {
        return it->second;
    }
    if (_areas.size() >= kMaxTexelAreas) {
        _areas.clear();
    }
    const TexelBox box =
        _shown.empty() ? TexturePixels::visibleBox(bitmap.pixels().data(), bitmap.get_width(), x0, y0, x1, y1)
                       : _shown.visibleBox(x0, y0, x1, y1);
    _areas.emplace(key, box);
    return box;
}

} // namespace platform
