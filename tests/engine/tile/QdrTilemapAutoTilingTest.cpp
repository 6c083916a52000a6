// Auto-tiling values, custom remaps and random replacement, in the order the loader applies them.
#include "engine/util/QdrError.h"
#include "tests/engine/tile/TilemapFixture.h"

namespace {

using QdrTilemapAutoTilingTest = TilemapFixture;

// Loads maps with auto-tiling, a remap table or random replacement set and compares the cells that
// come out. The loader applies these in a fixed order: wall shapes from the neighbours, then the
// table, then the random choices, each working on the result of the one before.
// setCustomTileMappings only stores its settings, so the tests call it before the load that uses
// them.
struct AutoCase {
    const char* name;
    std::vector<std::vector<std::int32_t>> rows;
    QdrTilemapAutoTiling mode;
    std::vector<std::int32_t> want;
};

// A wall becomes 1 plus 1 for a wall above, 2 to the right, 4 below and 8 to the left, and the
// outside of the map counts as wall. In {7, 0} the 7 has only its right side open: 1 + 1 + 4 + 8 =
// 14. ALT also looks at the diagonals of a cell walled on all four sides, so with the bottom-left
// open the middle turns from 16 into 2.
const AutoCase kAutoCases[] = {
    {"single cell AUTO", {{1}}, QdrTilemapAutoTiling::AUTO, {16}},
    {"single cell ALT", {{1}}, QdrTilemapAutoTiling::ALT, {16}},
    {"lone wall in the middle",
     {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}},
     QdrTilemapAutoTiling::AUTO,
     {0, 0, 0, 0, 1, 0, 0, 0, 0}},
    {"ring of walls",
     {{1, 1, 1}, {1, 0, 1}, {1, 1, 1}},
     QdrTilemapAutoTiling::AUTO,
     {16, 12, 16, 14, 0, 8, 16, 15, 16}},
    {"open bottom-left under AUTO",
     {{1, 1, 1}, {1, 1, 1}, {0, 1, 1}},
     QdrTilemapAutoTiling::AUTO,
     {16, 16, 16, 12, 16, 16, 0, 8, 16}},
    {"open bottom-left under ALT",
     {{1, 1, 1}, {1, 1, 1}, {0, 1, 1}},
     QdrTilemapAutoTiling::ALT,
     {16, 16, 16, 12, 2, 16, 0, 8, 16}},
    {"open corners under ALT",
     {{0, 1, 0}, {1, 1, 1}, {0, 1, 0}},
     QdrTilemapAutoTiling::ALT,
     {0, 6, 0, 11, 9, 11, 0, 6, 0}},
    {"any non-zero value is a wall", {{7, 0}}, QdrTilemapAutoTiling::AUTO, {14, 0}},
    {"OFF keeps the values", {{7, 0}}, QdrTilemapAutoTiling::OFF, {7, 0}},
};

TEST_F(QdrTilemapAutoTilingTest, WallShapesComeFromTheNeighbours) {
    for (const AutoCase& c : kAutoCases) {
        SCOPED_TRACE(c.name);
        qdr::Ref<QdrTilemap> map = mapOf(c.rows, 16, c.mode);
        EXPECT_EQ(map->getData(), c.want);
    }
}

TEST_F(QdrTilemapAutoTilingTest, AZeroWidthMapWithValuesIsLeftAlone) {
    qdr::Ref<QdrTilemap> map = qdr::make<QdrTilemap>();
    // Without columns there are no neighbours to look up, so the values stay 1 where auto-tiling
    // would have made them 16.
    map->loadMapFromArray({1, 1}, 0, 2, sheet(16), 16, 16, QdrTilemapAutoTiling::AUTO);
    EXPECT_EQ(map->getData(), (std::vector<std::int32_t>{1, 1}));
}

TEST_F(QdrTilemapAutoTilingTest, RemapTableReplacesValuesBelowItsLength) {
    qdr::Ref<QdrTilemap> map = qdr::make<QdrTilemap>();
    map->setCustomTileMappings(std::vector<std::int32_t>{0, 5, 6});
    // The table covers 0 to 2, so 1 becomes 5 and 2 becomes 6. The 3 lies past its end and is
    // kept, while -1 comes out as 0.
    map->loadMapFromArray({0, 1, 2, 3, -1}, 5, 1, sheet(8), 16, 16);
    EXPECT_EQ(map->getData(), (std::vector<std::int32_t>{0, 5, 6, 3, 0}));
}

