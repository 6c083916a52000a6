// The tile-by-tile overlap with its filters, separation against the map, rays and their impact points,
// and the cells of a tile index.
#include "engine/QdrSprite.h"
#include "tests/engine/tile/TilemapFixture.h"

#include <cmath>

namespace {

using QdrTilemapCollisionTest = TilemapFixture;

// Sets objects and rays against small maps of 16-pixel tiles and checks which cells count as hit.
// overlapsWithCallback goes through the cells near the object, moves the tile object for each
// cell's value into place, applies its filter and passes real overlaps to the callback. One tile
// object serves all cells with the same value, so its position and mapIndex must be read inside
// the callback. ray goes along a line to the first solid tile and reports the impact point
// relative to the map, while separation builds on the same overlap walk.
TEST_F(QdrTilemapCollisionTest, OnlyCellsUnderTheObjectAreExamined) {
    std::vector<std::vector<std::int32_t>> rows(5, std::vector<std::int32_t>(5, 1));
    qdr::Ref<QdrTilemap> map = mapOf(rows);
    // The box spans 20 to 30 both ways and so lies inside cell 1, which covers 16 to 32.
    qdr::Ref<QdrObject> object = qdr::make<QdrObject>(20, 20, 10, 10);
    std::vector<std::pair<double, double>> seen;
    map->overlapsWithCallback(
        *object,
        [&](QdrObject& tile, QdrObject&) {
            // The position is copied at once, because the same tile object is moved on to the next
            // cell afterwards.
            seen.emplace_back(tile.get_x(), tile.get_y());
            return true;
        },
        false);
    // Cells 1..2 in both directions are examined; only the one the box overlaps reaches the callback, and
    // the shared tile object stays on the last cell examined.
    EXPECT_EQ(seen, (std::vector<std::pair<double, double>>{{16, 16}}));
    EXPECT_DOUBLE_EQ(map->get_tileObjects()[1]->get_x(), 32);
    EXPECT_DOUBLE_EQ(map->get_tileObjects()[1]->get_y(), 32);
}

TEST_F(QdrTilemapCollisionTest, TouchingEdgesDoNotOverlapAndPassiveTilesNeverCount) {
    // The solid tile covers x from 16 to 32 in the top row.
    qdr::Ref<QdrTilemap> map = mapOf({{0, 1}, {0, 0}});
    qdr::Ref<QdrObject> object = qdr::make<QdrObject>(6, 0, 10, 10);
    int calls = 0;
    // The comma expression counts the call and then returns true, which accepts the overlap.
    auto count = [&](QdrObject&, QdrObject&) { return ++calls, true; };
    EXPECT_FALSE(map->overlapsWithCallback(*object, count, false)); // right edge on the tile's left edge
    // The right edge goes from 16 to 17, one pixel into the tile.
    object->set_x(7);
    EXPECT_TRUE(map->overlapsWithCallback(*object, count, false));
    EXPECT_EQ(calls, 1); // the passive tile 0 under the object never reaches the callback
}

TEST_F(QdrTilemapCollisionTest, SeparationPassesThePairInTheCallersOrder) {
    qdr::Ref<QdrTilemap> map = mapOf({{0, 1}, {0, 0}});
    qdr::Ref<QdrObject> mover = qdr::make<QdrObject>(0, 0, 10, 10);
    // Separation works from the movement since the last position, so last must be set before the
    // mover is placed.
    mover->last->set(0, 0);
    mover->set_x(8); // moved 8 right into the wall at x = 16
    // Keeps the first argument and whether the second was the mover, which is enough to tell the
    // two orders apart.
    std::vector<std::pair<const QdrObject*, bool>> order;
    auto record = [&](QdrObject& a, QdrObject& b) {
        order.emplace_back(&a, &b == mover.get());
        return false;
    };
    // With true the object comes first and the tile second; with false it is the other way round.
    map->overlapsWithCallback(*mover, record, true);
    map->overlapsWithCallback(*mover, record, false);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0].first, mover.get());
    EXPECT_TRUE(order[1].second);

    EXPECT_TRUE(QdrObject::separateX(*map, *mover));
    // The mover is 10 wide and the wall begins at 16, so it is pushed back to 6.
    EXPECT_DOUBLE_EQ(mover->get_x(), 6);
    // The first separation changed the position, so the same movement is set up again for the
    // opposite order of arguments.
    mover->set_x(8);
    mover->last->set(0, 0);
    EXPECT_TRUE(QdrObject::separateX(*mover, *map));
    EXPECT_DOUBLE_EQ(mover->get_x(), 6);
}

