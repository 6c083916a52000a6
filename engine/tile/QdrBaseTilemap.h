#pragma once

#include "core/Ref.h"
#include "engine/IQdrTilemapCollision.h"
#include "engine/QdrObject.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/frames/QdrFramesCollection.h"
#include "engine/system/QdrAssets.h"
#include "engine/tile/QdrTile.h"
#include "engine/tile/QdrTileFilter.h"
#include "engine/tile/QdrTilemapAutoTiling.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class QdrClass;
class QdrPoint;
class QdrRect;

// What a loader accepts as the tile pictures: ready frames, or a source the graphics cache turns into a
// graphic (an asset id, a bitmap or a graphic).
using QdrTileGraphic = std::variant<std::monostate, qdr::Ref<QdrFramesCollection>, std::string,
                                    qdr::Ref<platform::BitmapData>, qdr::Ref<QdrGraphic>>;

/// The model of a tile map: a grid of tile indexes, row by row, and one tile object per tile index. It
/// loads the grid from CSV text, flat or nested arrays, or an image; auto-tiles and remaps it; answers cell
/// queries, overlap tests and path searches. Drawing and the cell geometry belong to a subclass: the ten
/// operations below that throw "<name> must be implemented" are its part.
///
/// Map data is outside input: every read of the grid, a distance field or a remap table outside its bounds
/// reads 0, and a tile index without a tile object counts as a tile that neither shows nor collides.
class QdrBaseTilemap : public QdrObject, public IQdrTilemapCollision {
public:
    using RandomLambda = std::function<double()>;
    using Path = std::vector<qdr::Ref<QdrPoint>>;

    QdrBaseTilemap() = default;
    void construct();
    const QdrClass* get_qdrClass() const override;

    QdrTilemapAutoTiling autoTiling = QdrTilemapAutoTiling::OFF;
    std::int32_t widthInTiles = 0;
    std::int32_t heightInTiles = 0;
    std::int32_t totalTiles = 0;
    std::optional<std::vector<std::int32_t>> customTileRemap;

    void destroy() override;

    // The subclass's part.
    virtual void updateTile(std::int32_t index);
    virtual void cacheGraphics(std::int32_t tileWidth, std::int32_t tileHeight,
                               const QdrTileGraphic& graphic);
    virtual void initTileObjects();
    virtual void updateMap();
    virtual void computeDimensions();
    virtual std::int32_t getTileIndexByCoords(QdrPoint& coord);
    virtual qdr::Ref<QdrPoint> getTileCoordsByIndex(std::int32_t index, bool midpoint = true);
    virtual bool ray(QdrPoint& start, QdrPoint& end, QdrPoint* result = nullptr, double resolution = 1);
    virtual bool overlapsWithCallback(QdrObject& object, const TileCallback& callback, bool flip,
                                      QdrPoint* position);
    virtual void setDirty(bool dirty = true);

