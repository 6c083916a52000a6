#pragma once

#include "core/Ref.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Tilesheet.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Rectangle.h"

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

enum class TriangleCulling { NONE, POSITIVE, NEGATIVE };

enum class GraphicsOp {
    BeginFill,
    BeginBitmapFill,
    EndFill,
    LineStyle,
    MoveTo,
    LineTo,
    CurveTo,
    DrawRect,
    DrawRoundRect,
    DrawCircle,
    DrawEllipse,
    DrawTiles,
    DrawTriangles,
};

/// One recorded drawing call. `args` holds the numeric arguments in call order (x, y, width, height, ...);
/// the other fields are set by the calls that take them.
struct GraphicsCommand {
    GraphicsOp op = GraphicsOp::EndFill;
    double args[6] = {0, 0, 0, 0, 0, 0};
    std::uint32_t color = 0; // 24-bit RGB of fills and lines
    double alpha = 1;
    // beginBitmapFill
    qdr::Ref<BitmapData> bitmap;
    bool hasMatrix = false;
    Matrix matrix;
    bool repeat = true;
    bool smooth = false;
    // lineStyle: thickness in args[0] (NaN: no line)
    bool pixelHinting = false;
    std::string scaleMode;
    std::string caps;
    std::string joints;
    double miterLimit = 3;
    // drawTiles: the floats live in the owner's tile arena
    qdr::Ref<Tilesheet> sheet;
    int flags = 0;
    std::size_t dataOffset = 0;
    std::size_t dataCount = 0;
    // drawTriangles (indices already checked against the vertex count)
    std::vector<double> vertices;
    std::vector<int> indices;
    std::vector<double> uvtData;
    int uvStride = 2;
    std::vector<std::uint32_t> colors;
    TriangleCulling culling = TriangleCulling::NONE;
    int blendMode = 0;
};

/// The retained drawing of a Sprite or Shape: every call appends a command, in call order, until `clear`.
/// The renderer replays the list; tests read it. `get_version` changes with every edit and is unique in the
/// process, so caches keyed on a Graphics' address and version (rasterised paths, bounds) know when to
/// rebuild, even for a new Graphics made where a freed one lived.
class Graphics : public QdrRefCounted {
public:
    Graphics() = default;
    // One command list per owner: caches keyed on the address would take a copy for the original.
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    void clear();
    void beginFill(std::uint32_t rgb, double alpha = 1);
    void beginBitmapFill(const qdr::Ref<BitmapData>& bitmap, const Matrix* matrix = nullptr,
                         bool repeat = true, bool smooth = false);
    void endFill();
    // A thickness of NaN (the default) turns lines off.
    void lineStyle(double thickness = NAN, std::uint32_t color = 0, double alpha = 1,
                   bool pixelHinting = false, std::string scaleMode = "normal", std::string caps = "",
                   std::string joints = "", double miterLimit = 3);
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    // Quadratic curve through control point (cx, cy) to (x, y).
    void curveTo(double cx, double cy, double x, double y);
    void drawRect(double x, double y, double width, double height);
    void drawRoundRect(double x, double y, double width, double height, double ellipseWidth,
                       double ellipseHeight = NAN);
    void drawCircle(double x, double y, double radius);
    // Ellipse inside the box (x, y, width, height).
    void drawEllipse(double x, double y, double width, double height);
    // Draws the first `count` floats of `data` as tile records of `sheet` (count < 0: all of it). The
    // floats are copied (as 32-bit floats, what the GPU takes): the caller may reuse its array at once.
    void drawTiles(const qdr::Ref<Tilesheet>& sheet, std::span<const double> data, bool smooth = false,
                   int flags = 0, int count = -1);
    void drawTiles(const qdr::Ref<Tilesheet>& sheet, std::span<const float> data, bool smooth = false,
                   int flags = 0, int count = -1);
    // Textured (with the current bitmap fill) or solid-filled triangles. `uvtData` holds u, v (or u, v, t)
    // per vertex in 0..1; `colors` an ARGB multiplier per vertex. Triangles naming a vertex that does not
    // exist are dropped; without indices the vertices are taken three by three.
    void drawTriangles(std::span<const double> vertices, std::span<const int> indices = {},
                       std::span<const double> uvtData = {}, TriangleCulling culling = TriangleCulling::NONE,
                       std::span<const std::uint32_t> colors = {}, int blendMode = 0);

    const std::vector<GraphicsCommand>& get_commands() const { return _commands; }
    // The floats of one drawTiles command.
    std::span<const float> tileData(const GraphicsCommand& c) const {
        return std::span<const float>(_tileArena).subspan(c.dataOffset, c.dataCount);
    }
    std::uint64_t get_version() const { return _version; }
    bool empty() const { return _commands.empty(); }

    // Bounds of everything drawn, in local coordinates (lines add half their thickness); false when
    // nothing is drawn.
    bool bounds(Rectangle& out) const;

private:
    GraphicsCommand& add(GraphicsOp op);
    // A drawTiles command of the `n` floats about to be appended to the arena.
    void addTilesCommand(const qdr::Ref<Tilesheet>& sheet, bool smooth, int flags, std::size_t n);
    // A drawTiles command of `n` floats; returns where they go in the arena.
    float* addTiles(const qdr::Ref<Tilesheet>& sheet, bool smooth, int flags, std::size_t n);
    static std::uint64_t nextVersion();

    std::vector<GraphicsCommand> _commands;
    std::vector<float> _tileArena;
    std::uint64_t _version = nextVersion();
    mutable std::uint64_t _boundsVersion = 0;
    mutable bool _hasBounds = false;
    mutable Rectangle _bounds;
};

} // namespace platform
