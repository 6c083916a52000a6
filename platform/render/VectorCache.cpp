#include "platform/render/VectorCache.h"

#include "core/QdrNum.h"

#include "platform/display/BitmapData.h"
#include "platform/display/GraphicsRasterizer.h"
#include "platform/render/GLApi.h"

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
    out.originX = std::floor(bounds.x * scale) / scale;
    out.originY = std::floor(bounds.y * scale) / scale;
    out.width =
        qdr::clampedInt(std::ceil((bounds.x + bounds.width) * scale - out.originX * scale) + 1, 1, kMaxSide);
    out.height =
        qdr::clampedInt(std::ceil((bounds.y + bounds.height) * scale - out.originY * scale) + 1, 1, kMaxSide);
    auto canvas = qdr::make<BitmapData>(out.width, out.height, true, 0);
    BitmapDrawParams params;
    params.matrix = Matrix(scale, 0, 0, scale, -out.originX * scale, -out.originY * scale);
    GraphicsRasterizer::draw(g, *canvas, params, begin, end);
    out.rgba = canvas->premultipliedRGBA();
    return out;
}

VectorCache::~VectorCache() {
    GLApi& gl = GLApi::get();
    for (auto& [key, e] : _entries) {
        gl.DeleteTextures(1, &e.texture);
    }
}

const VectorCache::Entry* VectorCache::get(const Graphics& g, std::size_t begin, std::size_t end,
                                           const Matrix& world, std::uint64_t frame) {
    const double scale =
        std::clamp(std::max(std::hypot(world.a, world.b), std::hypot(world.c, world.d)), 1.0 / 16, 8.0);
    Entry& e = _entries[{&g, begin}];
    e.lastUsed = frame;
    if (e.texture && e.version == g.get_version() && std::abs(e.scale - scale) <= e.scale * 0.01) {
        return &e;
    }
    Raster r = rasterise(g, begin, end, scale);
    GLApi& gl = GLApi::get();
    if (r.rgba.empty()) {
        return nullptr;
    }
    if (!e.texture) {
        gl.GenTextures(1, &e.texture);
    }
    gl.BindTexture(GL_TEXTURE_2D, e.texture);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, r.width, r.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, r.rgba.data());
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    e.version = g.get_version();
    e.scale = scale;
    e.x = r.originX;
    e.y = r.originY;
    e.width = r.width / scale;
    e.height = r.height / scale;
    e.exact = scale == 1 && world.b == 0 && world.c == 0 && world.a == 1 && world.d == 1 &&
              world.tx + r.originX == std::floor(world.tx + r.originX) &&
              world.ty + r.originY == std::floor(world.ty + r.originY);
    return &e;
}

void VectorCache::endFrame(std::uint64_t frame) {
    GLApi& gl = GLApi::get();
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (frame - it->second.lastUsed > 120) {
            gl.DeleteTextures(1, &it->second.texture);
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace platform
