// The drawable map without a window: buffers per camera, the quads each camera gets, look settings, the
// cell geometry, sprites from tiles and the camera bounds. Pixels are checked in QdrTilemapRenderTest.
#include "engine/QdrSprite.h"
#include "engine/graphics/frames/QdrTileFrames.h"
#include "engine/math/QdrRect.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "engine/system/frontEnds/SignalFrontEnd.h"
#include "engine/util/QdrSignal2.h"
#include "tests/engine/tile/TilemapFixture.h"

#include <cmath>

namespace {

using QdrTilemapDrawTest = TilemapFixture;

// One row of the buffer size table. Each number serves both axes, since the view, the tile, the
// map and the scale are passed twice; that is why the test can compare rows with columns and
// height with width.
struct ColumnCase {
    const char* name;
    std::int32_t view, tile, mapTiles;
    double scale;
    std::int32_t columns;
    double width;
};

// The count is the view divided by the scaled tile size, plus one for the cell a scroll leaves
// half in view, and never more than the map has. At scale 2 that is 320 / 32 + 1 = 11 columns, 11
// * 32 = 352 wide. Tiles of 10 at scale 1.25 give 100 / 12.5 + 1 = 9 columns, and 112.5 is cut to
// 112. Sizes or scales that cannot be divided by, and a negative map, give 0 columns instead of a
// nonsense count.
const ColumnCase kColumnCases[] = {
    {"camera 320, tiles 16", 320, 16, 100, 1, 21, 336},
    {"scale 2", 320, 16, 100, 2, 11, 352},
    {"map narrower than the view", 320, 16, 12, 1, 12, 192},
    {"fractional width truncated", 100, 10, 50, 1.25, 9, 112},
    {"negative map width", 320, 16, -3, 1, 0, 0},
    {"tile size 0", 320, 0, 100, 1, 0, 0},
    {"scale 0", 320, 16, 100, 0, 0, 0},
    {"NaN scale", 320, 16, 100, std::nan(""), 0, 0},
};

TEST_F(QdrTilemapDrawTest, BufferColumnsFitTheViewPlusOne) {
    for (const ColumnCase& c : kColumnCases) {
        SCOPED_TRACE(c.name);
        qdr::Ref<QdrCamera> cam = qdr::make<QdrCamera>(0, 0, c.view, c.view, 1);
        qdr::Ref<QdrTilemapBuffer> buffer =
            qdr::make<QdrTilemapBuffer>(c.tile, c.tile, c.mapTiles, c.mapTiles, cam.get(), c.scale, c.scale);
        EXPECT_EQ(buffer->columns, c.columns);
        EXPECT_DOUBLE_EQ(buffer->width, c.width);
        EXPECT_EQ(buffer->rows, c.columns);
        EXPECT_DOUBLE_EQ(buffer->height, c.width);
        // A new buffer starts dirty whatever its size, so that the first draw fills it.
        EXPECT_TRUE(buffer->dirty);
    }
}

TEST_F(QdrTilemapDrawTest, BufferPixelPerfectFallsBackToTheCamera) {
    qdr::Ref<QdrTilemapBuffer> buffer = qdr::make<QdrTilemapBuffer>(16, 16, 10, 10);
    // The buffer has no setting of its own yet and no camera is passed below, so the answer has to
    // come from the fixture's camera.
    camera->pixelPerfectRender = true;
    EXPECT_TRUE(buffer->isPixelPerfectRender());
    // Once the buffer has its own value it wins, even against a camera that says otherwise.
    buffer->pixelPerfectRender = false;
    EXPECT_FALSE(buffer->isPixelPerfectRender(camera.get()));
}

TEST_F(QdrTilemapDrawTest, CacheGraphicsCutsTheSheet) {
    qdr::Ref<QdrTilemap> map = qdr::make<QdrTilemap>();
    // With no tile size given, the tile is a square as high as the sheet: 128 / 8 = 16 frames.
    map->loadMapFromCSV("1", qdr::make<platform::BitmapData>(128, 8, true, -1));
    EXPECT_EQ(map->get_tileWidth(), 8);
    EXPECT_EQ(map->get_tileHeight(), 8);
    EXPECT_EQ(map->frames->get_numFrames(), 16);
    // A width of 16 with a height of 0 must still give a usable height, here 16, so the same 128
    // pixels now cut into 8 frames.
    map->loadMapFromCSV("1", qdr::make<platform::BitmapData>(128, 16, true, -1), 16, 0);
    EXPECT_EQ(map->get_tileHeight(), 16);
    EXPECT_EQ(map->frames->get_numFrames(), 8);
    EXPECT_EQ(map->get_tileObjects().size(), 8u);
    // The embedded auto-tile sheets: sixteen 8 x 8 tiles each.
    for (const char* id : {"quadrillo/tile/GraphicAuto.png", "quadrillo/tile/GraphicAutoAlt.png"}) {
        SCOPED_TRACE(id);
        map->loadMapFromCSV("1,1\n1,0", std::string(id), 0, 0, QdrTilemapAutoTiling::AUTO);
        EXPECT_EQ(map->frames->get_numFrames(), 16);
        // One tile object more than there are frames: index 0 stands for the empty cell, so the
        // sixteen sheet tiles are numbered 1 to 16.
        EXPECT_EQ(map->get_tileObjects().size(), 17u);
        EXPECT_DOUBLE_EQ(map->get_width(), 16);
    }
    // A source the cache cannot resolve leaves the graphics as they were.
    map->loadMapFromCSV("1", std::string("no/such/sheet.png"));
    EXPECT_EQ(map->frames->get_numFrames(), 16);
    // Ready frames are taken as they are.
    qdr::Ref<QdrGraphic> g = QdrG::bitmap->add(sheet(3, 8));
    map->loadMapFromCSV("1",
                        qdr::Ref<QdrFramesCollection>(QdrTileFrames::fromGraphic(g, QdrPoint::get(8, 8))));
    EXPECT_EQ(map->frames->get_numFrames(), 3);
    // The map takes over the graphic behind the frames, not just the frames; the two would drift
    // apart otherwise.
    EXPECT_EQ(map->graphic, g);
}

TEST_F(QdrTilemapDrawTest, GraphicUseIsCountedOnceAndReturned) {
    qdr::Ref<QdrTilemap> map = mapOf({{1}});
    qdr::Ref<QdrGraphic> g = map->graphic;
    ASSERT_TRUE(g);
    // The map gives up its use further down. Without this the graphic could go with its last use,
    // and the count could not be compared afterwards.
    g->set_destroyOnNoUse(false);
    const std::int32_t uses = g->get_useCount();
    // Setting the graphic the map already holds must neither add a use nor drop one.
    map->set_graphic(g);
    EXPECT_EQ(g->get_useCount(), uses);
    map->destroy();
    // Exactly one use is given back, the one taken on loading.
    EXPECT_EQ(g->get_useCount(), uses - 1);
    EXPECT_FALSE(map->graphic);
}

TEST_F(QdrTilemapDrawTest, QuadsPerCameraNeverPassTheWindow) {
    // Every cell holds tile 1, because tile 0 is not drawn. The number of quads then equals the
    // number of cells in the window.
    std::vector<std::int32_t> data(200 * 200, 1);
    qdr::Ref<QdrTilemap> map = qdr::make<QdrTilemap>();
    map->loadMapFromArray(data, 200, 200, sheet(4), 16, 16);
    // The scrolls lie inside the map, before its start and far past its end. The window is held
    // inside the map for all of them, so the quad count stays at 21 * 16 = 336.
    const std::pair<double, double> scrolls[] = {{0, 0},       {7, 3},     {-500, -500},
                                                 {1000, 1200}, {1e9, 1e9}, {-1e9, 5}};
    for (const auto& [sx, sy] : scrolls) {
        // Quads add up on the camera until the stack is cleared, so each scroll needs a fresh one.
        camera->clearDrawStack();
        camera->scroll->set(sx, sy);
        map->draw();
        const QdrTilemapBuffer& buffer = *map->get_buffers().at(0);
        EXPECT_EQ(buffer.columns, 21);
        EXPECT_EQ(buffer.rows, 16);
        EXPECT_EQ(quadsOf(*camera), buffer.columns * buffer.rows) << sx << ", " << sy;
        EXPECT_GE(buffer.x, 0);
        // The last column where a window of 21 can start is 200 - 21 = 179, or 2864 pixels; a
        // start beyond that would read cells past the row.
        EXPECT_LE(buffer.x, (200 - 21) * 16);
        EXPECT_LE(buffer.y, (200 - 16) * 16);
        EXPECT_FALSE(buffer.dirty);
    }
    camera->clearDrawStack();
    // A scroll of 117 falls inside column 7. The buffer starts on the tile edge at 112, not at the
    // scroll itself.
    camera->scroll->set(7 * 16 + 5, 0);
    map->draw();
    EXPECT_DOUBLE_EQ(map->get_buffers()[0]->x, 7 * 16);
}

TEST_F(QdrTilemapDrawTest, QuadsArePlacedRowByRowWithTheScaleHack) {
    // Tile 0 in the top right cell leaves a gap, which shows that a skipped cell still takes up
    // its place.
    qdr::Ref<QdrTilemap> map = mapOf({{1, 0}, {2, 3}});
    camera->setScale(2, 2);
    camera->scroll->set(0, 0);
    map->setPosition(10.5, 20);
    map->draw();
    auto* item = dynamic_cast<QdrDrawTilesItem*>(camera->get_currentDrawItem().get());
    ASSERT_TRUE(item);
    ASSERT_EQ(item->get_numTiles(), 3); // tile 0 is not drawn (below the draw index)
    // The hack stretches each tile by one screen pixel, which hides seams between neighbours. With
    // a total scale of 2 that is 1 + 1 / 32 = 1.03125, a value a float holds exactly, so the
    // strict comparison below works.
    const double hack = 1 + 1.0 / (16 * camera->totalScaleX);
    const std::vector<float>& d = item->drawData;
    // The cell at (26.5, 20) is missing because it holds tile 0; the second row starts 16 lower,
    // without the hack changing the spacing.
    const std::pair<double, double> at[] = {{10.5, 20}, {10.5, 36}, {26.5, 36}};
    for (int q = 0; q < 3; ++q) {
        // Quads lie one after another in one flat array, RECORD floats each. Offsets 0 and 1 hold
        // the position, 2 the left edge in the sheet, 6 and 9 the two scale factors.
        const float* r = &d[static_cast<std::size_t>(q * QdrDrawTilesItem::RECORD)];
        EXPECT_DOUBLE_EQ(r[0], at[q].first) << q;
        EXPECT_DOUBLE_EQ(r[1], at[q].second) << q;
        EXPECT_DOUBLE_EQ(r[6], hack);
        EXPECT_DOUBLE_EQ(r[9], hack);
    }
    EXPECT_DOUBLE_EQ(d[2], 16);                            // tile index 1: sheet tile 1
    EXPECT_DOUBLE_EQ(d[QdrDrawTilesItem::RECORD + 2], 32); // tile index 2
    map->useScaleHack = false;
    camera->clearDrawStack();
    map->draw();
    item = dynamic_cast<QdrDrawTilesItem*>(camera->get_currentDrawItem().get());
    EXPECT_DOUBLE_EQ(item->drawData[6], 1);
}

TEST_F(QdrTilemapDrawTest, PixelPerfectCamerasFloorTheMapPosition) {
    qdr::Ref<QdrTilemap> map = mapOf({{1}});
    // The map's own rounding is switched off, so any rounding seen later comes from the camera's
    // setting alone.
    map->pixelPerfectPosition = false;
    map->setPosition(10.5, 20.75);
    map->useScaleHack = false;
    map->draw();
    auto* item = dynamic_cast<QdrDrawTilesItem*>(camera->get_currentDrawItem().get());
    // An ordinary camera keeps the fraction.
    EXPECT_DOUBLE_EQ(item->drawData[0], 10.5);
    camera->clearDrawStack();
    camera->pixelPerfectRender = true;
    map->draw();
    item = dynamic_cast<QdrDrawTilesItem*>(camera->get_currentDrawItem().get());
    EXPECT_DOUBLE_EQ(item->drawData[0], 10);
    // 20.75 becomes 20, so the position is floored and not rounded to the nearest pixel.
    EXPECT_DOUBLE_EQ(item->drawData[1], 20);
}

TEST_F(QdrTilemapDrawTest, ColourAndAlphaGoToAColouredBatch) {
    qdr::Ref<QdrTilemap> map = mapOf({{1}});
    // Alpha is held between 0 and 1, and the setter returns the value it kept.
    EXPECT_DOUBLE_EQ(map->set_alpha(1.5), 1);
    EXPECT_DOUBLE_EQ(map->set_alpha(-0.5), 0);
    map->set_alpha(1);
    // A marker value put in by hand: if the setter recomputed the transform for an unchanged
    // white, the 0.25 would be gone.
    map->colorTransform->redMultiplier = 0.25; // untouched when the colour does not change
    map->set_color(0xffffff);
    EXPECT_DOUBLE_EQ(map->colorTransform->redMultiplier, 0.25);
    // The channels are ff, 80 and 00, so the multipliers become 255 / 255, 128 / 255 and 0. The
    // change of colour also overwrites the marker.
    map->set_color(0xff8000);
    map->set_alpha(0.5);
    EXPECT_DOUBLE_EQ(map->colorTransform->redMultiplier, 1);
    EXPECT_DOUBLE_EQ(map->colorTransform->greenMultiplier, 128 / 255.0);
    EXPECT_DOUBLE_EQ(map->colorTransform->blueMultiplier, 0);
    EXPECT_DOUBLE_EQ(map->colorTransform->alphaMultiplier, 0.5);
    map->draw();
    auto* item = dynamic_cast<QdrDrawTilesItem*>(camera->get_currentDrawItem().get());
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->colored);
    // The position counts floats and not quads: one visible tile fills one coloured record, which
    // is longer than a plain one and has the alpha multiplier at offset 13.
    EXPECT_EQ(item->position, QdrDrawTilesItem::RECORD_COLORED);
    EXPECT_DOUBLE_EQ(item->drawData[13], 0.5);
}

