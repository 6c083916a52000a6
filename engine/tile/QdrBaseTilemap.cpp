// The tile map's state, its cells, tiles and filters, and the overlap tests. Loading and auto-tiling are in
// QdrBaseTilemapLoading.cpp, path finding in QdrBaseTilemapPathFinding.cpp.
#include "engine/tile/QdrBaseTilemap.h"

#include "core/QdrClass.h"
#include "engine/QdrCamera.h"
#include "engine/QdrCollisionTable.h"
#include "engine/group/QdrTypedGroupBase.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRect.h"
#include "engine/system/QdrEngineState.h"
#include "engine/util/QdrError.h"

#include <string>

// Keeps a tile map's cells and answers questions about them. Each cell in _data holds a tile
// index, which in turn selects an object in _tileObjects that knows its collisions and filters;
// both lookups go through bounds-checked helpers. Edits write the cell first and then call the
// subclass's drawing operations. Overlap tests pass through QdrCollisionTable and come back to
// overlapsWithCallback, with the scratch _point carrying a position, so construct must run before
// overlapsAt.
void QdrBaseTilemap::construct() {
    QdrObject::construct();
    quadrilloType = TYPE_TILEMAP;
    set_immovable(true);
    set_moves(false);
    // The guard lets a repeated construct keep the point it already took from the pool.
    if (!_point) {
        _point = QdrPoint::get();
    }
}

const QdrClass* QdrBaseTilemap::get_qdrClass() const {
    return QdrClass::of<QdrBaseTilemap>();
}

// With the cells gone, dataAt answers 0 for every index, so late reads stay within bounds.
void QdrBaseTilemap::destroy() {
    _data.clear();
    _data.shrink_to_fit();
    QdrObject::destroy();
}

// --- The subclass's part ---

void QdrBaseTilemap::updateTile(std::int32_t) {
    // Throwing makes a subclass that left an operation out fail at the first call. In
    // setTileByIndex the cell has already been written by then.
    throw QdrError("updateTile must be implemented");
}
void QdrBaseTilemap::cacheGraphics(std::int32_t, std::int32_t, const QdrTileGraphic&) {
    throw QdrError("cacheGraphics must be implemented");
}
void QdrBaseTilemap::initTileObjects() {
    throw QdrError("initTileObjects must be implemented");
}
void QdrBaseTilemap::updateMap() {
    throw QdrError("updateMap must be implemented");
}
void QdrBaseTilemap::computeDimensions() {
    throw QdrError("computeDimensions must be implemented");
}
std::int32_t QdrBaseTilemap::getTileIndexByCoords(QdrPoint&) {
    throw QdrError("getTileIndexByCoords must be implemented");
}
qdr::Ref<QdrPoint> QdrBaseTilemap::getTileCoordsByIndex(std::int32_t, bool) {
    throw QdrError("getTileCoordsByIndex must be implemented");
}
bool QdrBaseTilemap::ray(QdrPoint&, QdrPoint&, QdrPoint*, double) {
    throw QdrError("ray must be implemented");
}
bool QdrBaseTilemap::overlapsWithCallback(QdrObject&, const TileCallback&, bool, QdrPoint*) {
    throw QdrError("overlapsWithCallback must be implemented");
}
void QdrBaseTilemap::setDirty(bool) {
    throw QdrError("setDirty must be implemented");
}

// A rectangle passed in is overwritten and returned; without one, a fresh one comes from
// QdrRect::get().
qdr::Ref<QdrRect> QdrBaseTilemap::getBounds(qdr::Ref<QdrRect> bounds) {
    if (!bounds) {
        bounds = QdrRect::get();
    }
    bounds->set(get_x(), get_y(), get_width(), get_height());
    return bounds;
}

// --- Cells, tiles and filters ---

QdrTile* QdrBaseTilemap::tileObjectAt(std::int64_t tileIndex) const noexcept {
    if (tileIndex < 0 || static_cast<std::uint64_t>(tileIndex) >= _tileObjects.size()) {
        return nullptr;
    }
    return _tileObjects[static_cast<std::size_t>(tileIndex)].get();
}

