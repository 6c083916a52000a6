#include "platform/display/DisplayObjectRasterizer.h"

#include "core/QdrNum.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Graphics.h"
#include "platform/display/GraphicsRasterizer.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/text/TextField.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace platform {

namespace {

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
    BitmapDrawParams p;
    p.matrix = m;
    p.colorTransform = &ct;
    p.clipRect = clipRect;
    p.smoothing = smoothing;
    const Graphics* graphics = nullptr;
    switch (obj.content()) {
    case DisplayObject::Content::None:
    case DisplayObject::Content::Direct:
        break;
    case DisplayObject::Content::Bitmap: {
        const auto& bitmap = static_cast<const Bitmap&>(obj);
        if (const qdr::Ref<BitmapData>& data = bitmap.get_bitmapData()) {
            p.smoothing = smoothing || bitmap.get_smoothing();
            data->drawToBitmap(target, p);
        }
        return;
    }
    case DisplayObject::Content::Text:
        static_cast<const TextField&>(obj).drawToBitmap(target, p);
        return;
    case DisplayObject::Content::Sprite:
        graphics = static_cast<const Sprite&>(obj).get_graphics().get();
        break;
    case DisplayObject::Content::Shape:
        graphics = static_cast<const Shape&>(obj).get_graphics().get();
        break;
    }
    if (graphics && !graphics->empty()) {
        GraphicsRasterizer::draw(*graphics, target, p);
    }
    if (const DisplayObjectContainer* container = obj.asContainer()) {
        // By index, re-reading the count: nothing here should change the list, but nothing may break if it
        // does.
        for (std::size_t i = 0; i < container->children().size(); ++i) {
            qdr::Ref<DisplayObject> child = container->children()[i];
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
