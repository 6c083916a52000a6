#include "engine/tile/QdrBaseTilemap.h"

#include "core/QdrClass.h"
#include "core/QdrNum.h"
#include "engine/QdrCamera.h"
#include "engine/group/QdrTypedGroupBase.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRandom.h"
#include "engine/math/QdrRect.h"
#include "engine/system/QdrEngineState.h"
#include "engine/util/QdrArrayUtil.h"
#include "engine/util/QdrError.h"
#include "engine/util/QdrStringUtil.h"
#include "platform/assets/Assets.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <string_view>

namespace {

std::int32_t saturate(std::int64_t v) {
    if (v > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (v < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(v);
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// A CSV cell as an integer: "0x" hexadecimal, or white space, a sign and decimal digits up to the first
// character that does not fit. Nothing when no digit can be read. Values beyond 32 bits saturate.
std::optional<std::int32_t> parseCell(std::string_view text) {
    constexpr std::int64_t kCap = std::int64_t{1} << 40;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        std::int64_t v = 0;
        for (std::size_t i = 2; i < text.size() && hexDigit(text[i]) >= 0; ++i) {
            v = std::min(v * 16 + hexDigit(text[i]), kCap);
        }
        return saturate(v);
    }
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::size_t digits = 0;
    std::int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        v = std::min(v * 10 + (text[i] - '0'), kCap);
    }
    if (digits == 0) {
        return std::nullopt;
    }
    return saturate(negative ? -v : v);
}

// Rows of CSV text: split at every line break (CR LF, CR or LF) together with the spaces and tabs on both
// sides of it; empty rows dropped.
std::vector<std::string_view> splitRows(std::string_view text) {
    std::vector<std::string_view> rows;
    std::size_t start = 0;
    bool afterBreak = false;
    auto push = [&](std::size_t begin, std::size_t end, bool trimRight) {
        if (afterBreak) {
            while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) {
                ++begin;
            }
        }
        if (trimRight) {
            while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) {
                --end;
            }
        }
        if (end > begin) {
            rows.push_back(text.substr(begin, end - begin));
        }
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\r' && c != '\n') {
            continue;
        }
        push(start, i, true);
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        }
        start = i + 1;
        afterBreak = true;
    }
    push(start, text.size(), false);
    return rows;
}

std::vector<std::string_view> splitCells(std::string_view row) {
    std::vector<std::string_view> cells;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = row.find(',', start);
        if (comma == std::string_view::npos) {
            cells.push_back(row.substr(start));
            return cells;
        }
        cells.push_back(row.substr(start, comma - start));
        start = comma + 1;
    }
}

// The given point is returned to its pool when weak, once its coordinates were read.
void putWeakOnce(QdrPoint& a, QdrPoint* b = nullptr) {
    a.putWeak();
    if (b && b != &a) {
        b->putWeak();
    }
}

} // namespace

void QdrBaseTilemap::construct() {
    QdrObject::construct();
    quadrilloType = TYPE_TILEMAP;
    set_immovable(true);
    set_moves(false);
    if (!_point) {
        _point = QdrPoint::get();
    }
}

const QdrClass* QdrBaseTilemap::get_qdrClass() const {
    return QdrClass::of<QdrBaseTilemap>();
}

void QdrBaseTilemap::destroy() {
    _data.clear();
    _data.shrink_to_fit();
    QdrObject::destroy();
}

// --- The subclass's part ---

