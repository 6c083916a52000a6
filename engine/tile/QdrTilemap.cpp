// Long by design: the map's tile objects, buffers, drawing and queries share one class's private state.
#include "engine/tile/QdrTilemap.h"

#include "core/QdrClass.h"
#include "core/QdrNum.h"
#include "engine/QdrCamera.h"
#include "engine/graphics/frames/QdrTileFrames.h"
#include "engine/graphics/tile/QdrDrawTilesItem.h"
#include "engine/system/QdrEngineState.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "engine/system/frontEnds/SignalFrontEnd.h"
#include "engine/util/QdrColorTransformUtil.h"
#include "engine/util/QdrListener.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// floor(v) held to the int range (NaN to 0), for cell numbers computed from outside coordinates.
std::int64_t floorCell(double v) {
    // NaN is the one value that differs from itself. It is caught first because converting it to
    // an integer is undefined, and the clamp below would let it through.
    if (!(v == v)) {
        return 0;
    }
    v = std::floor(v);
    // Infinite or huge input ends at plus or minus 4e15. A double holds that exactly, and two such
    // cell numbers can still be added in 64 bits.
    constexpr double kLimit = 4.0e15;
    return static_cast<std::int64_t>(std::clamp(v, -kLimit, kLimit));
}

// Rounds toward zero where floorCell rounds down: -0.5 gives 0 here and -1 there. The two are not
// interchangeable for coordinates left of or above the map.
std::int64_t truncCell(double v) {
    if (!(v == v)) {
        return 0;
    }
    constexpr double kLimit = 4.0e15;
    return static_cast<std::int64_t>(std::clamp(std::trunc(v), -kLimit, kLimit));
}

// Restores a tile's own collision sides however the filtered test ends.
class CollisionsGuard {
public:
    // The guard keeps a reference, not ownership, so the tile must outlive it. Copying is disabled
    // so that the saved sides are written back by exactly one guard.
    CollisionsGuard(QdrTile& tile, std::int32_t saved) : _tile(tile), _saved(saved) {}
    ~CollisionsGuard() { _tile.set_allowCollisions(_saved); }
    CollisionsGuard(const CollisionsGuard&) = delete;
    CollisionsGuard& operator=(const CollisionsGuard&) = delete;

private:
    QdrTile& _tile;
    std::int32_t _saved;
};

} // namespace

QdrTilemap::~QdrTilemap() {
    disconnectSignals();
}

// The scale callbacks capture this and read the scale member rather than their argument. The
// member is therefore assigned before its first set, and destroy drops the point along with the
// callbacks. The offset is a pooled point that destroy puts back.
void QdrTilemap::construct() {
    _scaledTileWidth = _scaledTileHeight = 0;
    _checkBufferChanges = false;
    _tileWidth = _tileHeight = 0;
    _buffers.clear();
    blend.reset();
    colorTransform.emplace();
    alpha = 1;
    color = 0xffffff;
    offset = QdrPoint::get(0, 0);
    antialiasing = false;
    useScaleHack = true;
    QdrBaseTilemap::construct();
    _helperPoint = platform::Point(0, 0);
    _matrix->identity();
    _helperBuffer = qdr::make<QdrTilemapBuffer>();
    scale = qdr::make<QdrCallbackPoint>([this](QdrPoint& p) { setScaleXCallback(p); },
                                        [this](QdrPoint& p) { setScaleYCallback(p); },
                                        [this](QdrPoint& p) { setScaleXYCallback(p); });
    scale->set(1, 1);
    connectSignals();
}

const QdrClass* QdrTilemap::get_qdrClass() const {
    return QdrClass::of<QdrTilemap>();
}

void QdrTilemap::connectSignals() {
    // The flag pairs each add with one remove: a second construct does not register the listeners
    // twice, and the destructor does nothing after destroy has already disconnected.
    if (!_connected) {
        _connected = true;
        listen(true);
    }
}

// Also run by the destructor: a map dropped without destroy must not stay in the global signals.
void QdrTilemap::disconnectSignals() {
    if (_connected) {
        _connected = false;
        listen(false);
    }
}

void QdrTilemap::listen(bool on) {
    // The listener is bound anew on each call, so removal relies on two bindings of the same
    // object and method being treated as equal.
    auto resized = QdrListener<std::int32_t, std::int32_t>::bind(this, &QdrTilemap::onGameResized);
    if (QdrEngineState::signals() && QdrEngineState::signals()->gameResized) {
        on ? QdrEngineState::signals()->gameResized->add(resized)
           : QdrEngineState::signals()->gameResized->remove(resized);
    }
    if (!QdrEngineState::cameras()) {
        return;
    }
    auto changed = QdrListener<qdr::Ref<QdrCamera>>::bind(this, &QdrTilemap::onCameraChanged);
    for (auto* signal :
         {QdrEngineState::cameras()->cameraAdded.get(), QdrEngineState::cameras()->cameraRemoved.get(),
          QdrEngineState::cameras()->cameraResized.get()}) {
        if (signal) {
            on ? signal->add(changed) : signal->remove(changed);
        }
    }
}