TEST_F(QdrTilemapDrawTest, InvisibleCamerasGetNoBufferAndResizesRefit) {
    // The fixture's camera comes first, so the hidden one has slot 1 and the second slot 2 in the
    // buffer list.
    qdr::Ref<QdrCamera> hidden = addCamera(160, 120);
    qdr::Ref<QdrCamera> second = addCamera(160, 120);
    hidden->set_visible(false);
    std::vector<std::int32_t> data(100 * 100, 1);
    qdr::Ref<QdrTilemap> map = qdr::make<QdrTilemap>();
    map->loadMapFromArray(data, 100, 100, sheet(4), 16, 16);
    map->draw();
    ASSERT_EQ(map->get_buffers().size(), 3u);
    EXPECT_TRUE(map->get_buffers()[0]);
    // The slot stays in the list but empty. Buffers are matched to cameras by position, so leaving
    // it out would shift the ones behind it.
    EXPECT_FALSE(map->get_buffers()[1]);
    ASSERT_TRUE(map->get_buffers()[2]);
    EXPECT_EQ(quadsOf(*hidden), 0);
    // 160 / 16 + 1 = 11 columns. 120 / 16 is 7.5, rounded up to 8, plus one makes 9 rows.
    EXPECT_EQ(quadsOf(*second), 11 * 9);
    map->set_antialiasing(true); // passes over the empty slot
    map->set_pixelPerfectRender(true);
    EXPECT_TRUE(map->get_buffers()[2]->antialiasing);
    EXPECT_EQ(map->get_buffers()[2]->pixelPerfectRender, true);

    // Holding both buffers keeps the old objects alive, so a new buffer cannot turn up at the same
    // address and pass for the old one.
    qdr::Ref<QdrTilemapBuffer> first = map->get_buffers()[0];
    qdr::Ref<QdrTilemapBuffer> kept = map->get_buffers()[2];
    // A resize only raises a flag; the buffers are looked at again in the next draw, which also
    // lowers it.
    second->setSize(320, 240);
    EXPECT_TRUE(map->get_checkBufferChanges());
    map->draw();
    EXPECT_FALSE(map->get_checkBufferChanges());
    EXPECT_EQ(map->get_buffers()[0], first); // counts still fit
    EXPECT_NE(map->get_buffers()[2], kept);
    EXPECT_EQ(map->get_buffers()[2]->columns, 21);
    EXPECT_TRUE(map->get_buffers()[1]); // refreshed for every listed camera, visible or not
    QdrG::signals->gameResized->dispatch(640, 480);
    EXPECT_TRUE(map->get_checkBufferChanges());
    // After a game resize the whole list is emptied, unlike the camera resize above, where a
    // buffer that still fits is kept.
    map->updateBuffers();
    EXPECT_TRUE(map->get_buffers().empty());
}

