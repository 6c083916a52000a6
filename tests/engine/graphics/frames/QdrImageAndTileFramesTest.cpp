/*
 * Most of these tests build tile and image frames over small sheets and check three things: where
 * the cuts fall, which frames or pixels come out, and whether an equal request returns the
 * collection already made. The factories look for an equal collection on the graphic before making
 * one, so identity comparisons are used throughout. Sheets made by the coordinates helper encode
 * each pixel's position in its colour, so a painted or packed tile shows where its pixels came
 * from. Frames may also be borrowed from an atlas, and then two collections share the same frame
 * objects and their lifetimes matter.
 */
#include "engine/graphics/frames/QdrAtlasFrames.h"
#include "engine/graphics/frames/QdrImageFrame.h"
#include "engine/graphics/frames/QdrTileFrames.h"

#include "engine/graphics/QdrGraphic.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRect.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "tests/support/GraphicsFixture.h"

namespace {

using TileFrames = GraphicsFixture;

// The bitmap goes through the bitmap front end, so the graphic is registered there and a test can
// later remove it.
qdr::Ref<QdrGraphic> sheet(int w, int h) {
    return QdrG::bitmap->add(qdr::make<platform::BitmapData>(w, h, true, 0));
}

// A w x h sheet whose pixel (x, y) holds x and y in its colour.
qdr::Ref<platform::BitmapData> coordinates(int w, int h) {
    // The shift binds tighter than the or, so x lands in the green byte and y in the blue one.
    // Pixel (16, 3) reads 0xFF001003. The colours are distinct while both coordinates stay below
    // 256.
    auto b = qdr::make<platform::BitmapData>(w, h, true, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            b->setPixel32(x, y,
                          static_cast<std::int32_t>(0xFF000000u | static_cast<std::uint32_t>(x << 8 | y)));
        }
    }
    return b;
}

// This is the colour that the coordinates helper gives pixel (x, y), as an unsigned value for
// comparing.
std::uint32_t coordinate(int x, int y) {
    return 0xFF000000u | static_cast<std::uint32_t>(x << 8 | y);
}

} // namespace

TEST_F(TileFrames, CutsGridsRowByRow) {
    // With a spacing of 2 the tiles start 34 apart, at 0, 34 and 68. The last tile needs no
    // spacing after it, so three fit exactly in 100 pixels: 68 + 32 = 100. In the height of 40 a
    // second row starting at 34 would not fit.
    qdr::Ref<QdrGraphic> g = sheet(100, 40);
    qdr::Ref<QdrTileFrames> tiles =
        QdrTileFrames::fromGraphic(g, QdrPoint::get(32, 32), nullptr, QdrPoint::get(2, 2));
    ASSERT_TRUE(tiles);
    EXPECT_EQ(tiles->numCols, 3);
    EXPECT_EQ(tiles->numRows, 1);
    EXPECT_EQ(tiles->getByIndex(2)->frame->x, 68);
    EXPECT_EQ(tiles->getByIndex(2)->frame->get_right(), 100);

    qdr::Ref<QdrGraphic> three = sheet(48, 32);
    qdr::Ref<QdrTileFrames> grid = QdrTileFrames::fromGraphic(three, QdrPoint::get(16, 16));
    // The 48 x 32 sheet gives 3 columns and 2 rows, and tiles are numbered along the rows: column
    // 1 of row 1 is 1 * 3 + 1 = 4. Positions outside the grid give null and do not wrap into a
    // neighbouring row.
    EXPECT_EQ(grid->getByTilePosition(1, 1), grid->getByIndex(4));
    EXPECT_EQ(grid->getByTilePosition(-1, 0), nullptr);
    EXPECT_EQ(grid->getByTilePosition(0, 2), nullptr);
    EXPECT_EQ(QdrTileFrames::fromGraphic(three, QdrPoint::get(16, 16)), grid)
        << "an equal cut is the same collection";
    EXPECT_EQ(QdrTileFrames::fromGraphic(three, QdrPoint::get(16.00000001, 16)), grid)
        << "within the tolerance";
    EXPECT_NE(QdrTileFrames::fromGraphic(three, QdrPoint::get(8, 16)), grid);

    // A tile width of 0 is accepted and gives one column of frames with no width, while the height
    // still cuts 32 / 16 = 2 rows.
    qdr::Ref<QdrTileFrames> column = QdrTileFrames::fromGraphic(three, QdrPoint::get(0, 16));
    EXPECT_EQ(column->numCols, 1);
    EXPECT_EQ(column->numRows, 2);
    EXPECT_EQ(column->getByIndex(0)->frame->width, 0);

    qdr::Ref<QdrGraphic> wide = sheet(64, 32);
    // A region width or height of 0 stands for the rest of the sheet, so from x = 16 it becomes 48
    // x 32. Tile positions are still counted from the sheet's origin, hence the first frame at x =
    // 16.
    qdr::Ref<QdrTileFrames> part =
        QdrTileFrames::fromGraphic(wide, QdrPoint::get(16, 16), QdrRect::get(16, 0, 0, 0));
    ASSERT_TRUE(part);
    EXPECT_TRUE(part->region->equals(*QdrRect::weak(16, 0, 48, 32)));
    EXPECT_EQ(part->numCols, 3);
    EXPECT_EQ(part->numRows, 2);
    EXPECT_EQ(part->getByIndex(0)->frame->x, 16);

    // A stride that does not advance cuts nothing (and registers nothing).
    std::size_t before = wide->getFramesCollections(QdrFrameCollectionType::TILES).size();
    // A tile width of 4 with a spacing of -4 gives a stride of 0, and a width of -2 gives a
    // negative one. Neither could ever reach the right edge.
    EXPECT_EQ(QdrTileFrames::fromGraphic(wide, QdrPoint::get(4, 4), nullptr, QdrPoint::get(-4, 0)), nullptr);
    EXPECT_EQ(QdrTileFrames::fromGraphic(wide, QdrPoint::get(-2, 4)), nullptr);
    EXPECT_EQ(wide->getFramesCollections(QdrFrameCollectionType::TILES).size(), before);
    EXPECT_EQ(QdrTileFrames::fromRectangle(std::string("assets/images/none.png"), QdrPoint::get(4, 4)),
              nullptr);
}

