#include "engine/graphics/tile/QdrDrawTilesItem.h"

#include "core/QdrClass.h"
#include "engine/QdrCamera.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/frames/QdrFrame.h"
#include "engine/graphics/tile/QdrTilesheet.h"
#include "engine/math/QdrMatrix.h"
#include "engine/system/QdrEngineState.h"
#include "platform/display/Graphics.h"
#include "platform/display/Tilesheet.h"

#include <algorithm>
#include <span>

QdrDrawTilesItem::QdrDrawTilesItem() {
    type = QdrDrawItemType::TILES;
}

const QdrClass* QdrDrawTilesItem::get_qdrClass() const {
    return QdrClass::of<QdrDrawTilesItem>();
}

void QdrDrawTilesItem::reset() {
    QdrDrawBaseItem::reset();
    nextTyped = nullptr;
    position = 0;
    shader = nullptr;
}

void QdrDrawTilesItem::dispose() {
    QdrDrawBaseItem::dispose();
    nextTyped = nullptr;
    drawData.clear();
    drawData.shrink_to_fit();
    position = 0;
    shader = nullptr;
}

float* QdrDrawTilesItem::grow(std::int32_t count) {
    const std::size_t end = static_cast<std::size_t>(position) + static_cast<std::size_t>(count);
    if (drawData.size() < end) {
        // Doubling keeps the steady state free of allocations after the first frames.
        drawData.resize(std::max(end, drawData.size() * 2));
    }
    float* out = drawData.data() + position;
    position += count;
    return out;
}

void QdrDrawTilesItem::setNext(double value) {
    *grow(1) = static_cast<float>(value);
}

void QdrDrawTilesItem::addQuad(QdrFrame& frame, const QdrMatrix& matrix,
                               const platform::ColorTransform* transform) {
    const bool rgb = colored && transform;
    float* out = grow(rgb ? RECORD_COLORED : RECORD);
    const QdrRect& rect = *frame.frame;
    auto f = [](double v) { return static_cast<float>(v); };
    out[0] = f(matrix.tx);
    out[1] = f(matrix.ty);
    out[2] = f(rect.x);
    out[3] = f(rect.y);
    out[4] = f(rect.width);
    out[5] = f(rect.height);
    out[6] = f(matrix.a);
    out[7] = f(matrix.b);
    out[8] = f(matrix.c);
    out[9] = f(matrix.d);
    if (rgb) {
        out[10] = f(transform->redMultiplier);
        out[11] = f(transform->greenMultiplier);
        out[12] = f(transform->blueMultiplier);
        out[13] = f(transform->alphaMultiplier);
    } else {
        out[10] = transform ? f(transform->alphaMultiplier) : 1.0f;
    }
}

void QdrDrawTilesItem::render(QdrCamera& camera) {
    if (!QdrEngineState::renderTile || position <= 0 || !graphics || !camera.canvas) {
        return;
    }
    int flags = platform::Tilesheet::TILE_TRANS_2x2 | platform::Tilesheet::TILE_RECT |
                platform::Tilesheet::TILE_ALPHA;
    if (colored) {
        flags |= platform::Tilesheet::TILE_RGB;
    }
    flags |= blending;
    const bool smooth = camera.antialiasing || antialiasing;
    camera.canvas->get_graphics()->drawTiles(
        graphics->get_tilesheet(),
        std::span<const float>(drawData.data(), static_cast<std::size_t>(position)), smooth, flags, position);
    ++QdrTilesheet::_DRAWCALLS;
}
