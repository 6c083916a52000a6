// Fuzz target: the tile map loaders (CSV text, flat and nested arrays, a map image) with auto-tiling, the
// custom remaps and random indices, then a ray and a path query on what was loaded. The input is the map
// (the CSV text itself, or bytes read as cells or pixels); its last bytes also choose the loader and its
// settings, so the shipped CSV files seed it as they are.
//
// Contract: a load either raises QdrError and leaves the map as it was, or holds one tile object per
// index below the starting index plus the sheet's frames; a path runs from the start to the end through
// points on the map; a ray answers and writes a finite point.
#include "engine/QdrG.h"
#include "engine/math/QdrPoint.h"
#include "engine/tile/QdrTilemap.h"
#include "engine/util/QdrError.h"
#include "platform/display/BitmapData.h"
#include "tools/fuzz/FuzzCheck.h"
#include "tools/fuzz/FuzzEngine.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int kTile = 8;
constexpr int kSheetTiles = 17;

// A sheet of 17 tiles in one row.
qdr::Ref<platform::BitmapData> sheet() {
    auto b = qdr::make<platform::BitmapData>(kSheetTiles * kTile, kTile, true, 0);
    for (int k = 0; k < kSheetTiles; ++k) {
        b->fillRect(platform::Rectangle(k * kTile, 0, kTile, kTile),
                    static_cast<std::int32_t>(0xFF000001u + k));
    }
    return b;
}

// Settings read from the input's last bytes (0 past its start).
struct Settings {
    explicit Settings(const std::uint8_t* data, std::size_t size) : _data(data), _size(size) {}
    std::uint8_t at(std::size_t fromEnd) const { return fromEnd < _size ? _data[_size - 1 - fromEnd] : 0; }

private:
    const std::uint8_t* _data;
    std::size_t _size;
};

// Cell values: mostly small, sometimes at the edges of the integer range.
std::int32_t cellOf(std::uint8_t b) {
    constexpr std::int32_t kEdges[] = {-1, -2147483647 - 1, 2147483647, 1 << 20, 666672, 16, 17, 18};
    return b >= 248 ? kEdges[b - 248] : b % 20;
}

std::int32_t startingIndexOf(std::uint8_t b) {
    constexpr std::int32_t kLarge[] = {1024, 1025, 666672, 2147483647, -4, -2147483647 - 1, 297, 298};
    return b >= 248 ? kLarge[b - 248] : b % 6;
}

struct Snapshot {
    std::vector<std::int32_t> data;
    std::int32_t width;
    std::int32_t height;
    std::size_t tiles;
    std::int32_t startingIndex;
};

Snapshot snapshot(QdrTilemap& map) {
    return {map.getData(), map.widthInTiles, map.heightInTiles, map.get_tileObjects().size(),
            map.get_startingIndex()};
}

bool finitePoint(const QdrPoint& p) {
    return std::isfinite(p.get_x()) && std::isfinite(p.get_y());
}

