// The tile map model: CSV rules and their error texts, the array and image loaders, the shared loader's
// indices, and the operations a subclass must supply.
#include "engine/tile/QdrBaseTilemap.h"
#include "engine/math/QdrRect.h"
#include "engine/util/QdrError.h"
#include "tests/engine/tile/TilemapFixture.h"

#include <functional>

namespace {

using QdrBaseTilemapTest = TilemapFixture;

// Loads small maps from CSV text, arrays and an image, and checks the cells, sizes, indices and
// error texts that result. Tables of cases drive the CSV and index tests, each case on a new map
// so that nothing carries over. A load that is refused must leave the earlier map whole, so the
// error tests first load a known map and then look for its cells and tile objects. The number of
// tile objects is the starting index plus the tiles in the sheet, which makes it a quick sign of
// which load took effect. The last test calls the base class directly, where the operations left
// to subclasses throw.
struct CsvCase {
    const char* name;
    const char* text;
    std::int32_t width;
    std::int32_t height;
    std::vector<std::int32_t> data;
};

// The first row sets the width: in "1,2\n3,4,5" it is 2, so the 5 is dropped. Reading a cell stops
// at the first character that does not fit, so " 7abc" gives 7, and " 0x1F" gives 0 because the
// hex prefix counts only at the very start of the cell. A negative such as -3 is stored as 0, and
// values too large for 32 bits stop at 2147483647.
const CsvCase kCsvCases[] = {
    {"plain rows", "1,2,3\n4,5,6\n", 3, 2, {1, 2, 3, 4, 5, 6}},
    {"final commas and CR LF", "1,2,3,\r\n4,5,6,", 3, 2, {1, 2, 3, 4, 5, 6}},
    {"lone CR breaks", "1,2\r3,4", 2, 2, {1, 2, 3, 4}},
    {"blank and white rows skipped", "\n1,2\n  \t \n\n3,4\n\t\n", 2, 2, {1, 2, 3, 4}},
    {"spaces around breaks", "1,2   \n   3,4", 2, 2, {1, 2, 3, 4}},
    {"extra cells ignored", "1,2\n3,4,5", 2, 2, {1, 2, 3, 4}},
    {"negatives, trailing text, hex", "-3, 7abc,0x1F", 3, 1, {0, 7, 31}},
    {"space before hex is decimal 0", " 0x1F,0X10,0x", 3, 1, {0, 16, 0}},
    {"signs", "+5,-0", 2, 1, {5, 0}},
    {"huge values saturate", "99999999999999,0xFFFFFFFFFFFF", 2, 1, {2147483647, 2147483647}},
    {"empty text", "", 0, 0, {}},
    {"blank lines only", " \n\t\r\n ", 0, 0, {}},
};

TEST_F(QdrBaseTilemapTest, CsvRowsCellsAndIntegersFollowTheRules) {
    for (const CsvCase& c : kCsvCases) {
        SCOPED_TRACE(c.name);
        qdr::Ref<QdrTilemap> map = qdr::make<QdrTilemap>();
        map->loadMapFromCSV(c.text, sheet(4), 16, 16);
        EXPECT_EQ(map->widthInTiles, c.width);
        EXPECT_EQ(map->heightInTiles, c.height);
        EXPECT_EQ(map->getData(), c.data);
        // Holds for the empty texts too, where the width, height and total are all 0.
        EXPECT_EQ(map->totalTiles, static_cast<std::int32_t>(c.data.size()));
    }
}

// Input that must be refused, with the exact text of the error it raises.
struct CsvError {
    const char* text;
    const char* message;
};

// Rows and columns count from 0, and blank rows are dropped first, so the x on the fourth line is
// reported in row 1. A row that is too short reports "null" for its first absent cell. In "1,2,,"
// one final comma is forgiven and the empty third cell fails. The bad cell is quoted with its
// spaces, as in " -".
const CsvError kCsvErrors[] = {
    {"1,2,3\n4,5", "String in row 1, column 2 is not a valid integer: \"null\""},
    {"1,2,,", "String in row 0, column 2 is not a valid integer: \"\""},
    {"1,2\n\n  \nx,4", "String in row 1, column 0 is not a valid integer: \"x\""},
    {"1, -,3", "String in row 0, column 1 is not a valid integer: \" -\""},
    {"assets/no/such/map.csv",
     "String in row 0, column 0 is not a valid integer: \"assets/no/such/map.csv\""},
};

TEST_F(QdrBaseTilemapTest, BadCsvStopsWithItsTextAndLeavesTheMapAsItWas) {
    for (const CsvError& c : kCsvErrors) {
        SCOPED_TRACE(c.text);
        qdr::Ref<QdrTilemap> map = qdr::make<QdrTilemap>();
        // The good map uses a sheet of 8 tiles and the bad load one of 4, so a load that got as
        // far as the tiles would show as a changed object count.
        map->loadMapFromCSV("7,7\n7,7", sheet(8), 16, 16);
        try {
            map->loadMapFromCSV(c.text, sheet(4), 16, 16);
            ADD_FAILURE() << "no error";
        } catch (const QdrError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(map->getData(), (std::vector<std::int32_t>{7, 7, 7, 7}));
        EXPECT_EQ(map->widthInTiles, 2);
        EXPECT_EQ(map->heightInTiles, 2);
        // Still the 8 objects of the first load: the text is checked in full before the tiles are
        // replaced.
        EXPECT_EQ(map->get_tileObjects().size(), 8u);
    }
}

TEST_F(QdrBaseTilemapTest, MapDataNamingATextAssetLoadsThatText) {
    qdr::Ref<QdrTilemap> map = qdr::make<QdrTilemap>();
    // The string names an existing asset, so the asset's text is parsed. A name without an asset
    // is parsed as CSV itself, which is how the path among the error cases comes to fail at row 0,
    // column 0.
    map->loadMapFromCSV("tests/data/tilemaps/small.csv", sheet(4), 16, 16);
    EXPECT_EQ(map->widthInTiles, 3);
    EXPECT_EQ(map->heightInTiles, 2);
    EXPECT_EQ(map->getData(), (std::vector<std::int32_t>{0, 1, 2, 3, 0, 1}));
}

TEST_F(QdrBaseTilemapTest, ArrayLoadersCopyAndFlattenWithoutChecks) {
    std::vector<std::int32_t> values{1, -2, 3, 4};
    qdr::Ref<QdrTilemap> map = qdr::make<QdrTilemap>();
    // Four values for a 3 by 3 map are accepted, and so is -2, which the CSV loader would store as
    // 0.
    map->loadMapFromArray(values, 3, 3, sheet(4), 16, 16);
    // Changed after the load to show that the map keeps its own copy.
    values[0] = 9;
    EXPECT_EQ(map->getData(), (std::vector<std::int32_t>{1, -2, 3, 4}));
    EXPECT_EQ(map->getTileByIndex(8), 0); // short arrays read 0 past their end
    EXPECT_EQ(map->getTileByIndex(-1), 0);

    // Width comes from the first row and height from the number of rows, but the values are simply
    // joined. The short second row therefore shifts what follows: the 4 that opens the third row
    // ends up in row 1, column 1.
    map->loadMapFrom2DArray({{1, 2}, {3}, {4, 5, 6}}, sheet(4), 16, 16);
    EXPECT_EQ(map->widthInTiles, 2);
    EXPECT_EQ(map->heightInTiles, 3);
    EXPECT_EQ(map->getData(), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));

    // With no first row to measure, the width is 0 as well.
    map->loadMapFrom2DArray({}, sheet(4), 16, 16);
    EXPECT_EQ(map->widthInTiles, 0);
    EXPECT_EQ(map->heightInTiles, 0);
}

// A starting index builds one tile object per index below it: a load may not ask for more of them than
// its map has cells (or than the few any map may keep), and a refused load leaves the map as it was.
TEST_F(QdrBaseTilemapTest, StartingIndexBeyondTheCellsIsRefusedBeforeAnythingIsBuilt) {
    const std::string csv = platform::Assets::getText("tests/data/tilemaps/cells-297.csv").value();
    qdr::Ref<QdrTilemap> parsed = qdr::make<QdrTilemap>();
    // Parsed once so that the array loaders get exactly the cells the CSV loader sees.
    parsed->loadMapFromCSV(csv, sheet(17), 16, 16);
    const std::vector<std::int32_t> cells = parsed->getData();
    ASSERT_EQ(cells.size(), 297u);
    std::vector<std::vector<std::int32_t>> rows;
    for (std::size_t r = 0; r < 11; ++r) {
        // Row r takes cells r * 27 up to r * 27 + 27, so row 10 ends at 297, the last cell.
        rows.emplace_back(cells.begin() + static_cast<std::ptrdiff_t>(r * 27),
                          cells.begin() + static_cast<std::ptrdiff_t>(r * 27 + 27));
    }
    using Load = std::function<void(QdrTilemap&, std::int32_t)>;
    // Each loader is wrapped to take only the starting index. Auto-tiling is left unset, because
    // switching it on would replace that index.
    const std::pair<const char*, Load> loaders[] = {
        {"CSV",
         [&](QdrTilemap& m, std::int32_t s) { m.loadMapFromCSV(csv, sheet(17), 16, 16, std::nullopt, s); }},
        {"array",
         [&](QdrTilemap& m, std::int32_t s) {
             m.loadMapFromArray(cells, 27, 11, sheet(17), 16, 16, std::nullopt, s);
         }},
        {"2D array", [&](QdrTilemap& m,
                         std::int32_t s) { m.loadMapFrom2DArray(rows, sheet(17), 16, 16, std::nullopt, s); }},
    };
    for (const auto& [name, load] : loaders) {
        // 1025 is the first value past the limit and 2147483647 the largest an index can hold;
        // building objects for it before the check would exhaust memory.
        for (std::int32_t start : {666672, 1025, 2147483647}) {
            SCOPED_TRACE(std::string(name) + " from " + std::to_string(start));
            qdr::Ref<QdrTilemap> map = qdr::make<QdrTilemap>();
            // Starts at 3 with a sheet of 8, which gives the 11 tile objects looked for after the
            // refusal.
            map->loadMapFromCSV("7,7\n7,7", sheet(8), 16, 16, std::nullopt, 3);
            try {
                load(*map, start);
                ADD_FAILURE() << "no error";
            } catch (const QdrError& e) {
                // The limit is the larger of the cell count and 1024, so 297 cells still allow
                // 1024.
                EXPECT_EQ(std::string(e.what()), "Starting index " + std::to_string(start) +
                                                     " is more than a map of 297 cells can use (at most "
                                                     "1024): the map was not loaded.");
            }
            EXPECT_EQ(map->getData(), (std::vector<std::int32_t>{7, 7, 7, 7}));
            EXPECT_EQ(map->widthInTiles, 2);
            EXPECT_EQ(map->totalTiles, 4);
            // The old index must survive as well: it belongs with the old tile objects, and a new
            // one beside them would put the two out of step.
            EXPECT_EQ(map->get_startingIndex(), 3);
            EXPECT_EQ(map->get_tileObjects().size(), 11u);
        }
        // Up to the free allowance, and with auto-tiling (which starts at 1), the load goes through.
        qdr::Ref<QdrTilemap> map = qdr::make<QdrTilemap>();
        load(*map, QdrBaseTilemap::kFreeStartingIndex);
        // One object for each index from 0 to 1023, then the 17 tiles of the sheet.
        EXPECT_EQ(map->get_tileObjects().size(), 1024u + 17u);
    }
    // A map with more cells than the allowance may start as high as its cell count.
    qdr::Ref<QdrTilemap> big = qdr::make<QdrTilemap>();
    // With 2000 cells the cell count is the limit, so 2000 passes and the 2001 tried next does
    // not.
    big->loadMapFromArray(std::vector<std::int32_t>(2000, 1), 40, 50, sheet(2), 16, 16, std::nullopt, 2000);
    EXPECT_EQ(big->get_tileObjects().size(), 2002u);
    EXPECT_THROW(big->loadMapFromArray(std::vector<std::int32_t>(2000, 1), 40, 50, sheet(2), 16, 16,
                                       std::nullopt, 2001),
                 QdrError);
    // Auto-tiling sets the start to 1 before the limit is applied, so even the largest value
    // passes on a map of three cells.
    big->loadMapFromArray({1, 2, 3}, 3, 1, sheet(2), 16, 16, QdrTilemapAutoTiling::AUTO, 2147483647);
    EXPECT_EQ(big->get_startingIndex(), 1);
}

TEST_F(QdrBaseTilemapTest, ImageLoaderReadsPixelsAsCells) {
    // A fully white image, so that only the two pixels set next differ from the background.
    auto image = qdr::make<platform::BitmapData>(3, 2, true, static_cast<std::int32_t>(0xFFFFFFFFu));
    image->setPixel32(1, 0, static_cast<std::int32_t>(0xFF000000u));
    image->setPixel32(2, 1, static_cast<std::int32_t>(0xFF000000u));
    qdr::Ref<QdrTilemap> map = qdr::make<QdrTilemap>();
    map->loadMapFromGraphic(image, false, 1, nullptr, sheet(4), 16, 16);
    EXPECT_EQ(map->widthInTiles, 3);
    EXPECT_EQ(map->heightInTiles, 2);
    // Cells follow the pixels row by row: black at (1, 0) is cell 1 and black at (2, 1) is cell 1
    // * 3 + 2 = 5. Both become 1, and white becomes 0.
    EXPECT_EQ(map->getData(), (std::vector<std::int32_t>{0, 1, 0, 0, 0, 1}));
}

// The indices passed to a load and, with the want prefix, those the map must report afterwards.
struct IndexCase {
    const char* name;
    std::optional<QdrTilemapAutoTiling> autoTile;
    std::int32_t starting, draw, collide;
    std::int32_t wantStarting, wantDraw, wantCollide;
};

// A negative start is raised to 0 while the other two stay as given. Under AUTO or ALT all three
// become 1, whatever was passed, so the 5 and 7 are discarded.
const IndexCase kIndexCases[] = {
    {"as given", std::nullopt, 2, 3, 4, 2, 3, 4},
    {"negative start", QdrTilemapAutoTiling::OFF, -4, 1, 1, 0, 1, 1},
    {"AUTO forces 1", QdrTilemapAutoTiling::AUTO, 0, 5, 7, 1, 1, 1},
    {"ALT forces 1", QdrTilemapAutoTiling::ALT, 0, 5, 7, 1, 1, 1},
};

TEST_F(QdrBaseTilemapTest, SharedLoaderSetsTheIndices) {
    for (const IndexCase& c : kIndexCases) {
        SCOPED_TRACE(c.name);
        qdr::Ref<QdrTilemap> map = qdr::make<QdrTilemap>();
        map->loadMapFromCSV("0,1", sheet(4), 16, 16, c.autoTile, c.starting, c.draw, c.collide);
        EXPECT_EQ(map->get_startingIndex(), c.wantStarting);
        EXPECT_EQ(map->get_drawIndex(), c.wantDraw);
        EXPECT_EQ(map->get_collideIndex(), c.wantCollide);
        // A load without a mode must leave the map at OFF.
        EXPECT_EQ(map->autoTiling, c.autoTile.value_or(QdrTilemapAutoTiling::OFF));
        // The corrected start counts, not the one passed: for -4 there are 4 + 0 objects, under
        // AUTO 4 + 1.
        EXPECT_EQ(map->get_tileObjects().size(), static_cast<std::size_t>(4 + c.wantStarting));
    }
}

TEST_F(QdrBaseTilemapTest, GetBoundsFillsAGivenOrANewRectangle) {
    qdr::Ref<QdrTilemap> map = mapOf({{1, 2, 3}, {1, 2, 3}});
    map->setPosition(5, 6);
    qdr::Ref<QdrRect> fresh = map->getBounds();
    // Three columns and two rows of 16-pixel tiles make 48 by 32, placed at the map's position.
    EXPECT_EQ(std::vector<double>({fresh->x, fresh->y, fresh->width, fresh->height}),
              std::vector<double>({5, 6, 48, 32}));
    qdr::Ref<QdrRect> given = QdrRect::get();
    // The caller's rectangle is filled and handed back as the same object, so the result must not
    // be treated as a second one.
    EXPECT_EQ(map->getBounds(given), given);
    EXPECT_DOUBLE_EQ(given->width, 48);
}

TEST_F(QdrBaseTilemapTest, APlainModelThrowsForEachMissingOperation) {
    qdr::Ref<QdrBaseTilemap> base = qdr::make<QdrBaseTilemap>();
    qdr::Ref<QdrObject> other = qdr::make<QdrObject>();
    qdr::Ref<QdrPoint> p = QdrPoint::get();
    // Each message is both the expected error and the label of a failure. The overlaps entry
    // expects the name overlapsWithCallback because overlaps does its work through that method.
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"updateTile must be implemented", [&] { base->updateTile(0); }},
        {"cacheGraphics must be implemented", [&] { base->cacheGraphics(0, 0, {}); }},
        {"initTileObjects must be implemented", [&] { base->initTileObjects(); }},
        {"updateMap must be implemented", [&] { base->updateMap(); }},
        {"computeDimensions must be implemented", [&] { base->computeDimensions(); }},
        {"getTileIndexByCoords must be implemented", [&] { base->getTileIndexByCoords(*p); }},
        {"getTileCoordsByIndex must be implemented", [&] { base->getTileCoordsByIndex(0); }},
        {"ray must be implemented", [&] { base->ray(*p, *p); }},
        {"overlapsWithCallback must be implemented", [&] { base->overlaps(other.get()); }},
        {"setDirty must be implemented", [&] { base->setDirty(); }},
    };
    for (const auto& [message, call] : calls) {
        try {
            call();
            ADD_FAILURE() << message << ": no error";
        } catch (const QdrError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
    // Set up by the base class itself, so they hold without a subclass or a loaded map.
    EXPECT_EQ(base->quadrilloType, QdrBasic::TYPE_TILEMAP);
    EXPECT_TRUE(base->get_immovable());
    EXPECT_FALSE(base->get_moves());
}

} // namespace
