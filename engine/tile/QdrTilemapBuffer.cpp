/*
 * Works out how many whole tiles of a map cover a camera's view along one axis, and how large that
 * window is when scaled. construct clears the window and runs both axes through recount, which
 * picks the camera, asks fit for the tile count and derives the size from it. A recount marks the
 * buffer dirty even when the numbers stay the same.
 */
#include "engine/tile/QdrTilemapBuffer.h"

#include "core/QdrClass.h"
#include "engine/QdrCamera.h"
#include "engine/system/QdrEngineState.h"

#include <cmath>

namespace {

// ceil(view / (tile * scale)) + 1, at most the map's count; 0 for a size that is not positive.
std::int32_t fit(std::int32_t view, std::int32_t tile, double scale, std::int32_t mapTiles) {
    const double step = tile * scale;
    if (mapTiles < 0) {
        mapTiles = 0;
    }
    // The negated test also catches NaN, which a plain step <= 0 would let through to the
    // division.
    if (!(step > 0)) {
        return 0;
    }
    const double count = std::ceil(view / step) + 1;
    // The comparison is made in double, so a huge count from a tiny scale is capped before the
    // cast could overflow. View 640, tile 16 and scale 1 give 41, and a map of 30 tiles cuts that
    // to 30.
    return count < mapTiles ? static_cast<std::int32_t>(count) : mapTiles;
}

double truncated(double v) {
    return std::trunc(v);
}

} // namespace

void QdrTilemapBuffer::construct(std::int32_t tileWidth, std::int32_t tileHeight, std::int32_t widthInTiles,
                                 std::int32_t heightInTiles, QdrCamera* camera, double scaleX,
                                 double scaleY) {
    x = y = width = height = 0;
    rows = columns = 0;
    dirty = false;
    antialiasing = false;
    updateColumns(tileWidth, widthInTiles, scaleX, camera);
    updateRows(tileHeight, heightInTiles, scaleY, camera);
    dirty = true;
}

const QdrClass* QdrTilemapBuffer::get_qdrClass() const {
    return QdrClass::of<QdrTilemapBuffer>();
}

void QdrTilemapBuffer::updateColumns(std::int32_t tileWidth, std::int32_t widthInTiles, double scaleX,
                                     QdrCamera* camera) {
    recount(columns, width, tileWidth, widthInTiles, scaleX, camera, true);
}

void QdrTilemapBuffer::updateRows(std::int32_t tileHeight, std::int32_t heightInTiles, double scaleY,
                                  QdrCamera* camera) {
    recount(rows, height, tileHeight, heightInTiles, scaleY, camera, false);
}

void QdrTilemapBuffer::recount(std::int32_t& count, double& size, std::int32_t tile, std::int32_t mapTiles,
                               double scale, QdrCamera* camera, bool horizontal) {
    if (!camera) {
        camera = QdrEngineState::camera().get();
    }
    // With no camera at all the view is 0, and fit still yields one tile if the map has one.
    const std::int32_t view = camera ? (horizontal ? camera->width : camera->height) : 0;
    count = fit(view, tile, scale, mapTiles);
    size = count > 0 ? truncated(tile * count * scale) : 0;
    dirty = true;
}

// A value set on the buffer wins over the camera's.
bool QdrTilemapBuffer::isPixelPerfectRender(QdrCamera* camera) {
    if (!camera) {
        camera = QdrEngineState::camera().get();
    }
    if (pixelPerfectRender) {
        return *pixelPerfectRender;
    }
    return camera ? camera->pixelPerfectRender : false;
}