void queries(QdrTilemap& map, const Settings& s) {
    const double w = map.get_width();
    const double h = map.get_height();
    fuzz::check(std::isfinite(w) && std::isfinite(h), "the map's size is finite");
    // Points on and just off the map, from the settings.
    auto coord = [](std::uint8_t b, double side) { return (b / 255.0) * (side + 2 * kTile) - kTile; };
    const double sx = coord(s.at(5), w);
    const double sy = coord(s.at(6), h);
    const double ex = coord(s.at(7), w);
    const double ey = coord(s.at(8), h);

    qdr::Ref<QdrPoint> hit = QdrPoint::get();
    map.ray(*QdrPoint::get(sx, sy), *QdrPoint::get(ex, ey), hit.get(), 1 + s.at(9) % 3);
    fuzz::check(finitePoint(*hit), "a ray writes a finite point");

    const auto path = map.findPath(*QdrPoint::get(sx, sy), *QdrPoint::get(ex, ey), (s.at(9) & 4) != 0,
                                   (s.at(9) & 8) != 0, s.at(9) >> 4 & 3);
    if (path) {
        fuzz::check(!path->empty(), "a path has points");
        // A path inside one cell is that one point, the end.
        fuzz::check(path->size() == 1 || (path->front()->get_x() == sx && path->front()->get_y() == sy),
                    "a path starts at the start");
        fuzz::check(path->back()->get_x() == ex && path->back()->get_y() == ey, "a path ends at the end");
        for (const qdr::Ref<QdrPoint>& p : *path) {
            fuzz::check(p && finitePoint(*p) && p->get_x() >= map.get_x() && p->get_x() <= map.get_x() + w &&
                            p->get_y() >= map.get_y() && p->get_y() <= map.get_y() + h,
                        "path points lie on the map");
        }
    }
    const std::int64_t cells = std::int64_t{map.widthInTiles} * map.heightInTiles;
    if (cells > 0 && cells <= 1 << 16) {
        const auto distances = map.computePathDistance(0, static_cast<std::int32_t>(cells - 1), 1, false);
        fuzz::check(!distances || distances->size() == static_cast<std::size_t>(cells),
                    "a distance field has one entry per cell");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::startEngine();
    const Settings s(data, size);
    qdr::Ref<QdrTilemap> map = qdr::make<QdrTilemap>();
    // A first, good load: a refused one must leave exactly this.
    map->loadMapFromCSV("1,2\n3,4", sheet(), kTile, kTile, std::nullopt, 2);
    const Snapshot before = snapshot(*map);

    if (s.at(4) & 1) {
        std::vector<std::int32_t> remap;
        for (std::size_t i = 0; i < s.at(4) % 24u; ++i) {
            remap.push_back(cellOf(s.at(10 + i)));
        }
        std::optional<std::vector<std::int32_t>> indices;
        std::optional<std::vector<std::vector<std::int32_t>>> choices;
        if (s.at(4) & 2) {
            indices = std::vector<std::int32_t>{cellOf(s.at(11)), cellOf(s.at(12))};
            choices = std::vector<std::vector<std::int32_t>>{{cellOf(s.at(13)), 1}, {}};
        }
        const double draw = s.at(14) / 256.0;
        map->setCustomTileMappings(remap, indices, choices, [draw] { return draw; });
    }

    const std::uint8_t kind = s.at(0) % 4;
    const std::uint8_t autoByte = s.at(1) % 4;
    const std::optional<QdrTilemapAutoTiling> autoTile =
        autoByte == 1   ? std::optional(QdrTilemapAutoTiling::AUTO)
        : autoByte == 2 ? std::optional(QdrTilemapAutoTiling::ALT)
                        : std::nullopt;
    const std::int32_t startingIndex = startingIndexOf(s.at(2));
    const std::int32_t drawIndex = s.at(3) % 4;
    const std::int32_t collideIndex = s.at(3) / 4 % 4;
    const int columns = 1 + s.at(1) / 4 % 32;
    try {
        switch (kind) {
        case 0: {
            const std::string text(reinterpret_cast<const char*>(data), size);
            map->loadMapFromCSV(text, sheet(), kTile, kTile, autoTile, startingIndex, drawIndex,
                                collideIndex);
            break;
        }
        case 1:
        case 2: {
            std::vector<std::int32_t> cells;
            for (std::size_t i = 0; i < size; ++i) {
                cells.push_back(cellOf(data[i]));
            }
            if (kind == 1) {
                // The given size need not match the cells: short arrays read 0 past their end.
                const int rows =
                    static_cast<int>(cells.size() / static_cast<std::size_t>(columns)) + s.at(5) % 3;
                map->loadMapFromArray(cells, columns, rows, sheet(), kTile, kTile, autoTile, startingIndex,
                                      drawIndex, collideIndex);
            } else {
                std::vector<std::vector<std::int32_t>> rows;
                for (std::size_t i = 0; i < cells.size(); i += static_cast<std::size_t>(columns)) {
                    rows.emplace_back(cells.begin() + static_cast<std::ptrdiff_t>(i),
                                      cells.begin() +
                                          static_cast<std::ptrdiff_t>(
                                              std::min(cells.size(), i + static_cast<std::size_t>(columns))));
                }
                map->loadMapFrom2DArray(rows, sheet(), kTile, kTile, autoTile, startingIndex, drawIndex,
                                        collideIndex);
            }
            break;
        }
        default: {
            const int rows = std::max<int>(
                1, static_cast<int>(std::min<std::size_t>(size, 4096) / static_cast<std::size_t>(columns)));
            auto image = qdr::make<platform::BitmapData>(columns, rows, true, 0);
            for (int i = 0; i < columns * rows && static_cast<std::size_t>(i) < size; ++i) {
                const std::uint32_t v = data[i] < 128 ? 0xFF000000u : 0xFF000000u | (data[i] * 0x010101u);
                image->setPixel32(i % columns, i / columns, static_cast<std::int32_t>(v));
            }
            std::vector<std::int32_t> colorMap{0, 0xFFFFFF, 0x808080};
            map->loadMapFromGraphic(image, (s.at(5) & 1) != 0, 1 + s.at(5) / 2 % 3,
                                    (s.at(5) & 64) ? &colorMap : nullptr, sheet(), kTile, kTile, autoTile,
                                    startingIndex, drawIndex, collideIndex);
            break;
        }
        }
    } catch (const QdrError& e) {
        const Snapshot after = snapshot(*map);
        fuzz::check(after.data == before.data && after.width == before.width &&
                        after.height == before.height && after.tiles == before.tiles &&
                        after.startingIndex == before.startingIndex,
                    "a refused load leaves the map as it was", e.what());
        map->destroy();
        fuzz::takeTraces();
        return 0;
    }
    const std::int32_t expectedStart = autoTile ? 1 : std::max(startingIndex, 0);
    fuzz::check(map->get_startingIndex() == expectedStart, "the starting index is the one asked for");
    fuzz::check(static_cast<std::int64_t>(map->get_tileObjects().size()) ==
                    kSheetTiles + std::int64_t{expectedStart},
                "one tile object per index below the start plus the sheet's frames");
    fuzz::check(expectedStart <= std::max<std::int64_t>(map->totalTiles, QdrBaseTilemap::kFreeStartingIndex),
                "a load builds no more tile objects than its cells and sheet can use");
    fuzz::check(map->totalTiles == static_cast<std::int32_t>(map->getData().size()), "every cell counts");
    if (autoTile && !(s.at(4) & 1)) {
        for (std::int32_t v : map->getData()) {
            fuzz::check(v <= 16, "auto-tiled cells name one of the 16 shapes or none");
        }
    }
    queries(*map, s);
    map->destroy();
    fuzz::takeTraces();
    return 0;
}