TEST_F(QdrTilemapDrawTest, ScaleResizesTheMapAndRecountsTheBuffers) {
    std::vector<std::int32_t> data(100 * 100, 1);
    qdr::Ref<QdrTilemap> map = qdr::make<QdrTilemap>();
    map->loadMapFromArray(data, 100, 100, sheet(4), 16, 16);
    map->draw();
    // Changing the scale acts at once, without a draw: 100 * 32 = 3200 pixels wide and 320 / 32 +
    // 1 = 11 columns.
    map->scale->set(2, 2);
    EXPECT_DOUBLE_EQ(map->get_width(), 3200);
    EXPECT_DOUBLE_EQ(map->get_scaledTileHeight(), 32);
    EXPECT_EQ(map->get_buffers()[0]->columns, 11);
    // Tiles are now 8 high, so 240 / 8 + 1 = 31 rows are needed. One axis alone must trigger the
    // recount too.
    map->scale->set_y(0.5);
    EXPECT_DOUBLE_EQ(map->get_height(), 800);
    EXPECT_EQ(map->get_buffers()[0]->rows, 31);
    map->scale->set(0, 0);
    camera->clearDrawStack();
    map->draw(); // nothing to draw, nothing divided by zero
    EXPECT_EQ(quadsOf(*camera), 0);
}

