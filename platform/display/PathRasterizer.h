#pragma once

#include "platform/display/CoverageMask.h"
#include "platform/display/VectorPath.h"
#include "platform/geom/Matrix.h"

#include <memory>

struct FT_LibraryRec_;

namespace platform {

// Fills and strokes VectorPaths into coverage masks through FreeType's outline rasteriser and stroker.
// One instance per user (it owns a FreeType library handle); not thread-safe.
class PathRasterizer {
public:
    enum class FillRule { NON_ZERO, EVEN_ODD };
    enum class Caps { NONE, ROUND, SQUARE };
    enum class Joints { ROUND, BEVEL, MITER };
    struct Stroke {
        double thickness = 1; // 0 draws a one-pixel hairline
        Caps caps = Caps::ROUND;
        Joints joints = Joints::ROUND;
        double miterLimit = 3;
        bool scaleThickness =
            true; // thickness scales with the matrix (by the square root of its area factor)
    };
    // The pixel area rasterised; masks never reach outside it.
    struct Clip {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    PathRasterizer();
    ~PathRasterizer();
    PathRasterizer(const PathRasterizer&) = delete;
    PathRasterizer& operator=(const PathRasterizer&) = delete;

    // Every subpath is filled as though closed. Without antialiasing a pixel is in when at least half of it
    // is covered. The mask is the path's bounding box within `clip` (empty when nothing shows or the path
    // holds a non-finite coordinate).
    CoverageMask fill(const VectorPath& path, const Matrix& matrix, FillRule rule, const Clip& clip,
                      bool antialias = true);
    // Open subpaths get caps, closed ones join their ends.
    CoverageMask stroke(const VectorPath& path, const Matrix& matrix, const Stroke& style, const Clip& clip,
                        bool antialias = true);

private:
    struct LibraryDeleter {
        void operator()(FT_LibraryRec_* lib) const;
    };
    std::unique_ptr<FT_LibraryRec_, LibraryDeleter> _library;
};

} // namespace platform