TEST_F(TileFrames, TilesOfAFrameKeepItsTrimmingAndRotation) {
    qdr::Ref<QdrGraphic> g = QdrGraphic::fromBitmapData(coordinates(16, 16));
    // A region stored turned (-90): 4 wide, 6 high in the sheet, 6 x 4 upright, placed at (1, 0) of an
    // 8 x 4 source picture.
    qdr::Ref<QdrAtlasFrames> atlas = QdrAtlasFrames::fromTexturePackerJson(
        g, std::string(R"({"frames": {"r": {"rotated": true, "frame": {"x": 2, "y": 3, "w": 6, "h": 4},
            "sourceSize": {"w": 8, "h": 4}, "spriteSourceSize": {"x": 1, "y": 0}}}})"));
    ASSERT_TRUE(atlas);
    qdr::Ref<QdrFrame> source = atlas->getByName("r");
    // The painted source is the reference: 8 x 4 pixels, upright, with the 6 x 4 region in columns
    // 1 to 6. Columns 0 and 7 are trimmed margin, so the left tiles begin and the right tiles end
    // with a column that has no pixels in the sheet.
    qdr::Ref<platform::BitmapData> whole = source->paint();
    qdr::Ref<QdrTileFrames> tiles = QdrTileFrames::fromFrame(source, QdrPoint::get(4, 2));
    ASSERT_TRUE(tiles);
    ASSERT_EQ(tiles->numCols, 2);
    ASSERT_EQ(tiles->numRows, 2);
    EXPECT_EQ(QdrTileFrames::fromFrame(source, QdrPoint::get(4, 2)), tiles);
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
            qdr::Ref<platform::BitmapData> tile = tiles->getByTilePosition(c, r)->paint();
            for (int y = 0; y < 2; ++y) {
                for (int x = 0; x < 4; ++x) {
                    // Tile (c, r) starts at (c * 4, r * 2) of the upright picture, whatever way
                    // the region lies in the sheet.
                    EXPECT_EQ(tile->getPixel32(x, y), whole->getPixel32(c * 4 + x, r * 2 + y))
                        << "tile " << c << "," << r << " pixel " << x << "," << y;
                }
            }
        }
    }
}