// Each tile is destroyed explicitly because clearing the list only drops the map's references. An
// overlap test in progress may still hold one of the tiles.
void QdrTilemap::destroyTileObjects() {
    for (std::size_t i = 0; i < _tileObjects.size(); ++i) {
        if (_tileObjects[i]) {
            _tileObjects[i]->destroy();
        }
    }
    _tileObjects.clear();
}

void QdrTilemap::destroyBuffers() {
    for (std::size_t i = 0; i < _buffers.size(); ++i) {
        if (_buffers[i]) {
            _buffers[i]->destroy();
        }
    }
    _buffers.clear();
}

// Setting null frames only clears that member, so the graphic needs its own call to give back its
// use count. Afterwards scale and offset are null, and methods that read them, such as
// computeDimensions, must not be called until construct has run again.
void QdrTilemap::destroy() {
    destroyTileObjects();
    destroyBuffers();
    set_frames(nullptr);
    set_graphic(nullptr);
    if (scale) {
        scale->destroy();
        scale = nullptr;
    }
    if (offset) {
        offset->put();
        offset = nullptr;
    }
    colorTransform.reset();
    disconnectSignals();
    shader = nullptr;
    QdrBaseTilemap::destroy();
}

// --- Graphics and tile objects ---

void QdrTilemap::cacheGraphics(std::int32_t tileWidth, std::int32_t tileHeight,
                               const QdrTileGraphic& tileGraphic) {
    // A ready collection ignores the tile size arguments, since set_frames takes the size from its
    // first frame.
    if (const auto* collection = std::get_if<qdr::Ref<QdrFramesCollection>>(&tileGraphic)) {
        set_frames(*collection);
        return;
    }
    if (!QdrEngineState::bitmap()) {
        return;
    }
    qdr::Ref<QdrGraphic> found;
    if (const auto* id = std::get_if<std::string>(&tileGraphic)) {
        found = QdrEngineState::bitmap()->add(*id);
    } else if (const auto* bitmap = std::get_if<qdr::Ref<platform::BitmapData>>(&tileGraphic)) {
        found = *bitmap ? QdrEngineState::bitmap()->add(*bitmap) : nullptr;
    } else if (const auto* source = std::get_if<qdr::Ref<QdrGraphic>>(&tileGraphic)) {
        found = *source ? QdrEngineState::bitmap()->add(*source) : nullptr;
    }
    if (!found) {
        return;
    }
    // A width below 1 takes the sheet's height, which suits a one-row strip of square tiles, and a
    // height below 1 copies the width. A 128x16 sheet loaded with 0 and 0 is cut into 16x16 tiles.
    _tileWidth = tileWidth < 1 ? found->height : tileWidth;
    _tileHeight = tileHeight < 1 ? _tileWidth : tileHeight;
    set_frames(QdrTileFrames::fromGraphic(found, QdrPoint::get(_tileWidth, _tileHeight)));
}

// Null just clears the member and leaves tile size, graphic and tile objects as they were.
// Otherwise tile size and graphic are brought in line with the new frames first, and
// postGraphicLoad runs last so that it sees a consistent set.
qdr::Ref<QdrFramesCollection> QdrTilemap::set_frames(const qdr::Ref<QdrFramesCollection>& value) {
    frames = value;
    if (!value) {
        return value;
    }
    // A collection without frames gives no tile size: such a map has tile objects but draws nothing.
    qdr::Ref<QdrFrame> first = value->getByIndex(0);
    // Each side is held between 0 and 1048576. A size of 0 is a legal state that drawing, rays and
    // overlap tests check for before they divide by it.
    _tileWidth = first && first->sourceSize ? qdr::clampedInt(first->sourceSize->get_x(), 0, 1 << 20) : 0;
    _tileHeight = first && first->sourceSize ? qdr::clampedInt(first->sourceSize->get_y(), 0, 1 << 20) : 0;
    set_graphic(qdr::self<QdrGraphic>(value->parent));
    postGraphicLoad();
    return value;
}

qdr::Ref<QdrGraphic> QdrTilemap::set_graphic(const qdr::Ref<QdrGraphic>& value) {
    // Setting the same graphic again must not touch its use count. On a change the new graphic is
    // counted before the old one is released, and the local reference keeps the old one alive
    // until its count has been lowered.
    if (value != graphic) {
        qdr::Ref<QdrGraphic> old = graphic;
        if (value) {
            value->set_useCount(value->get_useCount() + 1);
        }
        graphic = value;
        if (old) {
            old->set_useCount(old->get_useCount() - 1);
        }
    }
    return graphic;
}

