#pragma once

#include <cstdint>
#include <vector>

namespace platform {

/// An 8-bit coverage image placed on a pixel grid: the output of the path rasteriser, composited into a
/// bitmap with a colour by BitmapData.fillCoverage. Row-major, `width` bytes per row.
struct CoverageMask {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;

    bool empty() const { return width <= 0 || height <= 0; }
    std::uint8_t at(int px, int py) const {
        if (px < x || py < y || px >= x + width || py >= y + height) {
            return 0;
        }
        return coverage[static_cast<std::size_t>(py - y) * static_cast<std::size_t>(width) +
                        static_cast<std::size_t>(px - x)];
    }
};

} // namespace platform
