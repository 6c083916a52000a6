#include "platform/display/GraphicsRasterizer.h"

#include "core/QdrNum.h"
#include "platform/display/PathRasterizer.h"
#include "platform/display/VectorPath.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

PathRasterizer& rasterizer() {
    static PathRasterizer r;
    return r;
}

std::int32_t argbOf(std::uint32_t rgb, double alpha) {
    const double a = std::clamp(std::isnan(alpha) ? 0.0 : alpha, 0.0, 1.0);
    const auto ab = static_cast<std::uint32_t>(qdr::roundHalfUp(a * 255));
    return static_cast<std::int32_t>((ab << 24) | (rgb & 0xFFFFFF));
}

PathRasterizer::Caps capsOf(const std::string& s) {
    if (s == "none") {
        return PathRasterizer::Caps::NONE;
    }
    if (s == "square") {
        return PathRasterizer::Caps::SQUARE;
    }
    return PathRasterizer::Caps::ROUND;
}

PathRasterizer::Joints jointsOf(const std::string& s) {
    if (s == "bevel") {
        return PathRasterizer::Joints::BEVEL;
    }
    if (s == "miter") {
        return PathRasterizer::Joints::MITER;
    }
    return PathRasterizer::Joints::ROUND;
}

struct State {
    const GraphicsCommand* fill = nullptr; // BeginFill or BeginBitmapFill
    const GraphicsCommand* line = nullptr; // LineStyle with a thickness
    VectorPath fillPath;
    VectorPath strokePath;
    bool hasStroke = false;
};

} // namespace

void GraphicsRasterizer::draw(const Graphics& g, BitmapData& target, const BitmapDrawParams& params,
                              std::size_t begin, std::size_t end) {
    if (target.isDisposed() || target.get_width() <= 0 || target.get_height() <= 0) {
        return;
    }
    const PathRasterizer::Clip clip{0, 0, target.get_width(), target.get_height()};
    const Matrix& m = params.matrix;
    State st;
    auto drawStroke = [&] {
        if (st.hasStroke && st.line) {
            PathRasterizer::Stroke s;
            s.thickness = std::max(0.0, st.line->args[0]);
            s.caps = capsOf(st.line->caps);
            s.joints = jointsOf(st.line->joints);
            s.miterLimit = st.line->miterLimit;
            s.scaleThickness = st.line->scaleMode != "none";
            CoverageMask mask = rasterizer().stroke(st.strokePath, m, s, clip, false);
            target.fillCoverage(mask, argbOf(st.line->color, st.line->alpha), params.colorTransform,
                                params.blendMode, params.clipRect);
        }
        st.hasStroke = false;
    };
    auto flush = [&] {
        if (st.fill && !st.fillPath.empty()) {
            CoverageMask mask =
                rasterizer().fill(st.fillPath, m, PathRasterizer::FillRule::EVEN_ODD, clip, false);
            if (st.fill->op == GraphicsOp::BeginFill) {
                target.fillCoverage(mask, argbOf(st.fill->color, st.fill->alpha), params.colorTransform,
                                    params.blendMode, params.clipRect);
            } else if (st.fill->bitmap && !mask.empty()) {
                // The bitmap through its fill matrix, inside the path's pixel box.
                Matrix bm = st.fill->hasMatrix ? st.fill->matrix : Matrix();
                bm.concat(m);
                Rectangle box(mask.x, mask.y, mask.width, mask.height);
                if (params.clipRect) {
                    box = box.intersection(*params.clipRect);
                }
                if (!box.isEmpty()) {
                    target.draw(*st.fill->bitmap, &bm, params.colorTransform, params.blendMode, &box,
                                st.fill->smooth || params.smoothing);
                }
            }
        }
        st.fillPath.clear();
        drawStroke();
        st.strokePath.clear();
    };
    const std::vector<GraphicsCommand>& cmds = g.get_commands();
    end = std::min(end, cmds.size());
    for (std::size_t i = 0; i < end; ++i) {
        const GraphicsCommand& c = cmds[i];
        const bool drawing = i >= begin;
        const double* a = c.args;
        auto both = [&](auto&& f) {
            if (!drawing) {
                return;
            }
            if (st.fill) {
                f(st.fillPath);
            }
            if (st.line) {
                f(st.strokePath);
                st.hasStroke = true;
            }
        };
        switch (c.op) {
        case GraphicsOp::BeginFill:
        case GraphicsOp::BeginBitmapFill:
            flush();
            st.fill = &c;
            break;
        case GraphicsOp::EndFill:
            flush();
            st.fill = nullptr;
            break;
        case GraphicsOp::LineStyle: {
            // A new line style starts new strokes from the pen; the fill path goes on.
            const VectorPath::Pt pen = st.strokePath.get_current();
            drawStroke();
            st.strokePath.clear();
            st.strokePath.moveTo(pen.x, pen.y);
            st.line = std::isnan(a[0]) ? nullptr : &c;
            break;
        }
        case GraphicsOp::MoveTo:
            st.fillPath.moveTo(a[0], a[1]);
            st.strokePath.moveTo(a[0], a[1]);
            break;
        case GraphicsOp::LineTo:
            both([&](VectorPath& p) { p.lineTo(a[0], a[1]); });
            if (!drawing) {
                st.fillPath.moveTo(a[0], a[1]);
                st.strokePath.moveTo(a[0], a[1]);
            }
            break;
        case GraphicsOp::CurveTo:
            both([&](VectorPath& p) { p.quadTo(a[0], a[1], a[2], a[3]); });
            if (!drawing) {
                st.fillPath.moveTo(a[2], a[3]);
                st.strokePath.moveTo(a[2], a[3]);
            }
            break;
        case GraphicsOp::DrawRect:
            both([&](VectorPath& p) { p.addRect(a[0], a[1], a[2], a[3]); });
            break;
        case GraphicsOp::DrawRoundRect:
            both([&](VectorPath& p) { p.addRoundRect(a[0], a[1], a[2], a[3], a[4], a[5]); });
            break;
        case GraphicsOp::DrawCircle:
            both([&](VectorPath& p) { p.addCircle(a[0], a[1], a[2]); });
            break;
        case GraphicsOp::DrawEllipse:
            both([&](VectorPath& p) { p.addEllipse(a[0], a[1], a[2], a[3]); });
            break;
        case GraphicsOp::DrawTiles:
        case GraphicsOp::DrawTriangles:
            break;
        }
    }
    flush();
}

} // namespace platform
