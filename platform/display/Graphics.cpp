/*
 * Records vector drawing calls as a list of commands and works out the box they cover. Nothing is
 * painted here: each call appends a command with its arguments, and consumers read the list later.
 * Tile numbers go into one shared float arena, where a command refers to its part by offset and
 * count. Each recorded change takes a fresh version number, and the bounds are cached under the
 * version they were computed for. A command's data must therefore be complete before the bounds
 * are next asked for.
 */
#include "platform/display/Graphics.h"

#include <algorithm>
#include <limits>
#include <type_traits>

namespace platform {

// Identity objects, shared through Ref: neither copied nor moved.
static_assert(!std::is_copy_constructible_v<Graphics> && !std::is_copy_assignable_v<Graphics> &&
              !std::is_move_constructible_v<Graphics> && !std::is_move_assignable_v<Graphics>);

std::uint64_t Graphics::nextVersion() {
    // Main thread only, like every display object. Starts above 0, which no Graphics ever holds.
    static std::uint64_t last = 0;
    // The counter is shared by all Graphics objects, so two of them never hold the same drawn
    // version, and an equal number means unchanged content.
    return ++last;
}

// The caller fills in the returned command at once, before adding another, since a further append
// may move the stored commands.
GraphicsCommand& Graphics::add(GraphicsOp op) {
    _version = nextVersion();
    GraphicsCommand& c = _commands.emplace_back();
    c.op = op;
    return c;
}

void Graphics::clear() {
    // Clearing is a change too; without a new version, bounds would go on returning the box of the
    // erased drawing.
    _version = nextVersion();
    _commands.clear();
    // Keeps its capacity: a camera canvas is cleared and refilled every frame.
    _tileArena.clear();
}

void Graphics::beginFill(std::uint32_t rgb, double alpha) {
    GraphicsCommand& c = add(GraphicsOp::BeginFill);
    // Drops the top byte, so 0xFF112233 is stored as 0x112233; opacity comes only from alpha.
    c.color = rgb & 0xFFFFFF;
    c.alpha = alpha;
}

void Graphics::beginBitmapFill(const qdr::Ref<BitmapData>& bitmap, const Matrix* matrix, bool repeat,
                               bool smooth) {
    GraphicsCommand& c = add(GraphicsOp::BeginBitmapFill);
    c.bitmap = bitmap;
    // Recorded separately, so that a missing matrix can be told from one that was passed in. The
    // matrix is copied, and the caller's need not outlive the call.
    c.hasMatrix = matrix != nullptr;
    if (matrix) {
        c.matrix = *matrix;
    }
    c.repeat = repeat;
    c.smooth = smooth;
}

void Graphics::endFill() {
    add(GraphicsOp::EndFill);
}

void Graphics::lineStyle(double thickness, std::uint32_t color, double alpha, bool pixelHinting,
                         std::string scaleMode, std::string caps, std::string joints, double miterLimit) {
    GraphicsCommand& c = add(GraphicsOp::LineStyle);
    // Stored unchanged, NaN included; bounds gives NaN no padding.
    c.args[0] = thickness;
    c.color = color & 0xFFFFFF;
    c.alpha = alpha;
    c.pixelHinting = pixelHinting;
    c.scaleMode = std::move(scaleMode);
    c.caps = std::move(caps);
    c.joints = std::move(joints);
    c.miterLimit = miterLimit;
}

void Graphics::moveTo(double x, double y) {
    GraphicsCommand& c = add(GraphicsOp::MoveTo);
    c.args[0] = x;
    c.args[1] = y;
}

void Graphics::lineTo(double x, double y) {
    GraphicsCommand& c = add(GraphicsOp::LineTo);
    c.args[0] = x;
    c.args[1] = y;
}

void Graphics::curveTo(double cx, double cy, double x, double y) {
    GraphicsCommand& c = add(GraphicsOp::CurveTo);
    c.args[0] = cx;
    c.args[1] = cy;
    c.args[2] = x;
    c.args[3] = y;
}

void Graphics::drawRect(double x, double y, double width, double height) {
    GraphicsCommand& c = add(GraphicsOp::DrawRect);
    c.args[0] = x;
    c.args[1] = y;
    c.args[2] = width;
    c.args[3] = height;
}

void Graphics::drawRoundRect(double x, double y, double width, double height, double ellipseWidth,
                             double ellipseHeight) {
    GraphicsCommand& c = add(GraphicsOp::DrawRoundRect);
    c.args[0] = x;
    c.args[1] = y;
    c.args[2] = width;
    c.args[3] = height;
    c.args[4] = ellipseWidth;
    // NaN stands for an omitted height and makes the corners as high as they are wide: (8, NaN) is
    // stored as (8, 8).
    c.args[5] = std::isnan(ellipseHeight) ? ellipseWidth : ellipseHeight;
}

void Graphics::drawCircle(double x, double y, double radius) {
    GraphicsCommand& c = add(GraphicsOp::DrawCircle);
    c.args[0] = x;
    c.args[1] = y;
    c.args[2] = radius;
}

void Graphics::drawEllipse(double x, double y, double width, double height) {
    GraphicsCommand& c = add(GraphicsOp::DrawEllipse);
    c.args[0] = x;
    c.args[1] = y;
    c.args[2] = width;
    c.args[3] = height;
}

void Graphics::addTilesCommand(const qdr::Ref<Tilesheet>& sheet, bool smooth, int flags, std::size_t n) {
    GraphicsCommand& c = add(GraphicsOp::DrawTiles);
    c.sheet = sheet;
    c.smooth = smooth;
    c.flags = flags;
    // Taken before the arena grows, so it must run ahead of the append. With 12 floats stored and
    // n = 8, this command gets offset 12 and the next one 20. An offset stays valid when the arena
    // reallocates, which a pointer would not.
    c.dataOffset = _tileArena.size();
    c.dataCount = n;
}

// Returns n zeroed floats for the caller to fill. The pointer holds only until the arena grows or
// is cleared, and the values must be written before bounds runs, or the box of the zeros is cached
// under this version.
float* Graphics::addTiles(const qdr::Ref<Tilesheet>& sheet, bool smooth, int flags, std::size_t n) {
    addTilesCommand(sheet, smooth, flags, n);
    const std::size_t offset = _tileArena.size();
    _tileArena.resize(offset + n);
    return _tileArena.data() + offset;
}

void Graphics::drawTiles(const qdr::Ref<Tilesheet>& sheet, std::span<const double> data, bool smooth,
                         int flags, int count) {
    // A negative count means the whole span, and one that is too large is cut to the data present.
    // An empty result or a null sheet records nothing and keeps the version.
    const std::size_t n = count >= 0 ? std::min(data.size(), static_cast<std::size_t>(count)) : data.size();
    if (!sheet || n == 0) {
        return;
    }
    float* out = addTiles(sheet, smooth, flags, n);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = static_cast<float>(data[i]);
    }
}

