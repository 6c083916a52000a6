#pragma once

#include "platform/display/Graphics.h"
#include "platform/geom/Matrix.h"

#include <GL/glcorearb.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace platform {

// Vector drawing (paths, shapes, strokes, bitmap-filled shapes) rasterised on the CPU into textures.
// One entry per run of commands of a Graphics, kept while the Graphics' version and the drawing scale
// stay the same; the rasterising is GraphicsRasterizer's, the same replay BitmapData.draw uses.
class VectorCache {
public:
    struct Entry {
        GLuint texture = 0;
        // The raster's area in the Graphics' local coordinates.
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
        // Drawn 1:1 (no resampling needed).
        bool exact = false;
        std::uint64_t version = 0;
        double scale = 1;
        std::uint64_t lastUsed = 0;
    };

    // A premultiplied RGBA raster of commands [begin, end) of `g` (the state commands before `begin`
    // apply), at `scale` pixels per local unit, with its top-left corner at local (originX, originY).
    struct Raster {
        int width = 0;
        int height = 0;
        double originX = 0;
        double originY = 0;
        double scale = 1;
        std::vector<std::uint8_t> rgba;
    };
    static Raster rasterise(const Graphics& g, std::size_t begin, std::size_t end, double scale);

    VectorCache() = default;
    ~VectorCache();
    VectorCache(const VectorCache&) = delete;
    VectorCache& operator=(const VectorCache&) = delete;

    const Entry* get(const Graphics& g, std::size_t begin, std::size_t end, const Matrix& world,
                     std::uint64_t frame);
    // Drops entries that were not drawn for a while.
    void endFrame(std::uint64_t frame);

private:
    std::map<std::pair<const Graphics*, std::size_t>, Entry> _entries;
};

} // namespace platform