    // Loaders; each returns the map. A CSV cell that is missing or not an integer raises QdrError with
    // "String in row R, column C is not a valid integer: "..."" and leaves the map as it was.
    //
    // A load builds one tile object per tile index below the starting index plus the graphic's frame
    // count. The indices below the starting index are the ones cells name to stay without a picture, and a
    // map cannot name more of them than it has cells: a starting index above the cell count (and above
    // kFreeStartingIndex, which any map may use) raises QdrError before the load changes anything.
    static constexpr std::int32_t kFreeStartingIndex = 1024;
    virtual QdrBaseTilemap& loadMapFromCSV(const std::string& mapData, const QdrTileGraphic& tileGraphic,
                                           std::int32_t tileWidth = 0, std::int32_t tileHeight = 0,
                                           std::optional<QdrTilemapAutoTiling> autoTile = std::nullopt,
                                           std::int32_t startingIndex = 0, std::int32_t drawIndex = 1,
                                           std::int32_t collideIndex = 1);
    virtual QdrBaseTilemap& loadMapFromArray(const std::vector<std::int32_t>& mapData,
                                             std::int32_t widthInTiles_, std::int32_t heightInTiles_,
                                             const QdrTileGraphic& tileGraphic, std::int32_t tileWidth = 0,
                                             std::int32_t tileHeight = 0,
                                             std::optional<QdrTilemapAutoTiling> autoTile = std::nullopt,
                                             std::int32_t startingIndex = 0, std::int32_t drawIndex = 1,
                                             std::int32_t collideIndex = 1);
    virtual QdrBaseTilemap& loadMapFrom2DArray(const std::vector<std::vector<std::int32_t>>& mapData,
                                               const QdrTileGraphic& tileGraphic, std::int32_t tileWidth = 0,
                                               std::int32_t tileHeight = 0,
                                               std::optional<QdrTilemapAutoTiling> autoTile = std::nullopt,
                                               std::int32_t startingIndex = 0, std::int32_t drawIndex = 1,
                                               std::int32_t collideIndex = 1);
    virtual QdrBaseTilemap& loadMapFromGraphic(const QdrBitmapSource& mapGraphic, bool invert,
                                               std::int32_t scale, std::vector<std::int32_t>* colorMap,
                                               const QdrTileGraphic& tileGraphic, std::int32_t tileWidth = 0,
                                               std::int32_t tileHeight = 0,
                                               std::optional<QdrTilemapAutoTiling> autoTile = std::nullopt,
                                               std::int32_t startingIndex = 0, std::int32_t drawIndex = 1,
                                               std::int32_t collideIndex = 1);
    virtual void loadMapHelper(const QdrTileGraphic& tileGraphic, std::int32_t tileWidth = 0,
                               std::int32_t tileHeight = 0,
                               std::optional<QdrTilemapAutoTiling> autoTile = std::nullopt,
                               std::int32_t startingIndex = 0, std::int32_t drawIndex = 1,
                               std::int32_t collideIndex = 1);
    virtual void postGraphicLoad();

    // Auto-tiling and remapping.
    virtual void applyAutoTile();
    virtual void applyCustomRemap();
    virtual void randomizeIndices();
    virtual void autoTile(std::int32_t index);
    // Raises QdrError when random indices come without choices; the settings stay stored.
    virtual void
    setCustomTileMappings(std::optional<std::vector<std::int32_t>> mappings,
                          std::optional<std::vector<std::int32_t>> randomIndices = std::nullopt,
                          std::optional<std::vector<std::vector<std::int32_t>>> randomChoices = std::nullopt,
                          RandomLambda randomLambda = nullptr);

    // Cells, tiles and filters.
    virtual std::int32_t getTile(std::int32_t x_, std::int32_t y_);
    virtual std::int32_t getTileByIndex(std::int32_t index);
    virtual std::int32_t getTileCollisions(std::int32_t index);
    virtual std::optional<std::vector<std::int32_t>> getTileInstances(std::int32_t index);
    virtual bool setTile(std::int32_t x_, std::int32_t y_, std::int32_t tile, bool updateGraphics = true);
    virtual bool setTileByIndex(std::int32_t index, std::int32_t tile, bool updateGraphics = true);
    // A null class stands for QdrObject. Raises QdrError when the range passes the last tile object.
    virtual void addTileFilter(std::int32_t tile, const QdrClass* filterClass = nullptr,
                               std::int32_t collisions = QdrObject::ANY,
                               QdrTileFilter::OverlapCallback overlapCallback = nullptr,
                               QdrTileFilter::ProcessCallback processCallback = nullptr,
                               std::int32_t range = 1);
    virtual void removeTileFilter(std::int32_t tile, const QdrClass* filterClass, std::int32_t range = 1);
    // The live map data; with simple, a new 0/1 collision grid (kept until the next such call).
    virtual std::vector<std::int32_t>& getData(bool simple = false);