TEST_F(QdrTilemapCollisionTest, TilesMoveWithTheMapAndFiltersHaveTheirSay) {
    qdr::Ref<QdrTilemap> map = mapOf({{2, 2}});
    // With last at 0 and x at 5 the map counts as having moved 5 to the right.
    map->last->set(0, 0);
    map->set_x(5);
    // Once 20 wide, the sprite covers 6 to 26 and so meets both tiles, at 5 to 21 and 21 to 37.
    qdr::Ref<QdrSprite> sprite = qdr::make<QdrSprite>(6, 0);
    sprite->setSize(20, 10);
    std::vector<double> lastX;
    map->overlapsWithCallback(
        *sprite,
        [&](QdrObject& tile, QdrObject&) {
            lastX.push_back(tile.last->get_x() - tile.get_x());
            return true;
        },
        false);
    // Each tile takes over the map's movement: its last position lies 5 to the left of the present
    // one. Separation would misjudge a moving map without this.
    EXPECT_EQ(lastX, (std::vector<double>{-5, -5}));

    // tileSides is set on the map beforehand and filterSides comes with the filter; an empty
    // process means that no process callback is given.
    struct FilterCase {
        const char* name;
        std::int32_t tileSides;
        std::int32_t filterSides;
        std::optional<bool> process;
        bool wantResult;
        int wantMain;
        int wantOverlapCallbacks;
    };
    // The filter's sides override the tile's own while the overlap is tested. With NONE the main
    // callback is skipped, yet the filter's own callback still runs for both cells. A process
    // callback that returns false stops both of them.
    const FilterCase cases[] = {
        {"filter makes a passive tile collide", QdrObject::NONE, QdrObject::ANY, std::nullopt, true, 2, 2},
        {"filter makes a solid tile passive", QdrObject::ANY, QdrObject::NONE, std::nullopt, false, 0, 2},
        {"process callback refuses", QdrObject::ANY, QdrObject::ANY, false, false, 0, 0},
        {"process callback accepts", QdrObject::ANY, QdrObject::ANY, true, true, 2, 2},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        qdr::Ref<QdrTilemap> m = mapOf({{2, 2}});
        m->set_allowCollisions(c.tileSides);
        int main = 0;
        int overlapCalls = 0;
        std::vector<std::int32_t> mapIndexes;
        // Stays empty unless the case supplies an answer, so the filter is also tried without one.
        QdrTileFilter::ProcessCallback process;
        if (c.process) {
            process = [&c](QdrTile&, QdrObject&) { return *c.process; };
        }
        // Bound to tile value 2 and to sprites, which is why the moving object in this test is a
        // QdrSprite and not a plain QdrObject.
        m->addTileFilter(
            2, QdrClass::of<QdrSprite>(), c.filterSides,
            [&](QdrTile& tile, QdrObject&) {
                ++overlapCalls;
                // Both cells share one tile object, so mapIndex is the only thing that tells them
                // apart, and it changes with each cell.
                mapIndexes.push_back(tile.mapIndex);
            },
            process);
        EXPECT_EQ(m->overlapsWithCallback(
                      *sprite, [&](QdrObject&, QdrObject&) { return ++main, true; }, false),
                  c.wantResult);
        EXPECT_EQ(main, c.wantMain);
        EXPECT_EQ(overlapCalls, c.wantOverlapCallbacks);
        if (c.wantOverlapCallbacks == 2) {
            EXPECT_EQ(mapIndexes, (std::vector<std::int32_t>{0, 1}));
        }
        EXPECT_EQ(m->get_tileObjects()[2]->get_allowCollisions(), c.tileSides); // restored
    }
}

TEST_F(QdrTilemapCollisionTest, ABadCellValueIsPassedOver) {
    qdr::Ref<QdrTilemap> map = qdr::make<QdrTilemap>();
    // With 4 tiles, -1, 99 and 2147483647 have no tile object to refer to. Only the 1 in the third
    // cell, x from 32 to 48, can be hit.
    map->loadMapFromArray({-1, 99, 1, 2147483647}, 4, 1, sheet(4), 16, 16);
    qdr::Ref<QdrObject> object = qdr::make<QdrObject>(0, 0, 64, 16);
    int calls = 0;
    EXPECT_TRUE(map->overlapsWithCallback(
        *object, [&](QdrObject&, QdrObject&) { return ++calls, true; }, false));
    EXPECT_EQ(calls, 1);
    qdr::Ref<QdrPoint> a = QdrPoint::get(8, 8);
    qdr::Ref<QdrPoint> b = QdrPoint::get(60, 8);
    qdr::Ref<QdrPoint> hit = QdrPoint::get();
    EXPECT_FALSE(map->ray(*a, *b, hit.get()));
    // The ray starts at x = 8, passes through the cell holding 99 and stops at the left edge of
    // the good tile.
    EXPECT_DOUBLE_EQ(hit->get_x(), 32);
}

