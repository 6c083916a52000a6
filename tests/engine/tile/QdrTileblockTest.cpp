// Tile blocks: the transparent box, growth to whole tiles, random stamping and single tiles.
#include "engine/tile/QdrTileblock.h"
#include "tests/engine/tile/TilemapFixture.h"

namespace {

using QdrTileblockTest = TilemapFixture;

// Creates tile blocks, loads sheets into them and reads pixels back to see which cells were
// stamped. A block begins as a transparent box; loadTiles gives it a brush in tileSprite, grows it
// to whole tiles and stamps a random tile in each cell that is not left empty. setTile then puts a
// single frame over one cell with the same brush, so a sheet must be loaded before it has any
// effect.
std::uint32_t pixel(QdrSprite& s, int x, int y) {
    return static_cast<std::uint32_t>(s.get_pixels()->getPixel32(x, y));
}

// Cells of the block that hold a tile (their top-left pixel is opaque).
int filledCells(QdrTileblock& block, int tile) {
    int n = 0;
    for (int y = 0; y < static_cast<int>(block.get_height()); y += tile) {
        for (int x = 0; x < static_cast<int>(block.get_width()); x += tile) {
            // The top 8 bits are the alpha. One pixel stands for the whole cell, so the count
            // holds only for sheets whose tiles are opaque in that corner.
            n += (pixel(block, x, y) >> 24) != 0 ? 1 : 0;
        }
    }
    return n;
}

TEST_F(QdrTileblockTest, ANewBlockIsATransparentImmovableBox) {
    qdr::Ref<QdrTileblock> block = qdr::make<QdrTileblock>(10, 20, 100, 40);
    EXPECT_DOUBLE_EQ(block->get_x(), 10);
    EXPECT_DOUBLE_EQ(block->get_width(), 100);
    EXPECT_DOUBLE_EQ(block->get_height(), 40);
    EXPECT_FALSE(block->get_active());
    EXPECT_TRUE(block->get_immovable());
    EXPECT_FALSE(block->get_moves());
    EXPECT_EQ(pixel(*block, 50, 20), 0u);
    // Without a brush the call changes nothing and does not fail.
    block->setTile(0, 0, 1); // no brush yet
    EXPECT_EQ(pixel(*block, 0, 0), 0u);
    // A missing asset, a null bitmap and null frames are each ignored: the block gets no brush and
    // keeps its size.
    block->loadTiles(std::string("no/such/sheet.png"));
    block->loadTiles(qdr::Ref<platform::BitmapData>());
    block->loadFrames(nullptr);
    EXPECT_FALSE(block->tileSprite);
    EXPECT_DOUBLE_EQ(block->get_width(), 100);
}

TEST_F(QdrTileblockTest, BlocksGrowToWholeTilesAndFillEveryCell) {
    qdr::Ref<QdrTileblock> block = qdr::make<QdrTileblock>(0, 0, 100, 40);
    block->loadTiles(sheet(4), 16, 16);
    // 100 / 16 is 6.25, so the width becomes 7 tiles or 112; 40 / 16 is 2.5, so the height becomes
    // 3 tiles or 48.
    EXPECT_DOUBLE_EQ(block->get_width(), 112);
    EXPECT_DOUBLE_EQ(block->get_height(), 48);
    EXPECT_EQ(block->get_pixels()->get_width(), 112);
    EXPECT_EQ(filledCells(*block, 16), 7 * 3);
    EXPECT_TRUE(block->dirty);

    // Already whole tiles in both directions, so it must not gain another column or row.
    qdr::Ref<QdrTileblock> exact = qdr::make<QdrTileblock>(0, 0, 96, 48);
    exact->loadTiles(sheet(4), 16, 16);
    EXPECT_DOUBLE_EQ(exact->get_width(), 96);
    EXPECT_EQ(filledCells(*exact, 16), 6 * 3);
    // Reloading clears first: a sheet of one half-transparent tile leaves only its own pixels.
    auto half = qdr::make<platform::BitmapData>(16, 16, true, 0);
    // Only the left 8 of the 16 columns are opaque.
    half->fillRect(platform::Rectangle(0, 0, 8, 16), static_cast<std::int32_t>(0xFF00FF00u));
    exact->loadTiles(half);
    // This lies in the clear half of the tile; the earlier opaque stamp would show through if the
    // block were not wiped first.
    EXPECT_EQ(pixel(*exact, 12, 4), 0u);
    EXPECT_EQ(pixel(*exact, 4, 4), 0xFF00FF00u);
}

TEST_F(QdrTileblockTest, EmptiesLeaveAboutTheirShareOfCellsClear) {
    qdr::Ref<QdrTileblock> block = qdr::make<QdrTileblock>(0, 0, 40 * 16, 40 * 16);
    // Four empties against four tiles leave a cell clear with a chance of 4 / (4 + 4), or one
    // half.
    block->loadTiles(sheet(4), 16, 16, 4);
    const int filled = filledCells(*block, 16);
    // About 800 of the 1600 cells should be filled. The draws are random, so the limits of 640 and
    // 960 are wide enough that chance alone will hardly ever break them.
    EXPECT_GT(filled, 1600 * 4 / 10);
    EXPECT_LT(filled, 1600 * 6 / 10);
}

TEST_F(QdrTileblockTest, ZeroTileSizesComeFromTheSheet) {
    // The shorter side of the sheet gives the size of a square tile, so a strip works lying or
    // standing.
    for (const auto& [w, h] : {std::pair{64, 16}, std::pair{16, 64}}) {
        auto b = qdr::make<platform::BitmapData>(w, h, true, -1);
        qdr::Ref<QdrTileblock> block = qdr::make<QdrTileblock>(0, 0, 32, 32);
        block->loadTiles(b);
        EXPECT_DOUBLE_EQ(block->tileSprite->get_width(), 16) << w;
        EXPECT_DOUBLE_EQ(block->tileSprite->get_height(), 16) << w;
    }
}

TEST_F(QdrTileblockTest, SetTileStampsOneFrameOverTheCell) {
    qdr::Ref<QdrTileblock> block = qdr::make<QdrTileblock>(0, 0, 64, 32);
    block->loadTiles(sheet(6), 16, 16);
    // Column 2, row 1 covers pixels (32, 16) to (47, 31), and the two corners read below show that
    // the whole cell was stamped.
    block->setTile(2, 1, 5);
    EXPECT_EQ(pixel(*block, 32, 16), 0xFF000006u);
    EXPECT_EQ(pixel(*block, 47, 31), 0xFF000006u);
    block->destroy();
    // Destroying the block also lets go of its brush.
    EXPECT_FALSE(block->tileSprite);
}

} // namespace