void Graphics::drawTiles(const qdr::Ref<Tilesheet>& sheet, std::span<const float> data, bool smooth,
                         int flags, int count) {
    const std::size_t n = count >= 0 ? std::min(data.size(), static_cast<std::size_t>(count)) : data.size();
    if (!sheet || n == 0) {
        return;
    }
    // Appended as they are: growing the arena first would zero-fill it only to copy over the zeros.
    addTilesCommand(sheet, smooth, flags, n);
    _tileArena.insert(_tileArena.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
}

void Graphics::drawTriangles(std::span<const double> vertices, std::span<const int> indices,
                             std::span<const double> uvtData, TriangleCulling culling,
                             std::span<const std::uint32_t> colors, int blendMode) {
    // A trailing odd coordinate is dropped: 7 numbers make 3 vertices.
    const std::size_t numVertices = vertices.size() / 2;
    // Built apart from the list, so that input without a usable triangle can be dropped with no
    // command added and no version change.
    GraphicsCommand c;
    c.op = GraphicsOp::DrawTriangles;
    c.vertices.assign(vertices.begin(), vertices.begin() + static_cast<std::ptrdiff_t>(numVertices * 2));
    auto valid = [&](int i) { return i >= 0 && static_cast<std::size_t>(i) < numVertices; };
    if (indices.empty()) {
        // Without indices, consecutive vertices form the triangles: 7 vertices give (0, 1, 2) and
        // (3, 4, 5), and the last one is unused.
        for (std::size_t i = 0; i + 2 < numVertices; i += 3) {
            c.indices.insert(c.indices.end(),
                             {static_cast<int>(i), static_cast<int>(i + 1), static_cast<int>(i + 2)});
        }
    } else {
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
            // One bad index drops the whole triangle, not just that corner, so the indices keep to
            // groups of three and bounds can look up vertices unchecked.
            if (valid(indices[i]) && valid(indices[i + 1]) && valid(indices[i + 2])) {
                c.indices.insert(c.indices.end(), {indices[i], indices[i + 1], indices[i + 2]});
            }
        }
    }
    // The stride follows from the amount of data: for 4 vertices, 12 or more values mean 3 per
    // vertex and 8 to 11 mean 2. With fewer than 8, uvtData stays empty.
    c.uvStride = numVertices > 0 && uvtData.size() >= numVertices * 3 ? 3 : 2;
    if (uvtData.size() >= numVertices * static_cast<std::size_t>(c.uvStride)) {
        c.uvtData.assign(uvtData.begin(),
                         uvtData.begin() + static_cast<std::ptrdiff_t>(numVertices * c.uvStride));
    }
    if (!colors.empty()) {
        // A missing colour reads as 0.
        c.colors.assign(numVertices, 0);
        std::copy_n(colors.begin(), std::min(colors.size(), numVertices), c.colors.begin());
    }
    c.culling = culling;
    c.blendMode = blendMode;
    if (c.indices.empty()) {
        return;
    }
    // The assignment replaces the whole new entry, op included, which is why c.op is set above.
    add(GraphicsOp::DrawTriangles) = std::move(c);
}