// clear is the expected return value of ray, and the hit fields are the impact point, or -1 where
// the point must stay untouched.
struct RayCase {
    const char* name;
    double mapX, mapY;
    double sx, sy, ex, ey;
    double resolution;
    bool clear;
    double hitX, hitY;
};

// The solid tiles fill x from 64 to 80 in the top two rows. Moving the map by 100 still gives 64,
// since the map's position is taken off. The diagonal falls 20 over 80 pixels, so at x = 64 it is
// at 24 - 56 / 4 = 10. Upward rays meet the bottom edge of the second row at 32. A resolution of 0
// counts as clear at once and leaves the point alone.
const RayCase kRayCases[] = {
    {"along a row to a solid tile", 0, 0, 8, 8, 100, 8, 1, false, 64, 8},
    {"the same with the map moved", 100, 0, 108, 8, 200, 8, 1, false, 64, 8},
    {"from the right", 0, 0, 100, 8, 60, 8, 1, false, 80, 8},
    {"upward onto the bottom edge", 0, 0, 72, 40, 72, 4, 1, false, 72, 32},
    {"diagonal onto a vertical edge", 0, 0, 8, 24, 88, 4, 1, false, 64, 10},
    {"coinciding ends", 0, 0, 8, 8, 8, 8, 1, true, -1, -1},
    {"nothing in the way", 0, 0, 8, 40, 100, 40, 1, true, -1, -1},
    {"finer resolution", 0, 0, 8, 8, 100, 8, 2, false, 64, 8},
    {"outside the map", 0, 0, -50, -50, -10, -10, 1, true, -1, -1},
    {"endless resolution is refused", 0, 0, 8, 8, 100, 8, 0, true, -1, -1},
};

TEST_F(QdrTilemapCollisionTest, RaysReportTheFirstSolidTileInMapCoordinates) {
    for (const RayCase& c : kRayCases) {
        SCOPED_TRACE(c.name);
        qdr::Ref<QdrTilemap> map =
            mapOf({{0, 0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 0, 0, 0}});
        map->setPosition(c.mapX, c.mapY);
        // Weak points are meant for a single use, so the ray takes them over and the caller should
        // not go on using them.
        qdr::Ref<QdrPoint> start = QdrPoint::weak(c.sx, c.sy);
        qdr::Ref<QdrPoint> end = QdrPoint::weak(c.ex, c.ey);
        // Starting from (-1, -1) makes it visible when a clear ray writes to the point.
        qdr::Ref<QdrPoint> hit = QdrPoint::get(-1, -1);
        EXPECT_EQ(map->ray(*start, *end, hit.get(), c.resolution), c.clear);
        EXPECT_NEAR(hit->get_x(), c.hitX, 1e-9);
        EXPECT_NEAR(hit->get_y(), c.hitY, 1e-9);
        // The weak mark must be gone on every path, including coinciding ends and a refused
        // resolution.
        EXPECT_FALSE(start->get_weak());
        EXPECT_FALSE(end->get_weak());
    }
}

TEST_F(QdrTilemapCollisionTest, RaysOnTheFarEdgeStayInTheLastColumn) {
    // The cell right of the last column would be the next row's first, which is solid.
    qdr::Ref<QdrTilemap> map = mapOf({{0, 0}, {1, 0}});
    // The map is 32 wide, so x = 32 works out as column 2, one past the end. Kept in column 1, the
    // ray meets only the 0 there.
    qdr::Ref<QdrPoint> start = QdrPoint::get(32, 2);
    qdr::Ref<QdrPoint> end = QdrPoint::get(32, 14);
    EXPECT_TRUE(map->ray(*start, *end));
    qdr::Ref<QdrTilemap> empty = qdr::make<QdrTilemap>();
    EXPECT_TRUE(empty->ray(*start, *end)); // no tile size: nothing to sample
}

TEST_F(QdrTilemapCollisionTest, TileCoordsListTheCellsOfAnIndex) {
    qdr::Ref<QdrTilemap> map = mapOf({{0, 0}, {0, 0}});
    // An index without cells gives no list at all, not an empty one, so the result must be tested
    // before it is used.
    EXPECT_EQ(map->getTileCoords(3), std::nullopt);
    // Centres are the default: half a tile, 8, is added to each corner.
    std::optional<std::vector<qdr::Ref<QdrPoint>>> centres = map->getTileCoords(0);
    ASSERT_TRUE(centres);
    EXPECT_EQ(coords(*centres), (std::vector<std::pair<double, double>>{{8, 8}, {24, 8}, {8, 24}, {24, 24}}));
    map->setPosition(100, 50);
    map->setTile(1, 1, 2, false);
    // Passing false asks for the top-left corners, and these include the map's position: 100 + 16
    // = 116 and 50 + 16 = 66.
    EXPECT_EQ(coords(*map->getTileCoords(2, false)), (std::vector<std::pair<double, double>>{{116, 66}}));
}

} // namespace