// The index is 64 bits wide so that callers can pass a row-times-width product that has not been
// cut down to 32 bits.
std::int32_t QdrBaseTilemap::dataAt(std::int64_t mapIndex) const noexcept {
    if (mapIndex < 0 || static_cast<std::uint64_t>(mapIndex) >= _data.size()) {
        return 0;
    }
    return _data[static_cast<std::size_t>(mapIndex)];
}

// Takes a tile index, that is a cell's value, not a cell's position. An index with no tile object
// does not collide.
bool QdrBaseTilemap::valueCollides(std::int32_t value) const noexcept {
    QdrTile* tile = tileObjectAt(value);
    return tile && tile->get_allowCollisions() > 0;
}

std::int32_t QdrBaseTilemap::getTile(std::int32_t x_, std::int32_t y_) {
    // Widened before multiplying: row 70000 of a map 70000 wide starts at 4,900,000,000, which a
    // 32-bit product cannot hold.
    return dataAt(static_cast<std::int64_t>(y_) * widthInTiles + x_);
}

std::int32_t QdrBaseTilemap::getTileByIndex(std::int32_t index) {
    return dataAt(index);
}

// Here the index names a tile object, whereas in getTileByIndex it names a cell.
std::int32_t QdrBaseTilemap::getTileCollisions(std::int32_t index) {
    QdrTile* tile = tileObjectAt(index);
    return tile ? tile->get_allowCollisions() : NONE;
}

// Yields cell positions in ascending order, and no value at all rather than an empty list when the
// tile is not found. Cells of the grid that _data does not reach count as tile 0.
std::optional<std::vector<std::int32_t>> QdrBaseTilemap::getTileInstances(std::int32_t index) {
    std::optional<std::vector<std::int32_t>> found;
    const std::int64_t cells = static_cast<std::int64_t>(widthInTiles) * heightInTiles;
    for (std::int64_t i = 0; i < cells; ++i) {
        if (dataAt(i) == index) {
            if (!found) {
                found.emplace();
            }
            found->push_back(static_cast<std::int32_t>(i));
        }
    }
    return found;
}

bool QdrBaseTilemap::setTile(std::int32_t x_, std::int32_t y_, std::int32_t tile, bool updateGraphics) {
    // Each coordinate needs its own check: in a map 10 tiles wide, x = 10 on row 0 would give
    // index 10, which is the first cell of row 1.
    if (x_ < 0 || y_ < 0 || x_ >= widthInTiles || y_ >= heightInTiles) {
        return false;
    }
    return setTileByIndex(static_cast<std::int32_t>(static_cast<std::int64_t>(y_) * widthInTiles + x_), tile,
                          updateGraphics);
}

bool QdrBaseTilemap::setTileByIndex(std::int32_t index, std::int32_t tile, bool updateGraphics) {
    if (index < 0 || static_cast<std::size_t>(index) >= _data.size()) {
        return false;
    }
    // Stored before any redraw step, since those steps read the cell back from _data.
    _data[static_cast<std::size_t>(index)] = tile;
    if (!updateGraphics) {
        return true;
    }
    setDirty();
    if (autoTiling == QdrTilemapAutoTiling::OFF) {
        // updateTile receives the tile index held by the cell, not the cell's position.
        updateTile(_data[static_cast<std::size_t>(index)]);
        return true;
    }
    // Keeps the division and remainder below from dividing by zero.
    if (widthInTiles <= 0) {
        return true;
    }
    // Auto-tiling depends on neighbours, so the 3 by 3 block around the cell is redone. With a
    // width of 10, index 25 is row 2, column 5, giving rows 1 to 3 and columns 4 to 6.
    const std::int64_t r0 = index / widthInTiles - 1;
    const std::int64_t c0 = index % widthInTiles - 1;
    for (std::int64_t r = r0; r < r0 + 3; ++r) {
        for (std::int64_t c = c0; c < c0 + 3; ++c) {
            // Drops neighbours beyond the edges; for index 0 this leaves at most four cells.
            // Without the column test, column -1 would land on the end of the row above.
            if (r >= 0 && r < heightInTiles && c >= 0 && c < widthInTiles) {
                const std::int64_t i = r * widthInTiles + c;
                autoTile(static_cast<std::int32_t>(i));
                // Read again here because autoTile may have changed the cell.
                updateTile(dataAt(i));
            }
        }
    }
    return true;
}