void QdrTilemap::initTileObjects() {
    if (!frames) {
        return;
    }
    destroyTileObjects();
    // The loaders bound the starting index; the sum is still taken wide.
    const std::int64_t count = std::int64_t{frames->get_numFrames()} + _startingIndex;
    _tileObjects.reserve(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)));
    for (std::int32_t i = 0; i < count; ++i) {
        _tileObjects.push_back(qdr::make<QdrTile>(this, i, _tileWidth, _tileHeight, i >= _drawIndex,
                                                  i >= _collideIndex ? allowCollisions : NONE));
    }
}

// Must run again whenever tile size or map size changes, because drawing and cell lookups use the
// cached scaled size. With 16-pixel tiles, scale 2 and 40 columns, the scaled width is 32 and the
// map is 1280 wide.
void QdrTilemap::computeDimensions() {
    _scaledTileWidth = _tileWidth * scale->get_x();
    _scaledTileHeight = _tileHeight * scale->get_y();
    set_width(widthInTiles * _scaledTileWidth);
    set_height(heightInTiles * _scaledTileHeight);
}

void QdrTilemap::updateMap() {
    for (std::size_t i = 0; i < _tileObjects.size(); ++i) {
        updateTile(static_cast<std::int32_t>(i));
    }
}

void QdrTilemap::updateTile(std::int32_t index) {
    QdrTile* tile = tileObjectAt(index);
    if (!tile || !tile->get_visible()) {
        return;
    }
    // Reverses the shift made in initTileObjects. An index with no matching frame gets null, which
    // drawTilemap skips; invisible tiles returned above and keep whatever frame they had.
    const std::int64_t k = static_cast<std::int64_t>(index) - _startingIndex;
    tile->frame = frames && k >= 0 && k < frames->get_numFrames()
                      ? frames->getByIndex(static_cast<std::int32_t>(k))
                      : nullptr;
}

void QdrTilemap::setDirty(bool) {
    // Tile rendering redraws every frame; only blitted buffers would keep pixels to invalidate.
}

// --- Look ---

std::int32_t QdrTilemap::set_color(std::int32_t value) {
    if (value == color) {
        return color;
    }
    color = value;
    updateColorTransform();
    return color;
}

double QdrTilemap::set_alpha(double value) {
    alpha = value < 0 ? 0 : (value > 1 ? 1 : value);
    updateColorTransform();
    return alpha;
}

void QdrTilemap::updateColorTransform() {
    if (!colorTransform) {
        colorTransform.emplace();
    }
    if (alpha == 1 && color == 0xffffff) {
        QdrColorTransformUtil::setMultipliers(*colorTransform, 1, 1, 1, 1);
    } else {
        // Splits the packed colour into red, green and blue multipliers from 0 to 1. For example
        // 0xff8000 gives 1, 128/255 (about 0.502) and 0, while alpha is passed on as its own
        // multiplier.
        QdrColorTransformUtil::setMultipliers(*colorTransform, ((color >> 16) & 0xff) / 255.0,
                                              ((color >> 8) & 0xff) / 255.0, (color & 0xff) / 255.0, alpha);
    }
    setDirty(true);
}

std::optional<platform::BlendMode> QdrTilemap::set_blend(std::optional<platform::BlendMode> value) {
    setDirty(true);
    blend = value;
    return blend;
}

bool QdrTilemap::set_antialiasing(bool value) {
    // Existing buffers are updated in place; those made later copy the member in createBuffer.
    // Both paths are needed for all cameras to agree.
    for (std::size_t i = 0; i < _buffers.size(); ++i) {
        if (_buffers[i]) {
            _buffers[i]->antialiasing = value;
        }
    }
    antialiasing = value;
    return antialiasing;
}

bool QdrTilemap::set_pixelPerfectRender(bool value) {
    for (std::size_t i = 0; i < _buffers.size(); ++i) {
        if (_buffers[i]) {
            _buffers[i]->pixelPerfectRender = value;
        }
    }
    return QdrBaseTilemap::set_pixelPerfectRender(value);
}

std::int32_t QdrTilemap::set_allowCollisions(std::int32_t value) {
    for (std::size_t i = 0; i < _tileObjects.size(); ++i) {
        // Tiles below _collideIndex keep the NONE they were created with, so empty tiles do not
        // turn solid. The comparison is signed and wide because a negative _collideIndex would
        // become huge if converted to the unsigned type of i.
        if (_tileObjects[i] && static_cast<std::int64_t>(i) >= _collideIndex) {
            _tileObjects[i]->set_allowCollisions(value);
        }
    }
    return QdrBaseTilemap::set_allowCollisions(value);
}

