/*
 * Replays drawing commands in order, gathering their geometry into two parallel paths, one to fill
 * and one to stroke, and paints only when a fill begins or ends or the run is over. Each path
 * becomes a coverage mask through one shared rasterizer, and the target bitmap blends a colour or
 * a bitmap through that mask. The current fill and line style are kept as pointers into the
 * Graphics' command list, so that list must not change during a draw.
 */
#include "platform/display/GraphicsRasterizer.h"

#include "core/QdrNum.h"
#include "platform/display/PathRasterizer.h"
#include "platform/display/VectorPath.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace platform {

namespace {

PathRasterizer& rasterizer() {
    static PathRasterizer r;
    return r;
}

// NaN is replaced before the clamp, which would let it through to an integer cast with no defined
// result. The mask drops stray bits above the colour: 0x123456 at alpha 0.2 gives an alpha byte of
// 51, so 0x33123456.
std::int32_t argbOf(std::uint32_t rgb, double alpha) {
    const double a = std::clamp(std::isnan(alpha) ? 0.0 : alpha, 0.0, 1.0);
    const auto ab = static_cast<std::uint32_t>(qdr::roundHalfUp(a * 255));
    return static_cast<std::int32_t>((ab << 24) | (rgb & 0xFFFFFF));
}

PathRasterizer::Stroke strokeOf(const GraphicsCommand& c) {
    PathRasterizer::Stroke s;
    // A NaN thickness never gets here, because such a style leaves _line null and no stroke is
    // stored.
    s.thickness = std::clamp(c.args[0], 0.0, 255.0);
    s.caps = c.caps == "none"     ? PathRasterizer::Caps::NONE
             : c.caps == "square" ? PathRasterizer::Caps::SQUARE
                                  : PathRasterizer::Caps::ROUND;
    s.joints = c.joints == "miter"   ? PathRasterizer::Joints::MITER
               : c.joints == "bevel" ? PathRasterizer::Joints::BEVEL
                                     : PathRasterizer::Joints::ROUND;
    s.miterLimit = c.miterLimit;
    s.scaleThickness = c.scaleMode != "none";
    return s;
}

// The replay of one command list into a bitmap. Commands before `begin` only set the state (fill, line
// style, pen); from `begin` on they draw.
class Replay {
public:
    Replay(BitmapData& target, const BitmapDrawParams& params)
        : _target(target), _p(params), _clip{0, 0, target.get_width(), target.get_height()} {}

    void run(const Graphics& g, std::size_t begin, std::size_t end) {
        const std::vector<GraphicsCommand>& cmds = g.get_commands();
        end = std::min(end, cmds.size());
        // Counts from 0 even when begin is later, so that the state is built up: with begin 3 and
        // end 5, commands 0 to 2 only set it, and 3 and 4 draw. If begin is not below end,
        // _drawing stays false and nothing is painted.
        for (std::size_t i = 0; i < end; ++i) {
            if (i == begin) {
                // Nothing before the run draws: start its paths afresh from the pen.
                _strokes.clear();
                restartPaths();
                _drawing = true;
            }
            step(cmds[i]);
        }
        flush();
    }

private:
    void step(const GraphicsCommand& c) {
        const double* a = c.args;
        switch (c.op) {
        case GraphicsOp::BeginFill:
        case GraphicsOp::BeginBitmapFill:
            // The geometry so far belongs to the old fill, so it is painted before _fill changes.
            flush();
            _fill = &c;
            break;
        case GraphicsOp::EndFill:
            flush();
            _fill = nullptr;
            break;
        case GraphicsOp::LineStyle: {
            // A new style starts new strokes at the pen; the fill path goes on.
            endStroke();
            // The stroke just ended has already been stored with the old style, which is why _line
            // changes only now.
            _line = std::isnan(a[0]) ? nullptr : &c;
            // The pen is read from the fill path because endStroke has replaced the stroke path
            // with an empty one.
            const VectorPath::Pt at = _fillPath.get_current();
            _strokePath.moveTo(at.x, at.y);
            break;
        }
        case GraphicsOp::MoveTo:
            each([&](VectorPath& p) { p.moveTo(a[0], a[1]); });
            break;
        case GraphicsOp::LineTo:
            each([&](VectorPath& p) { p.lineTo(a[0], a[1]); });
            break;
        case GraphicsOp::CurveTo:
            each([&](VectorPath& p) { p.quadTo(a[0], a[1], a[2], a[3]); });
            break;
        case GraphicsOp::DrawRect:
            each([&](VectorPath& p) { p.addRect(a[0], a[1], a[2], a[3]); });
            break;
        case GraphicsOp::DrawRoundRect:
            each([&](VectorPath& p) { p.addRoundRect(a[0], a[1], a[2], a[3], a[4], a[5]); });
            break;
        case GraphicsOp::DrawCircle:
            each([&](VectorPath& p) { p.addCircle(a[0], a[1], a[2]); });
            break;
        case GraphicsOp::DrawEllipse:
            each([&](VectorPath& p) { p.addEllipse(a[0], a[1], a[2], a[3]); });
            break;
        case GraphicsOp::DrawTiles:
        case GraphicsOp::DrawTriangles:
            break; // the GPU's
        }
    }