void QdrBaseTilemap::checkFilterRange(std::int32_t tile, std::int32_t range, const char* verb,
                                      std::int32_t& end) const {
    // The sum is one past the last tile, so it may equal the count: with 8 tile objects, tile 6
    // with range 2 stops at 8 and passes, while range 3 stops at 9 and throws. 64 bits keep a
    // large range from overflowing.
    const std::int64_t stop = static_cast<std::int64_t>(tile) + range;
    const auto count = static_cast<std::int64_t>(_tileObjects.size());
    if (stop > count) {
        throw QdrError("Index " + std::to_string(stop) + verb + std::to_string(count) +
                       ". Please verify the Tile (" + std::to_string(tile) + ") and Range (" +
                       std::to_string(range) + ") parameters.");
    }
    end = static_cast<std::int32_t>(stop);
}

void QdrBaseTilemap::addTileFilter(std::int32_t tile, const QdrClass* filterClass, std::int32_t collisions,
                                   QdrTileFilter::OverlapCallback overlapCallback,
                                   QdrTileFilter::ProcessCallback processCallback, std::int32_t range) {
    if (range <= 0) {
        range = 1;
    }
    std::int32_t end = 0;
    // Checked before the loop, so a range that is too long throws with no filter changed.
    checkFilterRange(tile, range, " exeeds the maximum tile index of ", end);
    const QdrClass* cls = filterClass ? filterClass : QdrClass::of<QdrObject>();
    // Filters are keyed by class name, and removeTileFilter must find them under the same name.
    const std::string key = cls ? cls->get_name() : std::string("quadrillo.QdrObject");
    // A negative start is clipped, not rejected: tile -2 with range 4 ends at 2 and covers tiles 0
    // and 1.
    for (std::int32_t i = std::max(tile, 0); i < end; ++i) {
        QdrTile* object = tileObjectAt(i);
        if (!object) {
            continue;
        }
        // The map of filters is created with the tile's first filter. A later filter under the
        // same class name replaces the earlier one.
        if (!object->filters) {
            object->filters.emplace();
        }
        (*object->filters)[key] = qdr::make<QdrTileFilter>(collisions, overlapCallback, processCallback);
    }
}

void QdrBaseTilemap::removeTileFilter(std::int32_t tile, const QdrClass* filterClass, std::int32_t range) {
    if (range <= 0) {
        range = 1;
    }
    std::int32_t end = 0;
    checkFilterRange(tile, range, " exceeds the maximum tile index of ", end);
    // Unlike in addTileFilter, a null class does not stand for QdrObject: nothing is removed,
    // though a bad range has already thrown.
    if (!filterClass) {
        return;
    }
    for (std::int32_t i = std::max(tile, 0); i < end; ++i) {
        QdrTile* object = tileObjectAt(i);
        if (object && object->filters) {
            object->filters->erase(filterClass->get_name());
        }
    }
}

// Writing through the plain result changes the map's cells without any redraw; writing to the
// simple grid leaves the map alone.
std::vector<std::int32_t>& QdrBaseTilemap::getData(bool simple) {
    if (!simple) {
        return _data;
    }
    // Rebuilt from the tiles' current collisions at each simple call, so a reference from an
    // earlier call sees the new contents.
    _simpleData.assign(_data.size(), 0);
    for (std::size_t i = 0; i < _data.size(); ++i) {
        _simpleData[i] = valueCollides(_data[i]) ? 1 : 0;
    }
    return _simpleData;
}

// --- Overlap tests ---

bool QdrBaseTilemap::overlaps(QdrBasic* objectOrGroup, bool inScreenSpace, QdrCamera* camera) {
    // Both callbacks lead to overlapsWithCallback without a position, so the map is tested where
    // it stands.
    return QdrCollisionTable::overlaps(
        {QdrCollisionTable::Kind::Tilemap, this, this, nullptr}, QdrCollisionTable::resolve(objectOrGroup),
        {.inScreenSpace = inScreenSpace,
         .camera = camera,
         .eachMember =
             [this](QdrBasic* member, double px, double py, bool screen, QdrCamera* cam) {
                 return tilemapOverlapsCallback(member, px, py, screen, cam);
             },
         .objects =
             [this](QdrObject& object, const QdrCollisionTable::Overlap&) {
                 return overlapsWithCallback(object, nullptr, false, nullptr);
             }});
}