    bool overlaps(QdrBasic* objectOrGroup, bool inScreenSpace = false, QdrCamera* camera = nullptr) override;
    virtual bool tilemapOverlapsCallback(QdrBasic* objectOrGroup, double x_, double y_, bool inScreenSpace,
                                         QdrCamera* camera);
    bool overlapsAt(double x_, double y_, QdrBasic* objectOrGroup, bool inScreenSpace = false,
                    QdrCamera* camera = nullptr) override;
    virtual bool tilemapOverlapsAtCallback(QdrBasic* objectOrGroup, double x_, double y_, bool inScreenSpace,
                                           QdrCamera* camera);
    bool overlapsPoint(QdrPoint& point, bool inScreenSpace = false, QdrCamera* camera = nullptr) override;
    // False for a point off the map's rectangle.
    virtual bool tileAtPointAllowsCollisions(QdrPoint& point);

    // Path finding. Diagonal mode 0: none; 2: only past no wall corner; other: always.
    virtual std::optional<Path> findPath(QdrPoint& start, QdrPoint& end, bool simplify = true,
                                         bool raySimplify = false, std::int32_t diagonalPolicy = 2);
    virtual std::optional<std::vector<std::int32_t>> computePathDistance(std::int32_t startIndex,
                                                                         std::int32_t endIndex,
                                                                         std::int32_t diagonalPolicy,
                                                                         bool stopOnEnd = true);
    virtual void walkPath(const std::vector<std::int32_t>& data, std::int32_t start, Path& points);
    virtual void simplifyPath(Path& points);
    virtual void raySimplifyPath(Path& points);

    virtual qdr::Ref<QdrRect> getBounds(qdr::Ref<QdrRect> bounds = nullptr);

    // The object model's hand-off (the position-less form of overlapsWithCallback).
    bool overlapsWithCallback(QdrObject& object, const TileCallback& callback, bool flip) override {
        return overlapsWithCallback(object, callback, flip, nullptr);
    }
    bool overlapsTilemap(QdrBasic* objectOrGroup, bool inScreenSpace, QdrCamera* camera) override {
        return overlaps(objectOrGroup, inScreenSpace, camera);
    }
    bool overlapsTilemapAt(double x_, double y_, QdrBasic* objectOrGroup, bool inScreenSpace,
                           QdrCamera* camera) override {
        return overlapsAt(x_, y_, objectOrGroup, inScreenSpace, camera);
    }

    // Read access for callers and tests.
    std::int32_t get_startingIndex() const noexcept { return _startingIndex; }
    std::int32_t get_drawIndex() const noexcept { return _drawIndex; }
    std::int32_t get_collideIndex() const noexcept { return _collideIndex; }
    const std::vector<qdr::Ref<QdrTile>>& get_tileObjects() const noexcept { return _tileObjects; }
    // The tile object of a tile index, or null when there is none.
    QdrTile* tileObjectAt(std::int64_t tileIndex) const noexcept;
    // The value of a cell; 0 outside the map data.
    std::int32_t dataAt(std::int64_t mapIndex) const noexcept;

protected:
    // True when the tile object of the value collides in some direction.
    bool valueCollides(std::int32_t value) const noexcept;

    std::optional<std::vector<std::int32_t>> _randomIndices;
    std::optional<std::vector<std::vector<std::int32_t>>> _randomChoices;
    RandomLambda _randomLambda;
    std::vector<qdr::Ref<QdrTile>> _tileObjects;
    std::int32_t _startingIndex = 0;
    std::vector<std::int32_t> _data;
    std::int32_t _drawIndex = 0;
    std::int32_t _collideIndex = 0;

private:
    // Raises QdrError when a load of `cells` cells may not use the starting index (see the loaders).
    static void checkStartingIndex(std::size_t cells, std::int32_t startingIndex,
                                   std::optional<QdrTilemapAutoTiling> autoTile);
    void checkFilterRange(std::int32_t tile, std::int32_t range, const char* verb, std::int32_t& end) const;
    std::vector<std::int32_t> _simpleData;
};