void QdrTilemap::setScaleXCallback(QdrPoint&) {
    _scaledTileWidth = _tileWidth * scale->get_x();
    set_width(widthInTiles * _scaledTileWidth);
    QdrCameraList cams = get_cameras();
    // Buffers and cameras are paired by position, so the loop stops at the shorter list. Null
    // slots are skipped, since draw creates those buffers later with the scale of that moment.
    for (std::size_t i = 0; cams && i < cams->size() && i < _buffers.size(); ++i) {
        if (_buffers[i]) {
            _buffers[i]->updateColumns(_tileWidth, widthInTiles, scale->get_x(), (*cams)[i].get());
        }
    }
}

void QdrTilemap::setScaleYCallback(QdrPoint&) {
    _scaledTileHeight = _tileHeight * scale->get_y();
    set_height(heightInTiles * _scaledTileHeight);
    QdrCameraList cams = get_cameras();
    for (std::size_t i = 0; cams && i < cams->size() && i < _buffers.size(); ++i) {
        if (_buffers[i]) {
            _buffers[i]->updateRows(_tileHeight, heightInTiles, scale->get_y(), (*cams)[i].get());
        }
    }
}

void QdrTilemap::setScaleXYCallback(QdrPoint& point) {
    setScaleXCallback(point);
    setScaleYCallback(point);
}

// --- Buffers and drawing ---

void QdrTilemap::onGameResized(std::int32_t, std::int32_t) {
    // Only marks the buffers as stale. The work waits for the next draw, so several resize or
    // camera events between two frames cost a single refresh.
    _checkBufferChanges = true;
}

void QdrTilemap::onCameraChanged(qdr::Ref<QdrCamera>) {
    _checkBufferChanges = true;
}

void QdrTilemap::updateBuffers() {
    // Leaves the list empty rather than rebuilding it; draw creates each buffer again when its
    // camera next needs one.
    destroyBuffers();
}

qdr::Ref<QdrTilemapBuffer> QdrTilemap::createBuffer(QdrCamera& camera) {
    qdr::Ref<QdrTilemapBuffer> buffer = qdr::make<QdrTilemapBuffer>(
        _tileWidth, _tileHeight, widthInTiles, heightInTiles, &camera, scale->get_x(), scale->get_y());
    buffer->pixelPerfectRender = get_pixelPerfectRender();
    buffer->antialiasing = antialiasing;
    return buffer;
}

void QdrTilemap::refreshBuffers() {
    QdrCameraList cams = get_cameras();
    for (std::size_t i = 0; cams && i < cams->size(); ++i) {
        QdrCamera* camera = (*cams)[i].get();
        if (!camera) {
            continue;
        }
        // The helper buffer measures the window this camera needs now. The real buffer is replaced
        // only if its column or row count differs, so an event that leaves the window size alone
        // allocates nothing.
        _helperBuffer->updateColumns(_tileWidth, widthInTiles, scale->get_x(), camera);
        _helperBuffer->updateRows(_tileHeight, heightInTiles, scale->get_y(), camera);
        // Growing to i + 1 fills skipped positions with null and keeps slot i tied to camera i,
        // even when earlier cameras were null.
        if (i >= _buffers.size()) {
            _buffers.resize(i + 1);
        }
        qdr::Ref<QdrTilemapBuffer>& slot = _buffers[i];
        if (!slot || slot->columns != _helperBuffer->columns || slot->rows != _helperBuffer->rows) {
            if (slot) {
                slot->destroy();
            }
            slot = createBuffer(*camera);
        }
    }
}

void QdrTilemap::draw() {
    if (!graphic) {
        return;
    }
    // Stale buffers are replaced before any drawing, because drawTilemap trusts the buffer's row
    // and column counts for its loops.
    if (_checkBufferChanges) {
        refreshBuffers();
        _checkBufferChanges = false;
    }
    QdrCameraList cams = get_cameras();
    for (std::size_t i = 0; cams && i < cams->size(); ++i) {
        qdr::Ref<QdrCamera> camera = (*cams)[i];
        if (!camera || !camera->get_visible() || !camera->get_exists()) {
            continue;
        }
        if (i >= _buffers.size()) {
            _buffers.resize(i + 1);
        }
        if (!_buffers[i]) {
            _buffers[i] = createBuffer(*camera);
        }
        qdr::Ref<QdrTilemapBuffer> buffer = _buffers[i];
        drawTilemap(*buffer, *camera);
    }
}