void QdrBaseTilemap::updateTile(std::int32_t) {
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
Ref<QdrPoint> QdrBaseTilemap::getTileCoordsByIndex(std::int32_t, bool) {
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

// --- Loading ---

QdrBaseTilemap& QdrBaseTilemap::loadMapFromCSV(const std::string& mapData, const QdrTileGraphic& tileGraphic,
                                               std::int32_t tileWidth, std::int32_t tileHeight,
                                               std::optional<QdrTilemapAutoTiling> autoTile_,
                                               std::int32_t startingIndex, std::int32_t drawIndex,
                                               std::int32_t collideIndex) {
    std::string text = mapData;
    if (platform::Assets::exists(mapData)) {
        text = platform::Assets::getText(mapData).value_or(std::string());
    }
    // Parsed aside and taken over only when every cell reads, so a bad file leaves the map as it was.
    std::vector<std::int32_t> data;
    std::vector<std::string_view> rows = splitRows(text);
    std::int32_t width_ = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::string_view row = rows[r];
        if (!row.empty() && row.back() == ',') {
            row.remove_suffix(1);
        }
        std::vector<std::string_view> cells = splitCells(row);
        if (width_ == 0) {
            width_ = static_cast<std::int32_t>(std::min<std::size_t>(cells.size(), 1u << 30));
        }
        for (std::int32_t c = 0; c < width_; ++c) {
            auto column = static_cast<std::size_t>(c);
            std::optional<std::int32_t> value;
            if (column < cells.size()) {
                value = parseCell(cells[column]);
            }
            if (!value) {
                std::string cell =
                    column < cells.size() ? std::string(cells[column]) : std::string(qdr::kNullText);
                throw QdrError("String in row " + std::to_string(r) + ", column " + std::to_string(c) +
                               " is not a valid integer: \"" + cell + "\"");
            }
            data.push_back(*value < 0 ? 0 : *value);
        }
    }
    _data = std::move(data);
    heightInTiles = static_cast<std::int32_t>(std::min<std::size_t>(rows.size(), 1u << 30));
    widthInTiles = width_;
    loadMapHelper(tileGraphic, tileWidth, tileHeight, autoTile_, startingIndex, drawIndex, collideIndex);
    return *this;
}

QdrBaseTilemap& QdrBaseTilemap::loadMapFromArray(const std::vector<std::int32_t>& mapData,
                                                 std::int32_t widthInTiles_, std::int32_t heightInTiles_,
                                                 const QdrTileGraphic& tileGraphic, std::int32_t tileWidth,
                                                 std::int32_t tileHeight,
                                                 std::optional<QdrTilemapAutoTiling> autoTile_,
                                                 std::int32_t startingIndex, std::int32_t drawIndex,
                                                 std::int32_t collideIndex) {
    widthInTiles = widthInTiles_;
    heightInTiles = heightInTiles_;
    _data = mapData;
    loadMapHelper(tileGraphic, tileWidth, tileHeight, autoTile_, startingIndex, drawIndex, collideIndex);
    return *this;
}

QdrBaseTilemap& QdrBaseTilemap::loadMapFrom2DArray(const std::vector<std::vector<std::int32_t>>& mapData,
                                                   const QdrTileGraphic& tileGraphic, std::int32_t tileWidth,
                                                   std::int32_t tileHeight,
                                                   std::optional<QdrTilemapAutoTiling> autoTile_,
                                                   std::int32_t startingIndex, std::int32_t drawIndex,
                                                   std::int32_t collideIndex) {
    // No rows at all: an empty 0 x 0 map.
    widthInTiles = mapData.empty() ? 0 : static_cast<std::int32_t>(mapData.front().size());
    heightInTiles = static_cast<std::int32_t>(mapData.size());
    _data = QdrArrayUtil::flatten2DArray(mapData);
    loadMapHelper(tileGraphic, tileWidth, tileHeight, autoTile_, startingIndex, drawIndex, collideIndex);
    return *this;
}

QdrBaseTilemap& QdrBaseTilemap::loadMapFromGraphic(const QdrBitmapSource& mapGraphic, bool invert,
                                                   std::int32_t scale_, std::vector<std::int32_t>* colorMap,
                                                   const QdrTileGraphic& tileGraphic, std::int32_t tileWidth,
                                                   std::int32_t tileHeight,
                                                   std::optional<QdrTilemapAutoTiling> autoTile_,
                                                   std::int32_t startingIndex, std::int32_t drawIndex,
                                                   std::int32_t collideIndex) {
    Ref<platform::BitmapData> bitmap = QdrAssets::resolveBitmapData(mapGraphic);
    std::string csv = QdrStringUtil::bitmapToCSV(bitmap, invert, scale_, colorMap);
    return loadMapFromCSV(csv, tileGraphic, tileWidth, tileHeight, autoTile_, startingIndex, drawIndex,
                          collideIndex);
}

void QdrBaseTilemap::loadMapHelper(const QdrTileGraphic& tileGraphic, std::int32_t tileWidth,
                                   std::int32_t tileHeight, std::optional<QdrTilemapAutoTiling> autoTile_,
                                   std::int32_t startingIndex, std::int32_t drawIndex,
                                   std::int32_t collideIndex) {
    totalTiles = static_cast<std::int32_t>(std::min<std::size_t>(_data.size(), 1u << 30));
    autoTiling = autoTile_.value_or(QdrTilemapAutoTiling::OFF);
    _startingIndex = startingIndex > 0 ? startingIndex : 0;
    if (autoTiling != QdrTilemapAutoTiling::OFF) {
        _startingIndex = 1;
        drawIndex = 1;
        collideIndex = 1;
    }
    _drawIndex = drawIndex;
    _collideIndex = collideIndex;
    applyAutoTile();
    applyCustomRemap();
    randomizeIndices();
    cacheGraphics(tileWidth, tileHeight, tileGraphic);
    postGraphicLoad();
}

void QdrBaseTilemap::postGraphicLoad() {
    initTileObjects();
    computeDimensions();
    updateMap();
}

Ref<QdrRect> QdrBaseTilemap::getBounds(Ref<QdrRect> bounds) {
    if (!bounds) {
        bounds = QdrRect::get();
    }
    bounds->set(get_x(), get_y(), get_width(), get_height());
    return bounds;
}

// --- Auto-tiling and remapping ---

void QdrBaseTilemap::applyAutoTile() {
    if (autoTiling == QdrTilemapAutoTiling::OFF) {
        return;
    }
    for (std::int32_t i = 0; i < totalTiles; ++i) {
        autoTile(i);
    }
}

void QdrBaseTilemap::autoTile(std::int32_t index) {
    // A grid without columns has no neighbours to read.
    const std::int64_t w = widthInTiles;
    if (dataAt(index) == 0 || w <= 0 || index < 0 || static_cast<std::size_t>(index) >= _data.size()) {
        return;
    }
    const std::int64_t i = index;
    const std::int64_t column = i % w;
    std::int32_t value = 0;
    if (i - w < 0 || dataAt(i - w) > 0) {
        value += 1;
    }
    if (column >= w - 1 || dataAt(i + 1) > 0) {
        value += 2;
    }
    if (i + w >= totalTiles || dataAt(i + w) > 0) {
        value += 4;
    }
    if (column <= 0 || dataAt(i - 1) > 0) {
        value += 8;
    }
    if (autoTiling == QdrTilemapAutoTiling::ALT && value == 15) {
        if (column > 0 && i + w < totalTiles && dataAt(i + w - 1) <= 0) {
            value = 1;
        }
        if (column > 0 && i - w >= 0 && dataAt(i - w - 1) <= 0) {
            value = 2;
        }
        if (column < w - 1 && i - w >= 0 && dataAt(i - w + 1) <= 0) {
            value = 4;
        }
        if (column < w - 1 && i + w < totalTiles && dataAt(i + w + 1) <= 0) {
            value = 8;
        }
    }
    _data[static_cast<std::size_t>(index)] = value + 1;
}

void QdrBaseTilemap::applyCustomRemap() {
    if (!customTileRemap) {
        return;
    }
    const std::vector<std::int32_t>& table = *customTileRemap;
    for (std::int32_t i = 0; i < totalTiles && static_cast<std::size_t>(i) < _data.size(); ++i) {
        std::int32_t v = _data[static_cast<std::size_t>(i)];
        if (v < static_cast<std::int64_t>(table.size())) {
            _data[static_cast<std::size_t>(i)] = v < 0 ? 0 : table[static_cast<std::size_t>(v)];
        }
    }
}

void QdrBaseTilemap::randomizeIndices() {
    if (!_randomIndices) {
        return;
    }
    RandomLambda random = _randomLambda;
    if (!random) {
        random = [] { return QdrEngineState::random() ? QdrEngineState::random()->float_() : 0.0; };
    }
    const std::vector<std::int32_t>& indices = *_randomIndices;
    for (std::int32_t i = 0; i < totalTiles && static_cast<std::size_t>(i) < _data.size(); ++i) {
        const std::int32_t old = _data[static_cast<std::size_t>(i)];
        std::int32_t value = old;
        for (std::size_t j = 0; j < indices.size(); ++j) {
            if (old != indices[j]) {
                continue;
            }
            double r = random();
            // A missing choice list, or a draw outside it, gives 0.
            const std::vector<std::int32_t>* choices =
                _randomChoices && j < _randomChoices->size() ? &(*_randomChoices)[j] : nullptr;
            value = 0;
            if (choices && std::isfinite(r)) {
                double k = std::trunc(r * static_cast<double>(choices->size()));
                if (k >= 0 && k < static_cast<double>(choices->size())) {
                    value = (*choices)[static_cast<std::size_t>(k)];
                }
            }
        }
        _data[static_cast<std::size_t>(i)] = value;
    }
}

void QdrBaseTilemap::setCustomTileMappings(
    std::optional<std::vector<std::int32_t>> mappings, std::optional<std::vector<std::int32_t>> randomIndices,
    std::optional<std::vector<std::vector<std::int32_t>>> randomChoices, RandomLambda randomLambda) {
    customTileRemap = std::move(mappings);
    _randomIndices = std::move(randomIndices);
    _randomChoices = std::move(randomChoices);
    _randomLambda = std::move(randomLambda);
    if (_randomIndices && (!_randomChoices || _randomChoices->empty())) {
        throw QdrError(
            "You must provide valid 'randomChoices' if you wish to randomize tilemap indicies, please "
            "read documentation of 'setCustomTileMappings' function.");
    }
}

// --- Cells, tiles and filters ---

QdrTile* QdrBaseTilemap::tileObjectAt(std::int64_t tileIndex) const noexcept {
    if (tileIndex < 0 || static_cast<std::uint64_t>(tileIndex) >= _tileObjects.size()) {
        return nullptr;
    }
    return _tileObjects[static_cast<std::size_t>(tileIndex)].get();
}

std::int32_t QdrBaseTilemap::dataAt(std::int64_t mapIndex) const noexcept {
    if (mapIndex < 0 || static_cast<std::uint64_t>(mapIndex) >= _data.size()) {
        return 0;
    }
    return _data[static_cast<std::size_t>(mapIndex)];
}

bool QdrBaseTilemap::valueCollides(std::int32_t value) const noexcept {
    QdrTile* tile = tileObjectAt(value);
    return tile && tile->get_allowCollisions() > 0;
}

std::int32_t QdrBaseTilemap::getTile(std::int32_t x_, std::int32_t y_) {
    return dataAt(static_cast<std::int64_t>(y_) * widthInTiles + x_);
}

std::int32_t QdrBaseTilemap::getTileByIndex(std::int32_t index) {
    return dataAt(index);
}

std::int32_t QdrBaseTilemap::getTileCollisions(std::int32_t index) {
    QdrTile* tile = tileObjectAt(index);
    return tile ? tile->get_allowCollisions() : NONE;
}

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
    _data[static_cast<std::size_t>(index)] = tile;
    if (!updateGraphics) {
        return true;
    }
    setDirty();
    if (autoTiling == QdrTilemapAutoTiling::OFF) {
        updateTile(_data[static_cast<std::size_t>(index)]);
        return true;
    }
    if (widthInTiles <= 0) {
        return true;
    }
    const std::int64_t r0 = index / widthInTiles - 1;
    const std::int64_t c0 = index % widthInTiles - 1;
    for (std::int64_t r = r0; r < r0 + 3; ++r) {
        for (std::int64_t c = c0; c < c0 + 3; ++c) {
            if (r >= 0 && r < heightInTiles && c >= 0 && c < widthInTiles) {
                const std::int64_t i = r * widthInTiles + c;
                autoTile(static_cast<std::int32_t>(i));
                updateTile(dataAt(i));
            }
        }
    }
    return true;
}

