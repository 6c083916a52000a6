/*
 * Turns runs of vector commands into bitmaps and reuses them from frame to frame. A lookup derives
 * one scale from the world matrix, and rasterises again when the Graphics' version or that scale
 * has moved on. A replaced raster is held until the next frame starts, when entries long unused go
 * too.
 */
#include "platform/render/VectorCache.h"

#include "core/QdrNum.h"

#include "platform/display/GraphicsRasterizer.h"

#include <algorithm>
#include <cmath>

namespace platform {

VectorCache::Raster VectorCache::rasterise(const Graphics& g, std::size_t begin, std::size_t end,
                                           double scale) {
    Raster out;
    Rectangle bounds;
    if (!g.bounds(bounds)) {
        return out;
    }
    constexpr int kMaxSide = 4096;
    out.scale = scale;
    // Snapped down to the pixel grid: bounds.x 2.3 at scale 2 is pixel 4.6, so the origin is pixel
    // 4, local 2.
    out.originX = std::floor(bounds.x * scale) / scale;
    out.originY = std::floor(bounds.y * scale) / scale;
    const int width =
        qdr::clampedInt(std::ceil((bounds.x + bounds.width) * scale - out.originX * scale) + 1, 1, kMaxSide);
    const int height =
        qdr::clampedInt(std::ceil((bounds.y + bounds.height) * scale - out.originY * scale) + 1, 1, kMaxSide);
    out.bitmap = qdr::make<BitmapData>(width, height, true, 0);
    BitmapDrawParams params;
    params.matrix = Matrix(scale, 0, 0, scale, -out.originX * scale, -out.originY * scale);
    GraphicsRasterizer::draw(g, *out.bitmap, params, begin, end);
    return out;
}

const VectorCache::Entry* VectorCache::get(const Graphics& g, std::size_t begin, std::size_t end,
                                           const Matrix& world, std::uint64_t frame) {
    // The longer of the two transformed axes, so a stretched drawing is rasterised for its larger
    // side.
    const double scale =
        std::clamp(std::max(std::hypot(world.a, world.b), std::hypot(world.c, world.d)), 1.0 / 16, 8.0);
    // Map nodes do not move, so the pointer returned outlives later insertions, until the entry is
    // erased.
    Entry& e = _entries[{&g, begin}];
    e.lastUsed = frame;
    // A scale within 1% is reused: a raster kept at 2 answers 1.98 to 2.02.
    if (e.raster && e.version == g.get_version() && std::abs(e.scale - scale) <= e.scale * 0.01) {
        return &e;
    }
    Raster r = rasterise(g, begin, end, scale);
    if (e.raster) {
        _replaced.push_back(std::move(e.raster));
    }
    if (!r.bitmap) {
        return nullptr;
    }
    e.raster = std::move(r.bitmap);
    e.version = g.get_version();
    e.scale = scale;
    e.x = r.originX;
    e.y = r.originY;
    e.width = e.raster->get_width() / scale;
    e.height = e.raster->get_height() / scale;
    e.exact = scale == 1 && world.b == 0 && world.c == 0 && world.a == 1 && world.d == 1 &&
              world.tx + r.originX == std::floor(world.tx + r.originX) &&
              world.ty + r.originY == std::floor(world.ty + r.originY);
    return &e;
}

void VectorCache::startFrame(std::uint64_t frame) {
    _replaced.clear();
    // Last used at frame 10, an entry survives frame 130 and goes at 131.
    std::erase_if(_entries, [frame](const auto& entry) { return frame - entry.second.lastUsed > 120; });
}

} // namespace platform