TEST_F(QdrTilemapDrawTest, CellGeometryTruncatesAndCentres) {
    qdr::Ref<QdrTilemap> map = mapOf({{0, 0, 0}, {0, 0, 0}});
    map->setPosition(100, 50);
    qdr::Ref<QdrPoint> p = QdrPoint::get(92, 50);
    // (92 - 100) / 16 is -0.5, which truncates to column 0. Callers that must know whether a point
    // is on the map need a check of their own.
    EXPECT_EQ(map->getTileIndexByCoords(*p), 0); // half a tile left of the map
    // The offsets 17 and 16 both land in cell 1, so the index is 1 * 3 + 1 = 4.
    p->set(100 + 17, 50 + 16);
    EXPECT_EQ(map->getTileIndexByCoords(*p), 4);
    qdr::Ref<QdrPoint> centre = map->getTileCoordsByIndex(map->widthInTiles + 1);
    // Column 1, row 1: 100 + 16 + 8 = 124 and 50 + 16 + 8 = 74, the half tile being added for the
    // centre.
    EXPECT_DOUBLE_EQ(centre->get_x(), 124);
    EXPECT_DOUBLE_EQ(centre->get_y(), 74);
    // With centring off the result is the top left corner: index 5 is column 2, at 100 + 32 = 132.
    qdr::Ref<QdrPoint> corner = map->getTileCoordsByIndex(5, false);
    EXPECT_DOUBLE_EQ(corner->get_x(), 132);
    // Nothing was loaded, so there is no tile size to divide by, and the lookup answers -1.
    qdr::Ref<QdrTilemap> empty = qdr::make<QdrTilemap>();
    EXPECT_EQ(empty->getTileIndexByCoords(*p), -1);
}