void QdrBaseTilemap::checkFilterRange(std::int32_t tile, std::int32_t range, const char* verb,
                                      std::int32_t& end) const {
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
    checkFilterRange(tile, range, " exeeds the maximum tile index of ", end);
    const QdrClass* cls = filterClass ? filterClass : QdrClass::of<QdrObject>();
    const std::string key = cls ? cls->get_name() : std::string("quadrillo.QdrObject");
    for (std::int32_t i = std::max(tile, 0); i < end; ++i) {
        QdrTile* object = tileObjectAt(i);
        if (!object) {
            continue;
        }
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

std::vector<std::int32_t>& QdrBaseTilemap::getData(bool simple) {
    if (!simple) {
        return _data;
    }
    _simpleData.assign(_data.size(), 0);
    for (std::size_t i = 0; i < _data.size(); ++i) {
        _simpleData[i] = valueCollides(_data[i]) ? 1 : 0;
    }
    return _simpleData;
}

// --- Overlap tests ---

bool QdrBaseTilemap::overlaps(QdrBasic* objectOrGroup, bool inScreenSpace, QdrCamera* camera) {
    if (!objectOrGroup) {
        return false;
    }
    if (QdrTypedGroupBase* group = QdrTypedGroupBase::resolveGroup(objectOrGroup)) {
        return QdrTypedGroupBase::overlaps(
            [this](QdrBasic* member, double px, double py, bool screen, QdrCamera* cam) {
                return tilemapOverlapsCallback(member, px, py, screen, cam);
            },
            group, 0, 0, inScreenSpace, camera);
    }
    // Anything but an object (or a tile map, which is one) does not overlap.
    auto* object = dynamic_cast<QdrObject*>(objectOrGroup);
    return object ? overlapsWithCallback(*object, nullptr, false, nullptr) : false;
}

bool QdrBaseTilemap::tilemapOverlapsCallback(QdrBasic* objectOrGroup, double, double, bool inScreenSpace,
                                             QdrCamera* camera) {
    if (auto* object = dynamic_cast<QdrObject*>(objectOrGroup)) {
        return overlapsWithCallback(*object, nullptr, false, nullptr);
    }
    return overlaps(objectOrGroup, inScreenSpace, camera);
}

bool QdrBaseTilemap::overlapsAt(double x_, double y_, QdrBasic* objectOrGroup, bool inScreenSpace,
                                QdrCamera* camera) {
    if (!objectOrGroup) {
        return false;
    }
    if (QdrTypedGroupBase* group = QdrTypedGroupBase::resolveGroup(objectOrGroup)) {
        return QdrTypedGroupBase::overlaps(
            [this](QdrBasic* member, double px, double py, bool screen, QdrCamera* cam) {
                return tilemapOverlapsAtCallback(member, px, py, screen, cam);
            },
            group, x_, y_, inScreenSpace, camera);
    }
    auto* object = dynamic_cast<QdrObject*>(objectOrGroup);
    if (!object) {
        return false;
    }
    _point->set(x_, y_);
    return overlapsWithCallback(*object, nullptr, false, _point.get());
}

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
    Ref<QdrPoint> probe = QdrPoint::get(point.get_x(), point.get_y());
    point.putWeak();
    bool result = tileAtPointAllowsCollisions(*probe);
    probe->put();
    return result;
}

bool QdrBaseTilemap::tileAtPointAllowsCollisions(QdrPoint& point) {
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

// --- Path finding ---

std::optional<QdrBaseTilemap::Path> QdrBaseTilemap::findPath(QdrPoint& start, QdrPoint& end, bool simplify,
                                                             bool raySimplify, std::int32_t diagonalPolicy) {
    const double sx = start.get_x();
    const double sy = start.get_y();
    const double ex = end.get_x();
    const double ey = end.get_y();
    putWeakOnce(start, &end);

    // Points off the map have no cell.
    const std::int64_t cells = static_cast<std::int64_t>(widthInTiles) * heightInTiles;
    auto onMap = [&](double px, double py) {
        return px >= get_x() && px < get_x() + get_width() && py >= get_y() && py < get_y() + get_height();
    };
    if (!onMap(sx, sy) || !onMap(ex, ey)) {
        return std::nullopt;
    }
    Ref<QdrPoint> probe = QdrPoint::get(sx, sy);
    const std::int32_t startIndex = getTileIndexByCoords(*probe);
    probe->set(ex, ey);
    const std::int32_t endIndex = getTileIndexByCoords(*probe);
    probe->put();
    if (startIndex < 0 || endIndex < 0 || startIndex >= cells || endIndex >= cells) {
        return std::nullopt;
    }
    if (valueCollides(dataAt(startIndex)) || valueCollides(dataAt(endIndex))) {
        return std::nullopt;
    }
    std::optional<std::vector<std::int32_t>> distances =
        computePathDistance(startIndex, endIndex, diagonalPolicy);
    if (!distances) {
        return std::nullopt;
    }
    Path points;
    walkPath(*distances, endIndex, points);
    if (points.empty()) {
        return std::nullopt;
    }
    points.back()->set(sx, sy);
    points.front()->set(ex, ey);
    if (simplify) {
        simplifyPath(points);
    }
    if (raySimplify) {
        raySimplifyPath(points);
    }
    Path result;
    for (std::size_t i = points.size(); i-- > 0;) {
        if (points[i]) {
            result.push_back(points[i]);
        }
    }
    return result;
}

std::optional<std::vector<std::int32_t>> QdrBaseTilemap::computePathDistance(std::int32_t startIndex,
                                                                             std::int32_t endIndex,
                                                                             std::int32_t diagonalPolicy,
                                                                             bool stopOnEnd) {
    const std::int32_t w = widthInTiles;
    const std::int32_t h = heightInTiles;
    if (w <= 0 || h <= 0) {
        return std::nullopt;
    }
    const std::int64_t cells = static_cast<std::int64_t>(w) * h;
    // Sizes come from outside (an array loader checks nothing): a grid far beyond any real map is refused
    // rather than allocated.
    constexpr std::int64_t kMaxCells = std::int64_t{1} << 26;
    if (startIndex < 0 || startIndex >= cells || cells > kMaxCells) {
        return std::nullopt;
    }
    std::vector<std::int32_t> distances(static_cast<std::size_t>(cells));
    for (std::int64_t i = 0; i < cells; ++i) {
        distances[static_cast<std::size_t>(i)] = valueCollides(dataAt(i)) ? -2 : -1;
    }
    auto at = [&](std::int32_t i) -> std::int32_t& { return distances[static_cast<std::size_t>(i)]; };
    at(startIndex) = 0;
    std::int32_t d = 1;
    std::vector<std::int32_t> frontier{startIndex};
    std::vector<std::int32_t> next;
    bool found = false;
    while (!frontier.empty()) {
        next.clear();
        bool stop = false;
        for (std::int32_t c : frontier) {
            if (c == endIndex) {
                found = true;
                if (stopOnEnd) {
                    next.clear();
                    stop = true;
                    break;
                }
            }
            const std::int32_t column = c % w;
            const bool up = c >= w;
            const bool down = c / w < h - 1;
            const bool left = column > 0;
            const bool right = column < w - 1;
            auto visit = [&](std::int32_t n) {
                if (at(n) == -1) {
                    at(n) = d;
                    next.push_back(n);
                }
            };
            if (up) {
                visit(c - w);
            }
            if (right) {
                visit(c + 1);
            }
            if (down) {
                visit(c + w);
            }
            if (left) {
                visit(c - 1);
            }
            if (diagonalPolicy != 0) {
                const bool corners = diagonalPolicy == 2;
                auto open = [&](bool present, std::int32_t n) { return present && at(n) != -2; };
                if (up && right && (!corners || (open(up, c - w) && open(right, c + 1)))) {
                    visit(c - w + 1);
                }
                if (down && right && (!corners || (open(down, c + w) && open(right, c + 1)))) {
                    visit(c + w + 1);
                }
                if (down && left && (!corners || (open(down, c + w) && open(left, c - 1)))) {
                    visit(c + w - 1);
                }
                if (up && left && (!corners || (open(up, c - w) && open(left, c - 1)))) {
                    visit(c - w - 1);
                }
            }
        }
        if (stop) {
            break;
        }
        frontier.swap(next);
        ++d;
    }
    if (!found) {
        return std::nullopt;
    }
    return distances;
}

void QdrBaseTilemap::walkPath(const std::vector<std::int32_t>& data, std::int32_t start, Path& points) {
    const std::int32_t w = widthInTiles;
    const std::int32_t h = heightInTiles;
    auto distance = [&](std::int64_t i) -> std::int32_t {
        return i >= 0 && static_cast<std::uint64_t>(i) < data.size() ? data[static_cast<std::size_t>(i)] : 0;
    };
    std::int64_t cell = start;
    // Each step moves to a strictly smaller distance, so the walk ends after at most distance + 1 points.
    for (;;) {
        points.push_back(getTileCoordsByIndex(static_cast<std::int32_t>(cell)));
        const std::int32_t current = distance(cell);
        if (current <= 0 || w <= 0) {
            return;
        }
        const std::int64_t column = cell % w;
        const bool up = cell >= w;
        const bool down = cell / w < h - 1;
        const bool left = column > 0;
        const bool right = column < w - 1;
        const std::int64_t candidates[8] = {cell - w,     cell + 1,     cell + w,     cell - 1,
                                            cell - w + 1, cell + w + 1, cell + w - 1, cell - w - 1};
        const bool present[8] = {up, right, down, left, up && right, down && right, down && left, up && left};
        std::int64_t chosen = -1;
        for (int k = 0; k < 8; ++k) {
            const std::int64_t n = candidates[k];
            if (present[k] && n >= 0 && distance(n) >= 0 && distance(n) < current) {
                chosen = n;
                break;
            }
        }
        if (chosen < 0) {
            return;
        }
        cell = chosen;
    }
}

void QdrBaseTilemap::simplifyPath(Path& points) {
    if (points.size() < 3) {
        return;
    }
    Ref<QdrPoint> kept = points[0];
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        Ref<QdrPoint> node = points[i];
        Ref<QdrPoint> next = points[i + 1];
        if (!node || !next || !kept) {
            continue;
        }
        const double previousSlope = (node->get_x() - kept->get_x()) / (node->get_y() - kept->get_y());
        const double nextSlope = (node->get_x() - next->get_x()) / (node->get_y() - next->get_y());
        if (kept->get_x() == next->get_x() || kept->get_y() == next->get_y() || previousSlope == nextSlope) {
            points[i] = nullptr;
        } else {
            kept = node;
        }
    }
}

void QdrBaseTilemap::raySimplifyPath(Path& points) {
    if (points.empty()) {
        return;
    }
    Ref<QdrPoint> source = points[0];
    std::optional<std::size_t> remembered;
    for (std::size_t i = 1; i < points.size(); ++i) {
        Ref<QdrPoint> node = points[i];
        if (!node) {
            continue;
        }
        if (ray(*source, *node, _point.get())) {
            if (remembered) {
                points[*remembered] = nullptr;
            }
        } else if (remembered && points[*remembered]) {
            source = points[*remembered];
        }
        remembered = i;
    }
}