bool Graphics::bounds(Rectangle& out) const {
    // A repeated query with no drawing in between costs only this comparison.
    if (_boundsVersion == _version) {
        out = _bounds;
        return _hasBounds;
    }
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    // Half the current line width. It carries over from one command to the next, so a LineStyle
    // affects only the shapes recorded after it.
    double pad = 0;
    auto point = [&](double x, double y, double extra) {
        minX = std::min(minX, x - extra);
        minY = std::min(minY, y - extra);
        maxX = std::max(maxX, x + extra);
        maxY = std::max(maxY, y + extra);
    };
    // Two opposite corners are enough without rotation, and a negative width or height works too,
    // because each corner updates both limits.
    auto box = [&](double x, double y, double w, double h) {
        point(x, y, pad);
        point(x + w, y + h, pad);
    };
    for (const GraphicsCommand& c : _commands) {
        const double* a = c.args;
        switch (c.op) {
        case GraphicsOp::LineStyle:
            // Lines thinner than 1 count as 1: thickness 6 pads by 3, and 0 pads by 0.5.
            pad = std::isnan(a[0]) ? 0 : std::max(a[0], 1.0) / 2;
            break;
        case GraphicsOp::MoveTo:
        case GraphicsOp::LineTo:
            point(a[0], a[1], pad);
            break;
        case GraphicsOp::CurveTo:
            // The control point counts as well. A quadratic curve stays inside the triangle of its
            // end points and control point, so the box may be too large but does not cut the
            // curve.
            point(a[0], a[1], pad);
            point(a[2], a[3], pad);
            break;
        case GraphicsOp::DrawRect:
        case GraphicsOp::DrawRoundRect:
        case GraphicsOp::DrawEllipse:
            box(a[0], a[1], a[2], a[3]);
            break;
        case GraphicsOp::DrawCircle:
            box(a[0] - a[2], a[1] - a[2], 2 * a[2], 2 * a[2]);
            break;
        case GraphicsOp::DrawTiles: {
            const std::span<const float> d = tileData(c);
            const std::size_t len = static_cast<std::size_t>(Tilesheet::recordLength(c.flags));
            const qdr::Ref<BitmapData>& bmp = c.sheet->get_bitmapData();
            // An incomplete record at the end is ignored. Each record starts with the x and y
            // offsets, and the flags decide what follows.
            for (std::size_t i = 0; i + len <= d.size(); i += len) {
                double w = bmp ? bmp->get_width() : 0;
                double h = bmp ? bmp->get_height() : 0;
                std::size_t k = i + 2;
                // With TILE_RECT four values follow, the last two being the size. Otherwise a
                // single value is skipped and the whole bitmap's size is used, so the box can be
                // larger than the tile.
                if (c.flags & Tilesheet::TILE_RECT) {
                    w = d[k + 2];
                    h = d[k + 3];
                    k += 4;
                } else {
                    k += 1;
                }
                double ma = 1, mb = 0, mc = 0, md = 1;
                if (c.flags & Tilesheet::TILE_TRANS_2x2) {
                    ma = d[k];
                    mb = d[k + 1];
                    mc = d[k + 2];
                    md = d[k + 3];
                }
                const double us[2] = {0, w};
                const double vs[2] = {0, h};
                for (double u : us) {
                    for (double v : vs) {
                        // Tiles ignore the line width. With a 2x2 part of (0, 1, -1, 0), a 10 by
                        // 20 tile at (5, 5) covers x from -15 to 5 and y from 5 to 15.
                        point(ma * u + mc * v + d[i], mb * u + md * v + d[i + 1], 0);
                    }
                }
            }
            break;
        }
        case GraphicsOp::DrawTriangles:
            for (int idx : c.indices) {
                // Vertices are stored as x, y pairs, so index 3 starts at element 6.
                const auto v = static_cast<std::size_t>(idx) * 2;
                point(c.vertices[v], c.vertices[v + 1], 0);
            }
            break;
        default:
            break;
        }
    }
    _boundsVersion = _version;
    // If no point was added, the limits are still inside out and this is false. A single point
    // counts as bounds of zero size.
    _hasBounds = minX <= maxX && minY <= maxY;
    _bounds = _hasBounds ? Rectangle(minX, minY, maxX - minX, maxY - minY) : Rectangle();
    out = _bounds;
    return _hasBounds;
}

} // namespace platform
