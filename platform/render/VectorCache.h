#pragma once

#include "core/Ref.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/geom/Matrix.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace platform {

// Vector drawing (paths, shapes, strokes, bitmap-filled shapes) rasterised on the CPU into bitmaps, which
// the walk draws as it draws any bitmap: their textures are staged in the draw list and uploaded by the
// backend. One entry per run of commands of a Graphics, kept while the Graphics' version and the drawing
// scale stay the same; the rasterising is GraphicsRasterizer's, the same replay BitmapData.draw uses.
class VectorCache {
public:
    struct Entry {
        // Straight ARGB, as any bitmap; a new one at each rasterising, so that a draw list built before
        // keeps the raster it staged.
        qdr::Ref<BitmapData> raster;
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

    // A raster of commands [begin, end) of `g` (the state commands before `begin` apply), at `scale`
    // pixels per local unit, with its top-left corner at local (originX, originY); no bitmap when `g` has
    // no bounds.
    struct Raster {
        double originX = 0;
        double originY = 0;
        double scale = 1;
        qdr::Ref<BitmapData> bitmap;
    };
    static Raster rasterise(const Graphics& g, std::size_t begin, std::size_t end, double scale);

    // The raster of commands [begin, end) of `g` drawn through `world` at frame `frame`, made now when the
    // one kept no longer answers; null when the run draws nothing.
    const Entry* get(const Graphics& g, std::size_t begin, std::size_t end, const Matrix& world,
                     std::uint64_t frame);
    // Called before a frame's walk: drops entries that were not drawn for a while, and the rasters replaced
    // during the frame before (a draw list built then may have staged them until its replay).
    void startFrame(std::uint64_t frame);

private:
    std::map<std::pair<const Graphics*, std::size_t>, Entry> _entries;
    std::vector<qdr::Ref<BitmapData>> _replaced;
};

} // namespace platform