TEST_F(QdrTilemapDrawTest, TileToSpriteMakesASpriteAndClearsTheCell) {
    std::vector<std::vector<std::int32_t>> rows(4, std::vector<std::int32_t>(4, 2));
    qdr::Ref<QdrTilemap> map = mapOf(rows);
    map->setPosition(5, 7);
    // The sprite stands exactly over its cell: 5 + 2 * 16 = 37 and 7 + 3 * 16 = 55. The cell gets
    // tile 0 unless another replacement is given.
    qdr::Ref<QdrSprite> sprite = map->tileToSprite(2, 3);
    EXPECT_DOUBLE_EQ(sprite->get_x(), 37);
    EXPECT_DOUBLE_EQ(sprite->get_y(), 55);
    EXPECT_DOUBLE_EQ(sprite->get_width(), 16);
    EXPECT_EQ(map->getTile(2, 3), 0);
    // A replacement of -1 leaves the cell as it is.
    map->tileToSprite(2, 2, -1);
    EXPECT_EQ(map->getTile(2, 2), 2);
    bool called = false;
    // A factory passed in builds the sprite from the tile's properties, here x = 5 + 16 = 21; the
    // map still replaces the cell itself.
    map->tileToSprite(1, 1, 3, [&](QdrTileProperties& props) {
        called = true;
        EXPECT_DOUBLE_EQ(props.x, 21);
        EXPECT_TRUE(props.scale);
        return qdr::make<QdrSprite>(props.x, props.y);
    });
    EXPECT_TRUE(called);
    EXPECT_EQ(map->getTile(1, 1), 3);
    qdr::Ref<QdrSprite> blank =
        map->tileToSprite(2, 3); // an empty cell gives an empty frame of the tile size
    EXPECT_DOUBLE_EQ(blank->get_width(), 16);
}