void QdrTilemap::drawTilemap(QdrTilemapBuffer& buffer, QdrCamera& camera) {
    // Written as a negated comparison so that a NaN tile size is rejected along with zero and
    // negative ones. The code below divides by these sizes and takes remainders by the map's
    // width.
    if (!(_scaledTileWidth > 0) || !(_scaledTileHeight > 0) || widthInTiles <= 0 || !graphic) {
        buffer.dirty = false;
        return;
    }
    const bool colored = alpha != 1 || color != 0xffffff;
    getScreenPosition(_point, &camera)->subtractPoint(*offset);
    // Keeps the screen position of the map's first cell. It has to be copied now because _point is
    // reused below for a different value.
    _helperPoint.x = _point->get_x();
    _helperPoint.y = _point->get_y();
    if (isPixelPerfectRender(&camera)) {
        _helperPoint.x = std::floor(_helperPoint.x);
        _helperPoint.y = std::floor(_helperPoint.y);
    }
    const bool offsets = colorTransform && QdrColorTransformUtil::hasRGBAOffsets(*colorTransform);
    qdr::Ref<QdrDrawTilesItem> item =
        camera.startQuadBatch(graphic.get(), colored, offsets, blend, antialiasing, shader);
    const double scrollX = camera.scroll ? camera.scroll->get_x() : 0;
    const double scrollY = camera.scroll ? camera.scroll->get_y() : 0;
    // From here _point is the camera's top-left corner in the map's own coordinates. With scroll
    // 100, scroll factor 1, map x 20 and no offset it is 80, so with 16-pixel tiles the first
    // column drawn is 5.
    _point->set(scrollX * scrollFactor->get_x() - get_x() - offset->get_x(),
                scrollY * scrollFactor->get_y() - get_y() - offset->get_y());
    std::int64_t c0 = floorCell(_point->get_x() / _scaledTileWidth);
    std::int64_t r0 = floorCell(_point->get_y() / _scaledTileHeight);
    const std::int32_t rows = buffer.rows;
    const std::int32_t columns = buffer.columns;
    // Holds the window inside the map: with 40 columns and a window of 21, the start is at most
    // 19. Without this limit the running cell number would pass the end of a row and draw tiles
    // from the next one.
    c0 = std::min<std::int64_t>(std::max<std::int64_t>(c0, 0), widthInTiles - columns);
    r0 = std::min<std::int64_t>(std::max<std::int64_t>(r0, 0), heightInTiles - rows);
    const platform::ColorTransform* transform = colorTransform ? &*colorTransform : nullptr;
    // Cells are numbered row by row, so the cell at column c of row r is r * widthInTiles + c.
    // Moving down one row adds widthInTiles, not the window's column count.
    std::int64_t rowStart = r0 * widthInTiles + c0;
    for (std::int32_t row = 0; row < rows; ++row) {
        std::int64_t n = rowStart;
        for (std::int32_t column = 0; column < columns; ++column, ++n) {
            QdrTile* tile = tileObjectAt(dataAt(n));
            if (!tile || !tile->get_visible() || !tile->frame || tile->frame->type == QdrFrameType::EMPTY) {
                continue;
            }
            QdrFrame& frame = *tile->frame;
            const double px = _helperPoint.x + static_cast<double>(n % widthInTiles) * _scaledTileWidth;
            const double py = _helperPoint.y + static_cast<double>(n / widthInTiles) * _scaledTileHeight;
            _matrix->identity();
            // A frame stored at an angle in the sheet is turned upright first, so that the scaling
            // below acts on the tile's real width and height.
            if (frame.angle != 0) {
                frame.prepareMatrix(*_matrix);
            }
            double sx = scale->get_x();
            double sy = scale->get_y();
            if (useScaleHack && frame.sourceSize) {
                // One screen pixel more per quad; a camera without a scale yet gets none (not infinity).
                const double screenW = frame.sourceSize->get_x() * camera.totalScaleX;
                const double screenH = frame.sourceSize->get_y() * camera.totalScaleY;
                sx += screenW > 0 ? 1 / screenW : 0;
                sy += screenH > 0 ? 1 / screenH : 0;
            }
            // Scaling must come before translation. px and py already include the map's scale, and
            // the other order would apply it to the position a second time.
            _matrix->scale(sx, sy);
            _matrix->translate(px, py);
            item->addQuad(frame, *_matrix, transform);
        }
        rowStart += widthInTiles;
    }
    buffer.x = static_cast<double>(c0) * _scaledTileWidth;
    buffer.y = static_cast<double>(r0) * _scaledTileHeight;
    buffer.dirty = false;
}

// --- Cells and sprites ---

std::int32_t QdrTilemap::getTileIndexByCoords(QdrPoint& coord) {
    const double px = coord.get_x();
    const double py = coord.get_y();
    // The coordinates are copied out first because a weak point goes back to the pool here and may
    // be reused.
    coord.putWeak();
    if (!(_scaledTileWidth > 0) || !(_scaledTileHeight > 0)) {
        return -1;
    }
    // Worked example for a map at 0,0 with 40 columns of 16-pixel tiles: the point (35, 50) lies
    // in row 3, column 2, giving 3 * 40 + 2 = 122.
    const std::int64_t index = truncCell((py - get_y()) / _scaledTileHeight) * widthInTiles +
                               truncCell((px - get_x()) / _scaledTileWidth);
    if (index < std::numeric_limits<std::int32_t>::min() ||
        index > std::numeric_limits<std::int32_t>::max()) {
        return -1;
    }
    return static_cast<std::int32_t>(index);
}

