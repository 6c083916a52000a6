/*
 * Collects quads as float records and sends them to the camera's canvas in one call. Quads are
 * appended through position, render draws what has been counted so far, and reset rewinds the item
 * but keeps its buffer for the next batch.
 */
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

// Gives the buffer's memory back, which reset does not.
void QdrDrawTilesItem::dispose() {
    QdrDrawBaseItem::dispose();
    nextTyped = nullptr;
    drawData.clear();
    drawData.shrink_to_fit();
    position = 0;
    shader = nullptr;
}

void QdrDrawTilesItem::growTo(std::size_t end) {
    // Doubling keeps the steady state free of allocations after the first frames.
    drawData.resize(std::max(end, drawData.size() * 2));
}

void QdrDrawTilesItem::setNext(double value) {
    *grow(1) = static_cast<float>(value);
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
    // The span ends at position because the buffer may hold unused or old floats behind it.
    camera.canvas->get_graphics()->drawTiles(
        graphics->get_tilesheet(),
        std::span<const float>(drawData.data(), static_cast<std::size_t>(position)), smooth, flags, position);
    ++QdrTilesheet::_DRAWCALLS;
}
