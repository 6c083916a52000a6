#include "platform/display/DisplayObjectRasterizer.h"

#include "core/QdrNum.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Graphics.h"
#include "platform/display/PathRasterizer.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace platform {

namespace {

PathRasterizer& rasterizer() {
    static PathRasterizer r;
    return r;
}

std::int32_t colourWithAlpha(std::uint32_t rgb, double alpha) {
    const double a = std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 1.0);
    const auto a8 = static_cast<std::uint32_t>(qdr::roundHalfUp(a * 255));
    return static_cast<std::int32_t>((a8 << 24) | (rgb & 0x00FFFFFFu));
}

PathRasterizer::Stroke strokeOf(const GraphicsCommand& c) {
    PathRasterizer::Stroke s;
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

// Replays one Graphics command list: fills below the strokes drawn with them, in command order.
class GraphicsReplay {
public:
    GraphicsReplay(BitmapData& target, const Matrix& m, const ColorTransform& ct, const Rectangle* clipRect,
                   bool smoothing)
        : _target(target), _m(m), _ct(ct), _clipRect(clipRect), _smoothing(smoothing) {
        _clip = PathRasterizer::Clip{0, 0, target.get_width(), target.get_height()};
    }

    void run(const Graphics& g) {
        for (const GraphicsCommand& c : g.get_commands()) {
            const double* a = c.args;
            switch (c.op) {
            case GraphicsOp::BeginFill:
            case GraphicsOp::BeginBitmapFill:
                flush();
                _fill = &c;
                break;
            case GraphicsOp::EndFill:
                flush();
                _fill = nullptr;
                break;
            case GraphicsOp::LineStyle:
                endStroke();
                _line = std::isnan(a[0]) ? nullptr : &c;
                if (_line) {
                    const VectorPath::Pt at = _fillPath.get_current();
                    _strokePath.moveTo(at.x, at.y);
                }
                break;
            case GraphicsOp::MoveTo:
                _fillPath.moveTo(a[0], a[1]);
                _strokePath.moveTo(a[0], a[1]);
                break;
            case GraphicsOp::LineTo:
                _fillPath.lineTo(a[0], a[1]);
                _strokePath.lineTo(a[0], a[1]);
                break;
            case GraphicsOp::CurveTo:
                _fillPath.quadTo(a[0], a[1], a[2], a[3]);
                _strokePath.quadTo(a[0], a[1], a[2], a[3]);
                break;
            case GraphicsOp::DrawRect:
                shape([&](VectorPath& p) { p.addRect(a[0], a[1], a[2], a[3]); });
                break;
            case GraphicsOp::DrawRoundRect:
                shape([&](VectorPath& p) { p.addRoundRect(a[0], a[1], a[2], a[3], a[4], a[5]); });
                break;
            case GraphicsOp::DrawCircle:
                shape([&](VectorPath& p) { p.addCircle(a[0], a[1], a[2]); });
                break;
            case GraphicsOp::DrawEllipse:
                shape([&](VectorPath& p) { p.addEllipse(a[0], a[1], a[2], a[3]); });
                break;
            case GraphicsOp::DrawTiles:
            case GraphicsOp::DrawTriangles:
                break; // GPU-only drawing
            }
        }
        flush();
    }

private:
    template <class F> void shape(F add) {
        add(_fillPath);
        if (_line) {
            add(_strokePath);
        }
    }

    void endStroke() {
        if (_line && !_strokePath.empty()) {
            _strokes.push_back({std::move(_strokePath), _line});
        }
        _strokePath = VectorPath();
    }

    void flush() {
        endStroke();
        if (_fill && !_fillPath.empty()) {
            CoverageMask mask =
                rasterizer().fill(_fillPath, _m, PathRasterizer::FillRule::EVEN_ODD, _clip, true);
            if (_fill->op == GraphicsOp::BeginBitmapFill && _fill->bitmap) {
                Matrix toTarget = _fill->hasMatrix ? _fill->matrix : Matrix();
                toTarget.concat(_m);
                _target.fillCoverageWithBitmap(mask, *_fill->bitmap, toTarget, _fill->repeat,
                                               _fill->smooth || _smoothing, &_ct, BlendMode::NORMAL,
                                               _clipRect);
            } else {
                _target.fillCoverage(mask, colourWithAlpha(_fill->color, _fill->alpha), &_ct,
                                     BlendMode::NORMAL, _clipRect);
            }
        }
        for (const auto& [path, style] : _strokes) {
            CoverageMask mask = rasterizer().stroke(path, _m, strokeOf(*style), _clip, true);
            _target.fillCoverage(mask, colourWithAlpha(style->color, style->alpha), &_ct, BlendMode::NORMAL,
                                 _clipRect);
        }
        _strokes.clear();
        const VectorPath::Pt at = _fillPath.get_current();
        _fillPath = VectorPath();
        _fillPath.moveTo(at.x, at.y);
        if (_line) {
            _strokePath.moveTo(at.x, at.y);
        }
    }

    BitmapData& _target;
    const Matrix& _m;
    const ColorTransform& _ct;
    const Rectangle* _clipRect;
    bool _smoothing;
    PathRasterizer::Clip _clip;
    const GraphicsCommand* _fill = nullptr;
    const GraphicsCommand* _line = nullptr;
    VectorPath _fillPath;
    VectorPath _strokePath;
    std::vector<std::pair<VectorPath, const GraphicsCommand*>> _strokes;
};

void drawContent(BitmapData& target, const DisplayObject& obj, const Matrix& m, const ColorTransform& ct,
                 const Rectangle* clipRect, bool smoothing);

// One object with the full transform `m` (local to target pixels) and colour transform `ct`.
void drawNode(BitmapData& target, const DisplayObject& obj, const Matrix& m, const ColorTransform& ct,
              const Rectangle* clipRect, bool smoothing) {
    if (!obj.hasScrollRect()) {
        drawContent(target, obj, m, ct, clipRect, smoothing);
        return;
    }
    // A scroll rectangle clips in the object's own space, whatever the transform: draw the visible part
    // into a layer of its size, then draw the layer through the transform.
    const Rectangle& sr = obj.scrollRectValue();
    const int w = std::clamp(qdr::toInt32(std::ceil(std::max(sr.width, 0.0))), 0, BitmapData::kMaxSide);
    const int h = std::clamp(qdr::toInt32(std::ceil(std::max(sr.height, 0.0))), 0, BitmapData::kMaxSide);
    if (w == 0 || h == 0 || std::int64_t{w} * h > BitmapData::kMaxPixels) {
        return;
    }
    auto layer = qdr::make<BitmapData>(w, h, true, 0);
    Matrix inner(1, 0, 0, 1, -sr.x, -sr.y);
    drawContent(*layer, obj, inner, ColorTransform(), nullptr, smoothing);
    BitmapDrawParams p;
    p.matrix = m;
    p.colorTransform = &ct;
    p.clipRect = clipRect;
    p.smoothing = smoothing;
    layer->drawToBitmap(target, p);
}

void drawContent(BitmapData& target, const DisplayObject& obj, const Matrix& m, const ColorTransform& ct,
                 const Rectangle* clipRect, bool smoothing) {
    if (const auto* self = dynamic_cast<const BitmapDrawable*>(&obj)) {
        BitmapDrawParams p;
        p.matrix = m;
        p.colorTransform = &ct;
        p.clipRect = clipRect;
        p.smoothing = smoothing;
        self->drawToBitmap(target, p);
        return;
    }
    if (const auto* bitmap = dynamic_cast<const Bitmap*>(&obj)) {
        if (bitmap->get_bitmapData()) {
            BitmapDrawParams p;
            p.matrix = m;
            p.colorTransform = &ct;
            p.clipRect = clipRect;
            p.smoothing = smoothing || bitmap->get_smoothing();
            bitmap->get_bitmapData()->drawToBitmap(target, p);
        }
        return;
    }
    const Graphics* graphics = nullptr;
    if (const auto* sprite = dynamic_cast<const Sprite*>(&obj)) {
        graphics = sprite->get_graphics().get();
    } else if (const auto* shape = dynamic_cast<const Shape*>(&obj)) {
        graphics = shape->get_graphics().get();
    }
    if (graphics && !graphics->empty()) {
        GraphicsReplay(target, m, ct, clipRect, smoothing).run(*graphics);
    }
    if (const DisplayObjectContainer* container = obj.asContainer()) {
        // By index, re-reading the count: nothing here should change the list, but nothing may break if it
        // does.
        for (std::size_t i = 0; i < container->children().size(); ++i) {
            Ref<DisplayObject> child = container->children()[i];
            if (!child || !child->get_visible()) {
                continue;
            }
            Matrix cm = child->get_localMatrix();
            cm.concat(m);
            ColorTransform cct = child->colorTransform();
            cct.alphaMultiplier *= child->get_alpha();
            cct.concat(ct);
            drawNode(target, *child, cm, cct, clipRect, smoothing);
        }
    }
}

} // namespace

void DisplayObjectRasterizer::draw(BitmapData& target, const DisplayObject& source,
                                   const BitmapDrawParams& params) {
    if (target.isDisposed() || target.get_width() == 0 || target.get_height() == 0) {
        return;
    }
    const bool layered = params.blendMode != BlendMode::NORMAL ||
                         (params.colorTransform && !params.colorTransform->isIdentity());
    if (!layered) {
        drawNode(target, source, params.matrix, ColorTransform(), params.clipRect, params.smoothing);
        return;
    }
    // Blend modes and the draw's colour transform apply to the source as a whole, so it is drawn into a
    // layer first and the layer is composited once.
    auto layer = qdr::make<BitmapData>(target.get_width(), target.get_height(), true, 0);
    drawNode(*layer, source, params.matrix, ColorTransform(), params.clipRect, params.smoothing);
    BitmapDrawParams p;
    p.colorTransform = params.colorTransform;
    p.blendMode = params.blendMode;
    layer->drawToBitmap(target, p);
}

} // namespace platform