    // Both paths get the geometry even when no fill or line is set, which keeps their pens
    // together and lets the fill path stand for the pen.
    template <class F> void each(F f) {
        f(_fillPath);
        f(_strokePath);
    }

    // Without a line style the path is dropped, so geometry drawn before a lineStyle call is not
    // stroked by it.
    void endStroke() {
        if (_drawing && _line && !_strokePath.empty()) {
            _strokes.emplace_back(std::move(_strokePath), _line);
        }
        _strokePath = VectorPath();
    }

    void restartPaths() {
        const VectorPath::Pt at = _fillPath.get_current();
        _fillPath = VectorPath();
        _fillPath.moveTo(at.x, at.y);
        _strokePath = VectorPath();
        _strokePath.moveTo(at.x, at.y);
    }

    // Draws the fill, then the strokes drawn with it, over it.
    void flush() {
        endStroke();
        if (_drawing && _fill && !_fillPath.empty()) {
            CoverageMask mask =
                rasterizer().fill(_fillPath, _p.matrix, PathRasterizer::FillRule::EVEN_ODD, _clip, true);
            if (_fill->op == GraphicsOp::BeginBitmapFill) {
                if (_fill->bitmap) {
                    // Bitmap pixels go through the fill's own matrix first, then through the
                    // draw's.
                    Matrix toTarget = _fill->hasMatrix ? _fill->matrix : Matrix();
                    toTarget.concat(_p.matrix);
                    _target.fillCoverageWithBitmap(mask, *_fill->bitmap, toTarget, _fill->repeat,
                                                   _fill->smooth || _p.smoothing, _p.colorTransform,
                                                   _p.blendMode, _p.clipRect);
                }
            } else {
                _target.fillCoverage(mask, argbOf(_fill->color, _fill->alpha), _p.colorTransform,
                                     _p.blendMode, _p.clipRect);
            }
        }
        for (const auto& [path, style] : _strokes) {
            CoverageMask mask = rasterizer().stroke(path, _p.matrix, strokeOf(*style), _clip, true);
            _target.fillCoverage(mask, argbOf(style->color, style->alpha), _p.colorTransform, _p.blendMode,
                                 _p.clipRect);
        }
        // Without this the next flush would paint the same strokes again.
        _strokes.clear();
        restartPaths();
    }

    BitmapData& _target;
    const BitmapDrawParams& _p;
    PathRasterizer::Clip _clip;
    bool _drawing = false;
    const GraphicsCommand* _fill = nullptr;
    const GraphicsCommand* _line = nullptr;
    VectorPath _fillPath;
    VectorPath _strokePath;
    std::vector<std::pair<VectorPath, const GraphicsCommand*>> _strokes;
};

} // namespace

void GraphicsRasterizer::draw(const Graphics& g, BitmapData& target, const BitmapDrawParams& params,
                              std::size_t begin, std::size_t end) {
    if (target.isDisposed() || target.get_width() <= 0 || target.get_height() <= 0) {
        return;
    }
    Replay(target, params).run(g, begin, end);
}

} // namespace platform