// Something that is not a QdrObject, such as a group, goes back through overlaps, so nested groups
// are followed down to their objects. The position is not used.
bool QdrBaseTilemap::tilemapOverlapsCallback(QdrBasic* objectOrGroup, double, double, bool inScreenSpace,
                                             QdrCamera* camera) {
    if (auto* object = dynamic_cast<QdrObject*>(objectOrGroup)) {
        return overlapsWithCallback(*object, nullptr, false, nullptr);
    }
    return overlaps(objectOrGroup, inScreenSpace, camera);
}

bool QdrBaseTilemap::overlapsAt(double x_, double y_, QdrBasic* objectOrGroup, bool inScreenSpace,
                                QdrCamera* camera) {
    return QdrCollisionTable::overlaps(
        {QdrCollisionTable::Kind::Tilemap, this, this, nullptr}, QdrCollisionTable::resolve(objectOrGroup),
        {.at = true,
         .x = x_,
         .y = y_,
         .inScreenSpace = inScreenSpace,
         .camera = camera,
         .eachMember =
             [this](QdrBasic* member, double px, double py, bool screen, QdrCamera* cam) {
                 return tilemapOverlapsAtCallback(member, px, py, screen, cam);
             },
         .objects =
             [this](QdrObject& object, const QdrCollisionTable::Overlap& t) {
                 // _point is shared by all positioned tests and overwritten by the next one, so
                 // its value holds only for this call.
                 _point->set(t.x, t.y);
                 return overlapsWithCallback(object, nullptr, false, _point.get());
             }});
}

// Mirrors tilemapOverlapsCallback, but passes the position on at each level so that nested members
// are tested against the same one.
bool QdrBaseTilemap::tilemapOverlapsAtCallback(QdrBasic* objectOrGroup, double x_, double y_,
                                               bool inScreenSpace, QdrCamera* camera) {
    if (auto* object = dynamic_cast<QdrObject*>(objectOrGroup)) {
        _point->set(x_, y_);
        return overlapsWithCallback(*object, nullptr, false, _point.get());
    }
    return overlapsAt(x_, y_, objectOrGroup, inScreenSpace, camera);
}

bool QdrBaseTilemap::overlapsPoint(QdrPoint& point, bool inScreenSpace, QdrCamera* camera) {
    if (inScreenSpace) {
        if (!camera) {
            camera = QdrEngineState::camera().get();
        }
        if (camera && camera->scroll) {
            point.subtract(camera->scroll->get_x(), camera->scroll->get_y());
        }
    }
    // The coordinates go to the scratch point before the given one may return to its pool.
    qdr::Ref<QdrPoint> probe = QdrPoint::get(point.get_x(), point.get_y());
    point.putWeak();
    // The answer is held in a local so that the probe can go back to its pool before returning.
    bool result = tileAtPointAllowsCollisions(*probe);
    probe->put();
    return result;
}

bool QdrBaseTilemap::tileAtPointAllowsCollisions(QdrPoint& point) {
    // Coordinates are copied out first, because getTileIndexByCoords takes the point by mutable
    // reference and could change it. The rectangle is half-open: for a map at x = 0 and 160 wide,
    // 159.9 is inside and 160 is not.
    const double px = point.get_x();
    const double py = point.get_y();
    // Off the map's rectangle nothing collides (the index lookup would wrap or clamp into the map).
    bool inside = px >= get_x() && px < get_x() + get_width() && py >= get_y() && py < get_y() + get_height();
    std::int32_t index = getTileIndexByCoords(point);
    if (!inside || index < 0 || static_cast<std::size_t>(index) >= _data.size()) {
        return false;
    }
    return valueCollides(_data[static_cast<std::size_t>(index)]);
}