TEST_F(TileFrames, FramesFromListsAndPrefixes) {
    qdr::Ref<QdrGraphic> g = sheet(64, 16);
    // The list is deliberately out of order, and run10 would come before run2 in a plain text
    // sort. The expected order below goes by the number in the name.
    qdr::Ref<QdrAtlasFrames> atlas = QdrAtlasFrames::fromSpriteSheetPacker(
        g, std::string("run10.png = 0 0 8 8\nrun1.png = 8 0 8 8\nidle.png = 16 0 8 8\nrun2.png = 24 0 8 8"));
    ASSERT_TRUE(atlas);
    qdr::Ref<QdrTileFrames> run = QdrTileFrames::fromAtlasByPrefix(atlas, "run");
    ASSERT_TRUE(run);
    std::vector<std::string> names;
    for (const auto& f : run->frames) {
        names.push_back(*f->name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"run1.png", "run2.png", "run10.png"}));
    EXPECT_EQ(run->numCols, 3);
    EXPECT_EQ(run->getByName("run2.png"), atlas->getByName("run2.png")) << "the frames themselves";
    EXPECT_EQ(QdrTileFrames::fromAtlasByPrefix(atlas, "jump"), nullptr);

    qdr::Ref<QdrGraphic> other = sheet(8, 8);
    qdr::Ref<QdrImageFrame> foreign = QdrImageFrame::fromGraphic(other);
    // The frames of one collection must share a graphic, so a list that mixes two sheets is
    // refused, as is an empty list.
    EXPECT_EQ(QdrTileFrames::fromFrames({atlas->getByIndex(0), foreign->get_frame()}), nullptr);
    EXPECT_EQ(QdrTileFrames::fromFrames({}), nullptr);

    // The borrowed frames stay whole while the borrower goes, and the graphic destroys both at the end.
    run->destroy();
    EXPECT_TRUE(atlas->getByName("run2.png")->frame);
    qdr::Ref<QdrTileFrames> again = QdrTileFrames::fromAtlasByPrefix(atlas, "run");
    // This reference outlives the collections, so the test can see that removing the graphic has
    // detached the frame from it.
    qdr::Ref<QdrFrame> kept = again->getByIndex(0);
    QdrG::bitmap->remove(g.get());
    EXPECT_EQ(kept->parent, nullptr);
    EXPECT_TRUE(again->frames.empty());
}

TEST_F(TileFrames, CombinedTileSetsArePackedIntoOneBitmap) {
    auto a = coordinates(32, 32);
    auto b = qdr::make<platform::BitmapData>(32, 32, true, static_cast<std::int32_t>(0xFFFF0000u));
    qdr::Ref<QdrTileFrames> first = QdrTileFrames::fromRectangle(a, QdrPoint::get(16, 16));
    qdr::Ref<QdrTileFrames> second = QdrTileFrames::fromRectangle(b, QdrPoint::get(16, 16));
    // Each set is 2 x 2 tiles of 16 pixels. The second set goes below the first, which gives 2
    // columns, 4 rows and a 32 x 64 bitmap, and tile 7 lies in row 3 at y = 48.
    qdr::Ref<QdrTileFrames> combined = QdrTileFrames::combineTileFrames({first, second});
    ASSERT_TRUE(combined);
    const platform::BitmapData& packed = *combined->parent->bitmap;
    EXPECT_EQ(packed.get_width(), 32);
    EXPECT_EQ(packed.get_height(), 64);
    EXPECT_EQ(combined->numCols, 2);
    EXPECT_EQ(combined->numRows, 4);
    ASSERT_EQ(combined->get_numFrames(), 8);
    EXPECT_EQ(static_cast<std::uint32_t>(packed.getPixel32(16, 0)), coordinate(16, 0))
        << "second tile of set one";
    EXPECT_EQ(static_cast<std::uint32_t>(packed.getPixel32(5, 16)), coordinate(5, 16));
    EXPECT_EQ(static_cast<std::uint32_t>(packed.getPixel32(31, 63)), 0xFFFF0000u);
    EXPECT_EQ(combined->getByIndex(7)->frame->y, 48);

    // With a border every tile's edge is repeated into its cell's border.
    auto border = QdrPoint::get(1, 1);
    qdr::Ref<QdrTileFrames> padded = QdrTileFrames::combineTileFrames({first}, nullptr, border.get());
    ASSERT_TRUE(padded);
    const platform::BitmapData& p = *padded->parent->bitmap;
    // Each cell is 16 + 2 * 1 = 18 wide, so two columns make 36. The second cell's left border is
    // at x = 18 and its first picture row at y = 1, so that pixel repeats (16, 0) of the source.
    EXPECT_EQ(p.get_width(), 36);
    EXPECT_EQ(static_cast<std::uint32_t>(p.getPixel32(0, 0)), coordinate(0, 0));
    EXPECT_EQ(static_cast<std::uint32_t>(p.getPixel32(18, 1)), coordinate(16, 0));
    EXPECT_EQ(QdrTileFrames::combineTileFrames({}), nullptr);

    auto size = QdrPoint::get(16, 16);
    // Here the bitmaps are cut by the call itself, four tiles from each.
    qdr::Ref<QdrTileFrames> sets =
        QdrTileFrames::combineTileSets({QdrGraphicAsset(a), QdrGraphicAsset(b)}, *size);
    ASSERT_TRUE(sets);
    EXPECT_EQ(sets->get_numFrames(), 8);
}

