// Path finding: the flood in its three diagonal modes, the walk back, and both simplifications.
#include "tests/engine/tile/TilemapFixture.h"

namespace {

using QdrTilemapPathTest = TilemapFixture;
using Coords = std::vector<std::pair<double, double>>;

// Runs findPath and copies the points into plain pairs that can be compared and printed. No path
// stays nullopt, so it cannot be mixed up with an empty list.
std::optional<Coords> pathOf(QdrTilemap& map, double sx, double sy, double ex, double ey, bool simplify,
                             bool raySimplify, std::int32_t mode) {
    // Ordinary points, not weak ones, so the call does not put them back into the pool.
    qdr::Ref<QdrPoint> start = QdrPoint::get(sx, sy);
    qdr::Ref<QdrPoint> end = QdrPoint::get(ex, ey);
    std::optional<QdrBaseTilemap::Path> path = map.findPath(*start, *end, simplify, raySimplify, mode);
    if (!path) {
        return std::nullopt;
    }
    Coords out;
    for (const qdr::Ref<QdrPoint>& p : *path) {
        out.emplace_back(p->get_x(), p->get_y());
    }
    return out;
}

const std::vector<std::vector<std::int32_t>> kOpen5(5, std::vector<std::int32_t>(5, 0));
const std::vector<std::vector<std::int32_t>> kOpen3(3, std::vector<std::int32_t>(3, 0));
// Walls right of and below the top-left cell: the diagonal to the middle passes two wall corners.
const std::vector<std::vector<std::int32_t>> kCorner = {{0, 1, 0}, {1, 0, 0}, {0, 0, 0}};
// The open cell at column 2, row 2 (index 10) has walls on all eight sides, so no mode can reach
// it.
const std::vector<std::vector<std::int32_t>> kEnclosed = {
    {0, 0, 0, 0}, {0, 1, 1, 1}, {0, 1, 0, 1}, {0, 1, 1, 1}};

// One call of findPath and its result. Mode 0 moves orthogonally, 2 takes a diagonal only between
// open cells, and 1 takes it past wall corners too. A want of nullopt means that no path may be
// found.
struct PathCase {
    const char* name;
    const std::vector<std::vector<std::int32_t>>* rows;
    double sx, sy, ex, ey;
    bool simplify, raySimplify;
    std::int32_t mode;
    std::optional<Coords> want;
};

// A cell's centre is its column or row times 16, plus 8, so 72 is column 4. The walk yields
// centres, and then the exact start and end replace the outer two: (3, 5) stands in for (8, 8). If
// both lie in one cell there is a single point, the end. A start at -4 would truncate to column 0
// and an end at 50 lies past the 48 pixels of a 3-wide map; both are refused.
const PathCase kPathCases[] = {
    {"straight, simplified", &kOpen5, 8, 8, 72, 8, true, false, 2, Coords{{8, 8}, {72, 8}}},
    {"straight, every centre", &kOpen5, 8, 8, 72, 8, false, false, 2,
     Coords{{8, 8}, {24, 8}, {40, 8}, {56, 8}, {72, 8}}},
    {"exact ends replace the centres", &kOpen5, 3, 5, 70, 9, false, false, 2,
     Coords{{3, 5}, {24, 8}, {40, 8}, {56, 8}, {70, 9}}},
    {"mode 0 walks orthogonally", &kOpen3, 8, 8, 40, 40, false, false, 0,
     Coords{{8, 8}, {24, 8}, {40, 8}, {40, 24}, {40, 40}}},
    {"mode 2 takes open diagonals", &kOpen3, 8, 8, 40, 40, false, false, 2,
     Coords{{8, 8}, {24, 24}, {40, 40}}},
    {"mode 1 takes open diagonals", &kOpen3, 8, 8, 40, 40, false, false, 1,
     Coords{{8, 8}, {24, 24}, {40, 40}}},
    {"mode 1 passes wall corners", &kCorner, 8, 8, 40, 40, false, false, 1,
     Coords{{8, 8}, {24, 24}, {40, 40}}},
    {"mode 7 acts as mode 1", &kCorner, 8, 8, 40, 40, false, false, 7, Coords{{8, 8}, {24, 24}, {40, 40}}},
    {"mode 2 never passes a corner", &kCorner, 8, 8, 40, 40, false, false, 2, std::nullopt},
    {"mode 0 is shut in", &kCorner, 8, 8, 40, 40, false, false, 0, std::nullopt},
    {"start in a wall", &kCorner, 24, 8, 40, 40, true, false, 2, std::nullopt},
    {"end in a wall", &kCorner, 40, 40, 8, 24, true, false, 2, std::nullopt},
    {"end enclosed", &kEnclosed, 8, 8, 40, 40, true, false, 1, std::nullopt},
    {"start off the map", &kOpen3, -4, 8, 40, 40, true, false, 2, std::nullopt},
    {"end past the right edge", &kOpen3, 8, 8, 50, 8, true, false, 2, std::nullopt},
    {"one cell", &kOpen3, 2, 3, 10, 12, true, false, 2, Coords{{10, 12}}},
    {"ray simplification keeps the ends", &kOpen5, 8, 8, 72, 72, false, true, 0, Coords{{8, 8}, {72, 72}}},
};

TEST_F(QdrTilemapPathTest, FindPathFollowsTheModesAndTheSimplifications) {
    for (const PathCase& c : kPathCases) {
        SCOPED_TRACE(c.name);
        qdr::Ref<QdrTilemap> map = mapOf(*c.rows);
        // Comparing the optionals checks both at once: whether there is a path and which points it
        // has.
        EXPECT_EQ(pathOf(*map, c.sx, c.sy, c.ex, c.ey, c.simplify, c.raySimplify, c.mode), c.want);
    }
}

TEST_F(QdrTilemapPathTest, WeakEndsGoBackToTheirPoolOnce) {
    qdr::Ref<QdrTilemap> map = mapOf(kOpen5);
    qdr::Ref<QdrPoint> start = QdrPoint::weak(8, 8);
    qdr::Ref<QdrPoint> end = QdrPoint::weak(72, 8);
    ASSERT_TRUE(map->findPath(*start, *end));
    // The weak mark being gone shows that findPath took the points back; the caller must not use a
    // weak point after the call.
    EXPECT_FALSE(start->get_weak());
    EXPECT_FALSE(end->get_weak());
    qdr::Ref<QdrPoint> same = QdrPoint::weak(8, 8);
    // Start and end are the same object here, so giving back each end separately would put it into
    // the pool twice.
    EXPECT_EQ(map->findPath(*same, *same)->size(), 1u);
}

TEST_F(QdrTilemapPathTest, DistanceFieldMarksWallsAndCanFillPastTheEnd) {
    qdr::Ref<QdrTilemap> map = mapOf(kEnclosed);
    std::optional<std::vector<std::int32_t>> stopped = map->computePathDistance(0, 3, 0);
    ASSERT_TRUE(stopped);
    // Each number counts the steps from cell 0, -2 marks a wall and -1 an open cell the flood
    // never reached, here cell 10. Cell 12 is as far from the start as the end cell 3, so it is
    // filled as well.
    EXPECT_EQ(*stopped, (std::vector<std::int32_t>{0, 1, 2, 3, 1, -2, -2, -2, 2, -2, -1, -2, 3, -2, -2, -2}));
    // The end cell 10 is never reached: the full flood still gives null.
    EXPECT_EQ(map->computePathDistance(0, 10, 2, false), std::nullopt);
    // With the last argument false the flood does not stop at cell 12, so the other arm is
    // complete too.
    std::optional<std::vector<std::int32_t>> full = map->computePathDistance(0, 12, 0, false);
    ASSERT_TRUE(full);
    EXPECT_EQ((*full)[3], 3);
    // The map has 16 cells, so a start at 99 is refused before anything is read.
    EXPECT_EQ(map->computePathDistance(99, 0, 0), std::nullopt);

    // Sizes claimed by an array far beyond its data: no search over an absurd grid.
    qdr::Ref<QdrTilemap> claimed = qdr::make<QdrTilemap>();
    // The claim comes to ten thousand million cells, more than a 32 bit index can count, for two
    // entries of data.
    claimed->loadMapFromArray({0, 0}, 100000, 100000, sheet(4), 16, 16);
    EXPECT_EQ(claimed->computePathDistance(0, 1, 0), std::nullopt);
}

TEST_F(QdrTilemapPathTest, WalkPrefersOrthogonalNeighboursInOrder) {
    qdr::Ref<QdrTilemap> map = mapOf(kOpen3);
    struct WalkCase {
        const char* name;
        std::vector<std::int32_t> field;
        Coords want;
    };
    // The fields are made by hand for a 3 x 3 map, and each walk starts in the middle cell, which
    // holds 2. A step needs a smaller value that is not negative, so 9 blocks a neighbour. In the
    // third case the diagonal cell 0 holds 0 and the lower cell only 1, yet the walk goes down,
    // because orthogonal neighbours are tried first.
    const WalkCase cases[] = {
        {"up before right, down and left", {9, 1, 9, 1, 2, 1, 9, 1, 9}, {{24, 24}, {24, 8}}},
        {"right before down and left", {9, 9, 9, 1, 2, 1, 9, 1, 9}, {{24, 24}, {40, 24}}},
        {"orthogonal before a smaller diagonal", {0, 9, 9, 9, 2, 9, 9, 1, 9}, {{24, 24}, {24, 40}}},
        {"a diagonal when nothing else fits", {0, 9, 9, 9, 2, 9, 9, 9, 9}, {{24, 24}, {8, 8}}},
        {"no way down ends the walk", {9, 9, 9, 9, 2, 9, 9, 9, 9}, {{24, 24}}},
        {"walls (-2) never qualify", {-2, -2, -2, -2, 2, -2, -2, -2, -2}, {{24, 24}}},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        QdrBaseTilemap::Path points;
        map->walkPath(c.field, 4, points);
        EXPECT_EQ(coords(points), c.want);
    }
    // The last column's right neighbour is not the next row's first cell.
    QdrBaseTilemap::Path points;
    // Cell 2 ends the first row and cell 3, with the lower value 0, starts the second. Plain index
    // + 1 would step across the edge, so the walk must stop at once.
    map->walkPath({9, 9, 1, 0, 9, 9, 9, 9, 9}, 2, points);
    EXPECT_EQ(coords(points), (Coords{{40, 8}}));
}

TEST_F(QdrTilemapPathTest, SimplificationsDropPointsTheLinesMakeUnneeded) {
    // The single wall covers x 32 to 48 and y 0 to 16; the ray cases below are laid out around it.
    qdr::Ref<QdrTilemap> map = mapOf({{0, 0, 1, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}});
    auto build = [](const Coords& c) {
        QdrBaseTilemap::Path points;
        for (const auto& [x, y] : c) {
            points.push_back(QdrPoint::get(x, y));
        }
        return points;
    };
    // Dropped points may stay in the list as empty references, so only the filled ones are
    // compared.
    auto kept = [](const QdrBaseTilemap::Path& points) {
        Coords out;
        for (const qdr::Ref<QdrPoint>& p : points) {
            if (p) {
                out.emplace_back(p->get_x(), p->get_y());
            }
        }
        return out;
    };
    struct SimplifyCase {
        const char* name;
        bool ray;
        Coords in;
        Coords want;
    };
    // The plain simplification compares slopes: 16 / 16 and 16 / 32 differ, so that bend stays,
    // while a point whose two neighbours share an x is dropped, even off their line. The ray cases
    // ask the map. From (8, 8) to (72, 40) the line is already at y 20 when it reaches the wall's
    // x, so it passes below and the middle point goes. From (8, 8) to (56, 8) it hits the wall, so
    // (40, 40) is kept and the next ray starts there.
    const SimplifyCase cases[] = {
        {"straight run", false, {{8, 8}, {24, 8}, {40, 8}, {56, 8}}, {{8, 8}, {56, 8}}},
        {"neighbours in one column", false, {{0, 0}, {16, 16}, {0, 32}}, {{0, 0}, {0, 32}}},
        {"equal slopes", false, {{0, 0}, {16, 16}, {32, 32}}, {{0, 0}, {32, 32}}},
        {"a real bend stays", false, {{0, 0}, {16, 16}, {48, 32}}, {{0, 0}, {16, 16}, {48, 32}}},
        {"two points", false, {{0, 0}, {16, 16}}, {{0, 0}, {16, 16}}},
        {"clear rays skip", true, {{8, 40}, {24, 40}, {40, 24}, {72, 40}}, {{8, 40}, {72, 40}}},
        {"first ray blocked", true, {{8, 8}, {72, 8}, {72, 40}}, {{8, 8}, {72, 40}}},
        {"blocked later keeps the corner",
         true,
         {{8, 8}, {24, 24}, {40, 40}, {56, 8}, {72, 8}},
         {{8, 8}, {40, 40}, {72, 8}}},
    };
    for (const SimplifyCase& c : cases) {
        SCOPED_TRACE(c.name);
        QdrBaseTilemap::Path points = build(c.in);
        c.ray ? map->raySimplifyPath(points) : map->simplifyPath(points);
        EXPECT_EQ(kept(points), c.want);
        // Neither simplification may drop an end, or the path would no longer join the two places
        // asked for.
        EXPECT_TRUE(points.front() && points.back());
    }
}

TEST_F(QdrTilemapPathTest, AMillionCellMapIsCrossedWithoutRecursion) {
    constexpr int kSide = 1000;
    std::vector<std::int32_t> data(static_cast<std::size_t>(kSide) * kSide, 0);
    // A comb of walls forces a long serpentine path.
    for (int row = 1; row < kSide - 1; row += 2) {
        // The gap changes sides from wall to wall: row 1 is open at the right edge, row 3 at the
        // left. Each open row between them has to be crossed in full.
        const bool gapRight = (row / 2) % 2 == 0;
        for (int column = 0; column < kSide; ++column) {
            if (gapRight ? column != kSide - 1 : column != 0) {
                data[static_cast<std::size_t>(row) * kSide + column] = 1;
            }
        }
    }
    qdr::Ref<QdrTilemap> map = qdr::make<QdrTilemap>();
    map->loadMapFromArray(data, kSide, kSide, sheet(4), 16, 16);
    qdr::Ref<QdrPoint> start = QdrPoint::get(8, 8);
    qdr::Ref<QdrPoint> end = QdrPoint::get(8, kSide * 16 - 8);
    // Orthogonal steps and no simplification, so the result holds every cell passed.
    std::optional<QdrBaseTilemap::Path> path = map->findPath(*start, *end, false, false, 0);
    ASSERT_TRUE(path);
    // 499 open rows of 1000 cells, 499 gaps and 1001 cells in the last two rows make 500,500, just
    // over the bound of 500,000. A recursive walk would need a call for each of them and could
    // exhaust the stack.
    EXPECT_GT(path->size(), static_cast<std::size_t>(kSide) * kSide / 2);
    EXPECT_DOUBLE_EQ(path->back()->get_y(), kSide * 16 - 8);
}

} // namespace