qdr::Ref<QdrPoint> QdrTilemap::getTileCoordsByIndex(std::int32_t index, bool midpoint) {
    // A map without columns counts as one column wide, which avoids a division by zero. With 40
    // columns of 16-pixel tiles and the map at 0,0, index 122 gives (32, 48), or (40, 56) as
    // midpoint. The index is not checked against the map's size.
    const std::int32_t w = widthInTiles > 0 ? widthInTiles : 1;
    qdr::Ref<QdrPoint> point =
        QdrPoint::get(get_x() + (index % w) * _scaledTileWidth, get_y() + (index / w) * _scaledTileHeight);
    if (midpoint) {
        point->add(_scaledTileWidth / 2, _scaledTileHeight / 2);
    }
    return point;
}

std::optional<std::vector<qdr::Ref<QdrPoint>>> QdrTilemap::getTileCoords(std::int32_t index, bool midpoint) {
    // Stays without a value until the first match, so callers must test the optional: a tile index
    // that appears nowhere gives no list, not an empty one.
    std::optional<std::vector<qdr::Ref<QdrPoint>>> list;
    const std::int64_t cells = static_cast<std::int64_t>(widthInTiles) * heightInTiles;
    for (std::int64_t i = 0; i < cells; ++i) {
        if (dataAt(i) != index) {
            continue;
        }
        qdr::Ref<QdrPoint> point =
            QdrPoint::get(get_x() + static_cast<double>(i % widthInTiles) * _scaledTileWidth,
                          get_y() + static_cast<double>(i / widthInTiles) * _scaledTileHeight);
        if (midpoint) {
            point->add(_scaledTileWidth / 2, _scaledTileHeight / 2);
        }
        if (!list) {
            list.emplace();
        }
        list->push_back(point);
    }
    return list;
}

void QdrTilemap::follow(QdrCamera* camera, std::int32_t border, bool updateWorld) {
    if (!camera) {
        camera = QdrEngineState::camera().get();
    }
    if (!camera) {
        return;
    }
    // A positive border trims that many tiles from every side, hence the doubling in width and
    // height. A map 640 wide at x 0 with 16-pixel tiles and a border of 1 gives bounds starting at
    // 16 and 608 wide.
    camera->setScrollBoundsRect(get_x() + border * _scaledTileWidth, get_y() + border * _scaledTileHeight,
                                get_width() - border * _scaledTileWidth * 2,
                                get_height() - border * _scaledTileHeight * 2, updateWorld);
}

qdr::Ref<QdrSprite> QdrTilemap::tileToSprite(std::int32_t x_, std::int32_t y_, std::int32_t newTile,
                                             const SpriteFactory& factory) {
    QdrTile* tile = tileObjectAt(dataAt(static_cast<std::int64_t>(y_) * widthInTiles + x_));
    qdr::Ref<QdrImageFrame> image;
    // The picture is taken before setTile can change the cell below. A hidden or missing tile
    // gives an empty frame of the unscaled tile size, because the sprite receives the map's scale
    // separately.
    if (tile && tile->get_visible() && tile->frame) {
        image = QdrImageFrame::fromFrame(tile->frame);
    } else if (graphic) {
        qdr::Ref<QdrRect> rect = QdrRect::get(0, 0, _tileWidth, _tileHeight);
        image = QdrImageFrame::fromEmptyFrame(graphic, rect.get());
        rect->put();
    }
    QdrTileProperties properties;
    properties.graphic = image;
    properties.x = x_ * _tileWidth * scale->get_x() + get_x();
    properties.y = y_ * _tileHeight * scale->get_y() + get_y();
    properties.scale = QdrPoint::get(scale->get_x(), scale->get_y());
    properties.alpha = alpha;
    properties.blend = blend;
    qdr::Ref<QdrSprite> sprite = factory ? factory(properties) : defaultTileToSprite(properties);
    // A negative newTile leaves the cell alone. The default of 0 writes tile 0, so a plain call
    // takes the tile out of the map as it becomes a sprite.
    if (newTile >= 0) {
        setTile(x_, y_, newTile);
    }
    return sprite;
}

qdr::Ref<QdrSprite> QdrTilemap::defaultTileToSprite(QdrTileProperties& properties) {
    qdr::Ref<QdrSprite> sprite = qdr::make<QdrSprite>(properties.x, properties.y);
    sprite->set_frames(properties.graphic);
    if (properties.scale) {
        sprite->scale->copyFrom(*properties.scale);
        // The pooled scale goes back once its values are copied, and the record's reference is
        // cleared so that it cannot be put back a second time.
        properties.scale->put();
        properties.scale = nullptr;
    }
    sprite->set_alpha(properties.alpha);
    sprite->set_blend(properties.blend);
    return sprite;
}