TEST_F(QdrTilemapDrawTest, FollowBoundsTheCameraAndTheWorld) {
    std::vector<std::vector<std::int32_t>> rows(10, std::vector<std::int32_t>(10, 0));
    qdr::Ref<QdrTilemap> map = mapOf(rows);
    // A border of one tile takes 16 off each side of the 160 pixel map, leaving 16 to 144. The
    // world bounds get the same area, stored as a start and a width of 128.
    map->follow(camera.get(), 1);
    EXPECT_EQ(camera->minScrollX, 16);
    EXPECT_EQ(camera->maxScrollX, 144);
    EXPECT_EQ(camera->minScrollY, 16);
    EXPECT_DOUBLE_EQ(QdrG::worldBounds->x, 16);
    EXPECT_DOUBLE_EQ(QdrG::worldBounds->width, 128);
}

TEST_F(QdrTilemapDrawTest, AMapLeavesTheSignalsWhenItGoes) {
    // Other listeners may already be there, so the test counts relative to them.
    const std::size_t before = QdrG::signals->gameResized->get_handlers().size();
    {
        // No destroy call here: dropping the last reference at the end of the block has to remove
        // the handler. A handler left behind would point to a map that is gone.
        qdr::Ref<QdrTilemap> dropped = mapOf({{1}});
        EXPECT_EQ(QdrG::signals->gameResized->get_handlers().size(), before + 1);
    }
    EXPECT_EQ(QdrG::signals->gameResized->get_handlers().size(), before);
    qdr::Ref<QdrTilemap> destroyed = mapOf({{1}});
    destroyed->destroy();
    // A second destroy must do nothing, and the reference dropped later must cope with a map
    // already torn down.
    destroyed->destroy();
    EXPECT_EQ(QdrG::signals->gameResized->get_handlers().size(), before);
    QdrG::cameras->cameraAdded->dispatch(camera); // nobody left to call
    // Drawing a destroyed map has to return quietly, with its buffers and graphic gone.
    destroyed->draw();
}

} // namespace
