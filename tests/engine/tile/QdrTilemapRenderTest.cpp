// A tile map drawn by cameras into a real offscreen window and read back: placement, scrolling, tint and
// a second camera showing its own window of the map.
#include "engine/QdrCamera.h"
#include "engine/QdrGame.h"
#include "engine/QdrState.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "platform/system/Application.h"
#include "platform/system/Lib.h"
#include "tests/engine/tile/TilemapFixture.h"
#include "tests/support/GameFixture.h"
#include "tests/support/TestWindow.h"

#include <cstdlib>

namespace {

// The window size doubles as the stride of the read-back buffer, so at() depends on frame()
// reading exactly kW by kH pixels from the origin.
constexpr int kW = 160;
constexpr int kH = 120;

platform::Application& app() {
    return testWindow(kW, kH);
}

class QdrTilemapRenderTest : public GameFixture {
protected:
    // The display list belongs to the process-wide library, so whatever an earlier test left there
    // is removed before the base set-up and start() build this game. The closing frame() fills
    // pixels, so a test body can call at() straight away.
    void SetUp() override {
        app();
        platform::Lib::current()->removeChildren();
        GameFixture::SetUp();
        start();
        frame();
    }
    // One game frame of 1/60 s, then the stage is drawn and read back.
    void frame() {
        GameFixture::frame(1000.0 / 60);
        app().renderStage();
        pixels = app().readPixels(0, 0, kW, kH);
    }
    // Pixels lie row by row: at(21, 11) reads index 11 * 160 + 21 = 1781. The mask drops the top
    // byte, which leaves plain RGB to compare. The index is not checked, so x and y must lie
    // inside the window.
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)] & 0xFFFFFF;
    }
    ::testing::AssertionResult near(int x, int y, std::uint32_t want, int tol = 3) const {
        const std::uint32_t got = at(x, y);
        // Channels are compared one by one, because a small step in red would be a huge difference
        // in the packed number, while a real change in blue would look tiny.
        for (int shift : {16, 8, 0}) {
            int g = static_cast<int>((got >> shift) & 0xFF);
            int w = static_cast<int>((want >> shift) & 0xFF);
            if (std::abs(g - w) > tol) {
                return ::testing::AssertionFailure()
                       << "at (" << x << ", " << y << ") got " << std::hex << got << " want " << want;
            }
        }
        return ::testing::AssertionSuccess();
    }
    // Tile 1 red, tile 2 green, tile 3 blue; 16-pixel tiles.
    qdr::Ref<QdrTilemap> addMap(const std::vector<std::vector<std::int32_t>>& rows) {
        // The sheet is one row of four 16-pixel tiles, so a cell value k picks the square starting
        // at x = k * 16. Tile 0 is filled with opaque black.
        auto sheetBitmap = qdr::make<platform::BitmapData>(64, 16, true, 0);
        const std::uint32_t colours[] = {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
        for (int k = 0; k < 4; ++k) {
            sheetBitmap->fillRect(platform::Rectangle(k * 16, 0, 16, 16),
                                  static_cast<std::int32_t>(colours[k]));
        }
        qdr::Ref<QdrTilemap> map = qdr::make<QdrTilemap>();
        map->loadMapFrom2DArray(rows, sheetBitmap, 16, 16);
        game->get_state()->add(map);
        return map;
    }

    std::vector<std::uint32_t> pixels;
};

TEST_F(QdrTilemapRenderTest, TilesShowWhereTheCellsAre) {
    qdr::Ref<QdrTilemap> map = addMap({{1, 0, 2}, {0, 3, 0}});
    // With the map at (20, 10), column c starts at x = 20 + 16c and row r at y = 10 + 16r. The red
    // cell therefore covers 20 to 35 by 10 to 25, and its probes sit next to or on opposite
    // corners. Green starts at x = 52, blue at (36, 26), and x = 70 is already past the map's
    // right edge at 67.
    map->setPosition(20, 10);
    frame();
    EXPECT_TRUE(near(21, 11, 0xFF0000));
    EXPECT_TRUE(near(35, 25, 0xFF0000));
    EXPECT_TRUE(near(44, 18, 0x000000)); // tile 0 is not drawn
    EXPECT_TRUE(near(60, 12, 0x00FF00));
    EXPECT_TRUE(near(45, 35, 0x0000FF));
    EXPECT_TRUE(near(70, 40, 0x000000));

    // Scrolling by one tile width moves the picture 16 pixels left: green now covers x 36 to 51,
    // and the empty middle cell lies under (21, 11).
    QdrG::camera->scroll->set(16, 0);
    frame();
    EXPECT_TRUE(near(21, 11, 0x000000));
    EXPECT_TRUE(near(44, 12, 0x00FF00));

    map->set_color(0xFF0000); // green times red is black; red stays red
    QdrG::camera->scroll->set(0, 0);
    frame();
    EXPECT_TRUE(near(25, 15, 0xFF0000));
    EXPECT_TRUE(near(60, 12, 0x000000));
}

TEST_F(QdrTilemapRenderTest, ASecondCameraDrawsItsOwnWindow) {
    std::vector<std::vector<std::int32_t>> rows(20, std::vector<std::int32_t>(40, 1));
    for (auto& row : rows) {
        // Columns 0 to 19 stay red and 20 to 39 become green, so the colour changes at map x = 20
        // * 16 = 320.
        for (std::size_t c = 20; c < row.size(); ++c) {
            row[c] = 2;
        }
    }
    qdr::Ref<QdrTilemap> map = addMap(rows);
    QdrG::camera->setSize(80, kH);
    qdr::Ref<QdrCamera> right = qdr::make<QdrCamera>(80, 0, 80, kH, 1);
    QdrG::cameras->add(right);
    // The second camera's left edge now shows the first green column. Screen x = 120 is 40 pixels
    // into that camera, which is map x = 360, column 22.
    right->scroll->set(320, 0);
    frame();
    EXPECT_TRUE(near(40, 60, 0xFF0000));
    EXPECT_TRUE(near(120, 60, 0x00FF00));
    // The size is asserted, not just expected, because the next lines index the second buffer.
    ASSERT_EQ(map->get_buffers().size(), 2u);
    // Eighty pixels hold five 16-pixel columns when aligned but can touch six when the scroll
    // falls inside a tile, and the buffer has room for six. Its x of 320 is column 20 in map
    // pixels.
    EXPECT_EQ(map->get_buffers()[1]->columns, 6);
    EXPECT_DOUBLE_EQ(map->get_buffers()[1]->x, 320);
}

} // namespace