// --- Rays and overlaps ---

bool QdrTilemap::ray(QdrPoint& start, QdrPoint& end, QdrPoint* result, double resolution) {
    // Returns true when nothing blocks the line and false at the first colliding tile; result is
    // written only on a hit. All coordinates are copied before the points are released, and one
    // point passed as both ends is released once.
    const double startX = start.get_x();
    const double startY = start.get_y();
    const double endX = end.get_x();
    const double endY = end.get_y();
    start.putWeak();
    if (&end != &start) {
        end.putWeak();
    }
    // A tile size that is not positive leaves nothing to sample (and no bounded step count).
    if (!(_scaledTileWidth > 0) || !(_scaledTileHeight > 0) || !(resolution > 0) || widthInTiles <= 0 ||
        heightInTiles <= 0) {
        return true;
    }
    // Samples are at most one smaller tile side apart, divided by the resolution. With 16x16
    // tiles, resolution 1 and a ray of length 100, 100 / 16 = 6.25 rounds up to 7 steps of about
    // 14.3.
    const double step =
        (_scaledTileWidth <= _scaledTileHeight ? _scaledTileWidth : _scaledTileHeight) / resolution;
    const double dx = endX - startX;
    const double dy = endY - startY;
    const double distance = std::sqrt(dx * dx + dy * dy);
    const double stepsExact = std::ceil(distance / step);
    // A ray of zero length has no steps and counts as clear, as does one with NaN or infinite
    // coordinates. The test comes before the cast, which needs a finite value.
    if (!(stepsExact >= 1) || !std::isfinite(stepsExact)) {
        return true;
    }
    const auto steps = static_cast<std::int64_t>(std::min(stepsExact, 1.0e12));
    const double stepX = dx / static_cast<double>(steps);
    const double stepY = dy / static_cast<double>(steps);
    // Begins one step early because the loop advances before it samples, so the first sample is
    // the start point itself. Subtracting the map's position moves the whole walk into map
    // coordinates.
    double cx = startX - stepX - get_x();
    double cy = startY - stepY - get_y();
    const double tileW = std::trunc(_scaledTileWidth);
    const double tileH = std::trunc(_scaledTileHeight);
    for (std::int64_t i = 0; i < steps; ++i) {
        cx += stepX;
        cy += stepY;
        // A sample outside the map is skipped rather than ending the walk, since a ray may start
        // outside and enter later.
        if (cx < 0 || cx > get_width() || cy < 0 || cy > get_height()) {
            continue;
        }
        // A sample on the far edge reads the last column (row), not the next row's first cell.
        const std::int64_t tx = std::min<std::int64_t>(floorCell(cx / _scaledTileWidth), widthInTiles - 1);
        const std::int64_t ty = std::min<std::int64_t>(floorCell(cy / _scaledTileHeight), heightInTiles - 1);
        QdrTile* tile = tileObjectAt(dataAt(ty * widthInTiles + tx));
        if (!tile || tile->get_allowCollisions() == NONE) {
            continue;
        }
        const double left = static_cast<double>(tx) * tileW;
        const double top = static_cast<double>(ty) * tileH;
        const double lx = cx - stepX;
        const double ly = cy - stepY;
        double impactX = 0;
        double impactY = 0;
        // Tries the vertical side facing the ray first: the right one when moving left, otherwise
        // the left one. The y where the last step crosses it must fall within the tile's height. A
        // vertical ray divides by zero here, and the resulting infinity or NaN fails the test,
        // which leads to the horizontal side.
        const double qx = dx < 0 ? left + _scaledTileWidth : left;
        const double ry = ly + stepY * ((qx - lx) / stepX);
        if (top <= ry && ry <= top + _scaledTileHeight) {
            impactX = qx;
            impactY = ry;
        } else {
            const double qy = dy < 0 ? top + _scaledTileHeight : top;
            const double rx = lx + stepX * ((qy - ly) / stepY);
            if (!(left <= rx && rx <= left + _scaledTileWidth)) {
                return true;
            }
            impactX = rx;
            impactY = qy;
        }
        if (result) {
            result->set(impactX, impactY);
        }
        return false;
    }
    return true;
}