TEST_F(TileFrames, BorderedSheetsShowExactlyTheTiles) {
    auto source = coordinates(32, 16);
    auto size = QdrPoint::get(16, 16);
    auto spacing = QdrPoint::get(2, 0);
    auto border = QdrPoint::get(1, 1);
    qdr::Ref<QdrTileFrames> tiles =
        QdrTileFrames::fromBitmapAddSpacesAndBorders(source, *size, spacing.get(), border.get());
    ASSERT_TRUE(tiles);
    ASSERT_EQ(tiles->get_numFrames(), 2);
    // Two tiles with a border on both sides take 2 * (16 + 2) = 36, and the spacing between them
    // adds 2.
    EXPECT_EQ(tiles->parent->width, 38);
    for (int i = 0; i < 2; ++i) {
        qdr::Ref<platform::BitmapData> tile = tiles->getByIndex(i)->paint();
        ASSERT_EQ(tile->get_width(), 16);
        // The first and last pixel of a painted tile match the source, so the frame starts inside
        // the border and no border pixel shows.
        EXPECT_EQ(static_cast<std::uint32_t>(tile->getPixel32(0, 0)), coordinate(16 * i, 0));
        EXPECT_EQ(static_cast<std::uint32_t>(tile->getPixel32(15, 15)), coordinate(16 * i + 15, 15));
    }
    // The same bitmap and the same measures give back the collection made before, not a second
    // padded sheet.
    EXPECT_EQ(QdrTileFrames::fromBitmapAddSpacesAndBorders(source, *size, spacing.get(), border.get()),
              tiles);

    qdr::Ref<QdrImageFrame> image = QdrImageFrame::fromBitmapAddSpacesAndBorders(source, *border);
    ASSERT_TRUE(image);
    qdr::Ref<platform::BitmapData> whole = image->get_frame()->paint();
    EXPECT_EQ(read(*whole), read(*source));
}

TEST_F(TileFrames, ImageFramesAreFoundAgain) {
    qdr::Ref<QdrGraphic> g = sheet(20, 10);
    qdr::Ref<QdrImageFrame> whole = QdrImageFrame::fromGraphic(g);
    EXPECT_EQ(QdrImageFrame::fromImage(g), whole);
    EXPECT_EQ(g->get_imageFrame(), whole);
    // As with tiles, a size of 0 runs to the edge of the sheet: 20 - 4 = 16 and 10 - 2 = 8.
    qdr::Ref<QdrImageFrame> part = QdrImageFrame::fromGraphic(g, QdrRect::get(4, 2, 0, 0));
    EXPECT_TRUE(part->get_frame()->frame->equals(*QdrRect::weak(4, 2, 16, 8)));
    EXPECT_EQ(QdrImageFrame::fromFrame(part->get_frame()), part);

    auto emptySize = QdrRect::get(0, 0, 20, 10);
    qdr::Ref<QdrImageFrame> empty = QdrImageFrame::fromEmptyFrame(g, emptySize.get());
    ASSERT_TRUE(empty);
    EXPECT_EQ(QdrImageFrame::fromEmptyFrame(g, emptySize.get()), empty);
    EXPECT_NE(empty, whole);
    auto rect = QdrRect::get(0, 0, 0, 0);
    // An empty frame's own rectangle is 0, 0, 0, 0, exactly what is asked for here, so a
    // comparison of rectangles alone would match it.
    EXPECT_EQ(QdrImageFrame::findFrame(*g, *rect), nullptr) << "the empty frame is never found as a picture";
    EXPECT_EQ(QdrImageFrame::findEmptyFrame(*g, *emptySize), empty);
    EXPECT_EQ(QdrImageFrame::fromEmptyFrame(g, nullptr), nullptr);

    auto one = QdrPoint::get(1, 1);
    // The border is taken off inside the same 20 x 10 graphic: the frame moves to (1, 1) and loses
    // 2 in each direction.
    auto bordered = qdr::refCast<QdrImageFrame>(whole->addBorder(*one));
    ASSERT_TRUE(bordered);
    EXPECT_TRUE(bordered->get_frame()->frame->equals(*QdrRect::weak(1, 1, 18, 8)));
    EXPECT_EQ(whole->addBorder(*one), bordered);
}