TEST_F(QdrTilemapAutoTilingTest, RemapSeesAutoTiledValues) {
    // Seventeen entries cover every value auto-tiling can give, 0 to 16; adding 100 shows which
    // one was looked up.
    std::vector<std::int32_t> table(17);
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = static_cast<std::int32_t>(100 + i);
    }
    qdr::Ref<QdrTilemap> map = qdr::make<QdrTilemap>();
    map->setCustomTileMappings(table);
    map->loadMapFrom2DArray({{1, 0}}, sheet(16), 16, 16, QdrTilemapAutoTiling::AUTO);
    // The wall is open only on its right, giving shape 14 and then entry 114. Had the table run
    // first, the wall would have been looked up as 1.
    EXPECT_EQ(map->getData(), (std::vector<std::int32_t>{114, 100}));
}

// draw is what the random source returns on each call, and calls is how often it must be asked
// during one load.
struct RandomCase {
    const char* name;
    std::vector<std::int32_t> indices;
    std::vector<std::vector<std::int32_t>> choices;
    double draw;
    std::vector<std::int32_t> want;
    int calls;
};

// All cases start from cells 1, 2, 1. The choice is the draw times the list length, rounded down:
// 0.5 * 2 picks entry 1, while 0.49 * 2 = 0.98 picks entry 0. Each index entry that matches costs
// a draw, even with no choices to pick from, so {1, 1} needs four for two cells. In {1, 8} a cell
// that has just become 8 is not matched again.
const RandomCase kRandomCases[] = {
    {"upper half", {1}, {{7, 8}}, 0.5, {8, 2, 8}, 2},
    {"lower half", {1}, {{7, 8}}, 0.49, {7, 2, 7}, 2},
    {"last matching entry wins, each draws", {1, 1}, {{7}, {8}}, 0.0, {8, 2, 8}, 4},
    {"compares with the old value", {1, 8}, {{8}, {9}}, 0.0, {8, 2, 8}, 2},
    {"empty choice list gives 0", {2}, {{}}, 0.3, {1, 0, 1}, 1},
    {"missing choice list gives 0", {1, 2}, {{5}}, 0.3, {5, 0, 5}, 3},
    {"draw outside [0, 1) gives 0", {1}, {{7, 8}}, 1.0, {0, 2, 0}, 2},
    {"NaN draw gives 0", {1}, {{7, 8}}, std::nan(""), {0, 2, 0}, 2},
};

TEST_F(QdrTilemapAutoTilingTest, RandomReplacementDrawsPerMatchingEntry) {
    for (const RandomCase& c : kRandomCases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        qdr::Ref<QdrTilemap> map = qdr::make<QdrTilemap>();
        // A fixed source makes the outcome exact and lets the draws be counted.
        map->setCustomTileMappings(std::nullopt, c.indices, c.choices, [&] {
            ++calls;
            return c.draw;
        });
        map->loadMapFromArray({1, 2, 1}, 3, 1, sheet(10), 16, 16);
        EXPECT_EQ(map->getData(), c.want);
        EXPECT_EQ(calls, c.calls);
    }
}

TEST_F(QdrTilemapAutoTilingTest, RandomIndicesWithoutChoicesThrowButTheSettingsStay) {
    const char* kText =
        "You must provide valid 'randomChoices' if you wish to randomize tilemap indicies, please "
        "read documentation of 'setCustomTileMappings' function.";
    // The choices are once absent and once present but empty; std::in_place builds the empty list
    // inside the optional. Both must be refused.
    for (auto choices : {std::optional<std::vector<std::vector<std::int32_t>>>{},
                         std::optional<std::vector<std::vector<std::int32_t>>>{std::in_place}}) {
        qdr::Ref<QdrTilemap> map = qdr::make<QdrTilemap>();
        try {
            map->setCustomTileMappings(std::vector<std::int32_t>{0, 3}, std::vector<std::int32_t>{3},
                                       choices);
            ADD_FAILURE() << "no error";
        } catch (const QdrError& e) {
            EXPECT_STREQ(e.what(), kText);
        }
        // The stored table still remaps, and the stored random index without choices gives 0.
        map->loadMapFromArray({1, 0}, 2, 1, sheet(4), 16, 16);
        // The 1 is remapped to 3, which is a random index and so ends as 0; the 0 maps to 0 and
        // matches no random index.
        EXPECT_EQ(map->getData(), (std::vector<std::int32_t>{0, 0}));
    }
}

TEST_F(QdrTilemapAutoTilingTest, DefaultRandomSourceIsTheSharedGenerator) {
    qdr::Ref<QdrTilemap> map = qdr::make<QdrTilemap>();
    // No source is passed, so the draws cannot be foreseen and either choice is accepted below; a
    // 1 left over would mean a cell was missed.
    map->setCustomTileMappings(std::nullopt, std::vector<std::int32_t>{1},
                               std::vector<std::vector<std::int32_t>>{{4, 5}});
    map->loadMapFromArray(std::vector<std::int32_t>(50, 1), 10, 5, sheet(8), 16, 16);
    for (std::int32_t v : map->getData()) {
        EXPECT_TRUE(v == 4 || v == 5) << v;
    }
}

} // namespace