bool QdrTilemap::overlapsWithCallback(QdrObject& object, const TileCallback& callback, bool flip,
                                      QdrPoint* position) {
    bool results = false;
    // A given position stands in for the map's own, so a caller can test the map as if it were
    // elsewhere without moving it.
    const double originX = position ? position->get_x() : get_x();
    const double originY = position ? position->get_y() : get_y();
    if (!(_scaledTileWidth > 0) || !(_scaledTileHeight > 0)) {
        return false;
    }
    auto bounded = [](std::int64_t v, std::int64_t hi) {
        return std::clamp<std::int64_t>(v, 0, std::max<std::int64_t>(hi, 0));
    };
    // These stay unbounded because right and bottom are counted from them. With left0 = -3 and an
    // object one tile wide, right is -1, bounded to 0, and no column is visited; starting from a
    // bounded left would wrongly reach columns 0 and 1.
    const std::int64_t left0 = floorCell((object.get_x() - originX) / _scaledTileWidth);
    const std::int64_t top0 = floorCell((object.get_y() - originY) / _scaledTileHeight);
    const std::int64_t left = bounded(left0, widthInTiles);
    const std::int64_t top = bounded(top0, heightInTiles);
    // The extra 1 covers an object that straddles a tile edge, and right is exclusive. With x 20,
    // width 16 and 16-pixel tiles, left is 1 and right is 1 + 1 + 1 = 3, so columns 1 and 2 are
    // tested.
    const std::int64_t right =
        bounded(left0 + floorCell(std::ceil(object.get_width() / _scaledTileWidth)) + 1, widthInTiles);
    const std::int64_t bottom =
        bounded(top0 + floorCell(std::ceil(object.get_height() / _scaledTileHeight)) + 1, heightInTiles);
    const double lastX = last ? last->get_x() : originX;
    const double lastY = last ? last->get_y() : originY;
    // How far the map has moved since its last position. Each tile's last position is set back by
    // the same amount, so callbacks that compare the two see the tile moving with the map.
    const double deltaX = originX - lastX;
    const double deltaY = originY - lastY;
    const QdrClass* objectClass = object.get_qdrClass();
    for (std::int64_t row = top; row < bottom; ++row) {
        for (std::int64_t column = left; column < right; ++column) {
            const std::int64_t n = row * widthInTiles + column;
            if (n < 0 || static_cast<std::uint64_t>(n) >= _data.size()) {
                continue;
            }
            const std::int32_t value = _data[static_cast<std::size_t>(n)];
            QdrTile* tile = value < 0 ? nullptr : tileObjectAt(value);
            if (!tile) {
                continue;
            }
            // Keeps the shared tile alive while callbacks may drop the map's list.
            qdr::Ref<QdrTile> hold = qdr::self<QdrTile>(tile);
            // One tile object serves every cell with the same index, so it is placed on the
            // current cell before each test. Callbacks must not rely on its position after they
            // return.
            tile->set_width(_scaledTileWidth);
            tile->set_height(_scaledTileHeight);
            tile->set_x(originX + static_cast<double>(column) * tile->get_width());
            tile->set_y(originY + static_cast<double>(row) * tile->get_height());
            if (tile->last) {
                tile->last->set(tile->get_x() - deltaX, tile->get_y() - deltaY);
            }
            // The comparisons are strict, so boxes that merely touch along an edge do not overlap.
            bool overlap = object.get_x() + object.get_width() > tile->get_x() &&
                           tile->get_x() + tile->get_width() > object.get_x() &&
                           object.get_y() + object.get_height() > tile->get_y() &&
                           tile->get_y() + tile->get_height() > object.get_y();
            qdr::Ref<QdrTileFilter> filter;
            if (overlap && tile->filters && objectClass) {
                // Filters are looked up by the exact name of the object's class, so one registered
                // for a base class does not match objects of a derived class.
                auto found = tile->filters->find(objectClass->get_name());
                if (found != tile->filters->end()) {
                    filter = found->second;
                }
            }
            // Declared after hold, so it is destroyed first and restores the sides while the tile
            // is certainly alive. Restoring at the end of each cell matters because other cells
            // share the tile and would otherwise inherit the filter's sides.
            std::optional<CollisionsGuard> guard;
            if (filter) {
                guard.emplace(*tile, tile->get_allowCollisions());
                tile->set_allowCollisions(filter->collisions);
                if (filter->processCallback) {
                    overlap = filter->processCallback(*tile, object);
                }
            }
            // The callback's answer replaces the box test, and flip only swaps the argument order.
            // It also runs when the boxes came from a wide search but only if they really overlap
            // and the tile has a colliding side.
            if (tile->get_allowCollisions() != NONE && overlap && callback) {
                overlap = flip ? callback(object, *tile) : callback(*tile, object);
            }
            if (overlap) {
                // A tile that collides on no side can still reach this point and fire its overlap
                // callback, but it does not make the result true. mapIndex is set just before the
                // call because the shared tile could not otherwise tell which cell was hit.
                if (filter && filter->overlapCallback) {
                    tile->mapIndex = static_cast<std::int32_t>(n);
                    filter->overlapCallback(*tile, object);
                }
                // Read again after the callbacks, since they receive the tile and may have changed
                // its sides.
                if (tile->get_allowCollisions() != NONE) {
                    results = true;
                }
            }
        }
    }
    return results;
}
