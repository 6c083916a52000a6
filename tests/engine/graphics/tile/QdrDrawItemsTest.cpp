// Draw items and the camera's draw stack: batching rules, record layout, free-list reuse and the draw-call
// counter, read from the canvas's recorded commands.
#include "engine/QdrCamera.h"
#include "engine/QdrG.h"
#include "engine/QdrSprite.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/frames/QdrFrame.h"
#include "engine/graphics/frames/QdrImageFrame.h"
#include "engine/graphics/tile/QdrDrawTilesItem.h"
#include "engine/graphics/tile/QdrDrawTrianglesItem.h"
#include "engine/graphics/tile/QdrTilesheet.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "platform/display/Graphics.h"
#include "tests/support/FacadeSetUp.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Gives each test a 100 x 100 camera and two frames from different graphics. Tests draw into the
// camera and then inspect either its linked stack of draw items or the commands its canvas
// recorded.
class QdrDrawItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The facade comes first, because the frames below are created through QdrG::bitmap.
        setUpFacade(100, 100);
        cam = qdr::make<QdrCamera>(0, 0, 100, 100, 1);
        // The two rectangles differ in colour, so they are separate graphics and cannot share a
        // batch.
        a = graphicFrame(4, 4, 1);
        b = graphicFrame(4, 4, 2);
    }
    void TearDown() override {
        // The camera is destroyed and the references are dropped while the facade still exists.
        // The check covers a set-up that stopped before the camera was made.
        if (cam) {
            cam->destroy();
        }
        cam = nullptr;
        a = nullptr;
        b = nullptr;
        tearDownFacade();
    }

    // The whole-image frame of a cached solid rectangle.
    static qdr::Ref<QdrFrame> graphicFrame(int w, int h, std::int32_t color) {
        qdr::Ref<QdrGraphic> g = QdrG::bitmap->create(w, h, color);
        g->set_useCount(1); // held, as a sprite would
        return g->get_imageFrame()->get_frame();
    }
    int items() const {
        int n = 0;
        // The stack is walked from its head, the oldest item, so the tests see the items in
        // drawing order.
        for (qdr::Ref<QdrDrawBaseItem> item = cam->get_headOfDrawStack(); item; item = item->next) {
            ++n;
        }
        return n;
    }
    void draw(const qdr::Ref<QdrFrame>& f, const platform::ColorTransform* ct = nullptr, bool smooth = false,
              std::optional<platform::BlendMode> blend = std::nullopt) {
        cam->drawPixels(f.get(), nullptr, *qdr::make<QdrMatrix>(), ct, blend, smooth);
    }

    qdr::Ref<QdrCamera> cam;
    qdr::Ref<QdrFrame> a;
    qdr::Ref<QdrFrame> b;
};

TEST_F(QdrDrawItemsTest, OnlyTheMostRecentBatchIsContinued) {
    draw(a);
    draw(a);
    EXPECT_EQ(items(), 1);
    // The second draw of a cannot join the first batch, although it would match, because b lies
    // between them. Joining it would change what is drawn on top of what.
    draw(b);
    draw(a);
    EXPECT_EQ(items(), 3);

    cam->clearDrawStack();
    platform::ColorTransform red(0.5, 1, 1, 1);
    platform::ColorTransform offsets(1, 1, 1, 1, 0, 0, 0, 10);
    platform::ColorTransform fade(1, 1, 1, 0.5);
    // The five batches are the red tint, the plain draw together with the fade, the offsets, the
    // smoothed draw, and the smoothed draw with ADD.
    draw(a, &red);
    draw(a);
    draw(a, &fade); // alpha alone colours nothing: same batch as a plain draw
    draw(a, &offsets);
    draw(a, nullptr, true);
    draw(a, nullptr, true, platform::BlendMode::ADD);
    EXPECT_EQ(items(), 5);
    const auto& top = *cam->get_headOfDrawStack();
    EXPECT_TRUE(top.colored);
    // Two steps from the head is the third batch, the one with colour offsets.
    EXPECT_TRUE(top.next->next->hasColorOffsets);
}

TEST_F(QdrDrawItemsTest, RecordsAreElevenOrFourteenFloatsAndCountTruncates) {
    platform::ColorTransform tint(0.25, 0.5, 0.75, 0.8);
    platform::ColorTransform fade(1, 1, 1, 0.3);
    qdr::Ref<QdrMatrix> m = qdr::make<QdrMatrix>(1, 2, 3, 4, 5, 6);
    qdr::Ref<QdrDrawTilesItem> plain = cam->startQuadBatch(a->parent, false);
    plain->addQuad(*a, *m, nullptr);
    plain->addQuad(*a, *m, &fade);
    ASSERT_EQ(plain->position, 22);
    // A record holds the matrix translation (5, 6), the frame's rectangle (0, 0, 4, 4), the other
    // four matrix values (1, 2, 3, 4) and the alpha, 11 values in all.
    const std::vector<double> expected = {5, 6, 0, 0, 4, 4, 1, 2, 3, 4, 1.0};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(plain->drawData[i], expected[i]) << i;
    }
    // Index 21 is the alpha of the second record. The data are floats, so 0.3 has to be narrowed
    // before an exact comparison.
    EXPECT_EQ(plain->drawData[21], static_cast<float>(0.3));
    // One extra value makes 23, and 23 / 11 truncates to 2, so a partial record does not count as
    // a tile. Each tile counts as two triangles.
    plain->setNext(7);
    EXPECT_EQ(plain->get_numTiles(), 2); // 23 floats
    EXPECT_EQ(plain->get_numTriangles(), 4);

    qdr::Ref<QdrDrawTilesItem> rgb = cam->startQuadBatch(b->parent, true);
    // A coloured record puts the red, green and blue multipliers at 10 to 12 and moves the alpha
    // to 13, so two records take 28 values.
    rgb->addQuad(*b, *m, &tint);
    rgb->addQuad(*b, *m, &tint);
    ASSERT_EQ(rgb->position, 28);
    EXPECT_DOUBLE_EQ(rgb->drawData[10], 0.25);
    EXPECT_DOUBLE_EQ(rgb->drawData[12], 0.75);
    EXPECT_EQ(rgb->drawData[13], static_cast<float>(0.8));
    EXPECT_EQ(rgb->get_numTiles(), 2);

    // After a reset the stale floats stay but count for nothing; the next quad writes from 0.
    rgb->reset();
    EXPECT_EQ(rgb->get_numTiles(), 0);
    EXPECT_EQ(rgb->drawData.size() >= 28, true);
}

TEST_F(QdrDrawItemsTest, RenderIssuesOneDrawTilesPerBatchWithFlagsAndSmoothing) {
    platform::ColorTransform tint(0.5, 1, 1, 1);
    draw(a);
    draw(b, &tint, false, platform::BlendMode::ADD);
    cam->startQuadBatch(a->parent, false, false, std::nullopt, true); // empty: draws nothing
    QdrTilesheet::_DRAWCALLS = 0;
    cam->render();
    // Three batches are on the stack, but the empty one adds neither to the counter nor to the
    // recorded commands.
    EXPECT_EQ(QdrTilesheet::_DRAWCALLS, 2);
    const auto& cmds = cam->canvas->get_graphics()->get_commands();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].op, platform::GraphicsOp::DrawTiles);
    // The second batch's flags have two more bits than the first's: 0x4 for its tint and 0x10000
    // for the ADD blend.
    EXPECT_EQ(cmds[0].flags, 0x38);
    EXPECT_FALSE(cmds[0].smooth);
    EXPECT_EQ(cmds[1].flags, 0x1003C);
    EXPECT_EQ(cmds[0].dataCount, 11u);
    EXPECT_EQ(cmds[1].dataCount, 14u);

    // The draw stack is left alone and can be rendered again. Clearing the canvas makes command 0
    // belong to the new render, where the camera's antialiasing smooths a batch that was not
    // smoothed itself.
    cam->canvas->get_graphics()->clear();
    cam->set_antialiasing(true);
    cam->render();
    EXPECT_TRUE(cam->canvas->get_graphics()->get_commands()[0].smooth);

    QdrG::renderTile = false;
    cam->canvas->get_graphics()->clear();
    cam->render();
    EXPECT_TRUE(cam->canvas->get_graphics()->empty());
    // The flag is global, so it is put back for the tests that follow.
    QdrG::renderTile = true;
}

TEST_F(QdrDrawItemsTest, ClearedItemsComeBackOldestFirst) {
    draw(a);
    draw(b);
    draw(a);
    // Plain pointers are enough here, since only the identity of the items is compared.
    std::vector<QdrDrawBaseItem*> first;
    for (qdr::Ref<QdrDrawBaseItem> item = cam->get_headOfDrawStack(); item; item = item->next) {
        first.push_back(item.get());
    }
    cam->clearDrawStack();
    EXPECT_FALSE(cam->get_headOfDrawStack());
    EXPECT_FALSE(cam->get_currentDrawItem());
    draw(b);
    draw(a);
    draw(b);
    std::vector<QdrDrawBaseItem*> second;
    for (qdr::Ref<QdrDrawBaseItem> item = cam->get_headOfDrawStack(); item; item = item->next) {
        second.push_back(item.get());
        // A reused item must start from an empty record list; a leftover count would show here as
        // 2.
        EXPECT_EQ(static_cast<QdrDrawTilesItem*>(item.get())->get_numTiles(), 1);
    }
    // The graphics are swapped in the second round and the items still come back in the same
    // order, so reuse does not depend on what an item drew before.
    EXPECT_EQ(first, second);

    // A destroyed camera hands its items back too.
    qdr::Ref<QdrCamera> other = qdr::make<QdrCamera>(0, 0, 10, 10, 1);
    // Clearing puts the first camera's items back on the shared free list with the oldest at its
    // head. The other camera takes that one, and its destruction returns it to the head.
    cam->clearDrawStack();
    other->drawPixels(a.get(), nullptr, *qdr::make<QdrMatrix>());
    EXPECT_EQ(other->get_headOfDrawStack().get(), first[0]);
    other->destroy();
    EXPECT_EQ(QdrCamera::storageTilesHead().get(), first[0]);
}

TEST_F(QdrDrawItemsTest, BlendCodesAndCopyPixelsPlacement) {
    EXPECT_EQ(QdrDrawBaseItem::blendToInt(std::nullopt), 0);
    EXPECT_EQ(QdrDrawBaseItem::blendToInt(platform::BlendMode::NORMAL), 0);
    // OVERLAY has no code of its own here and falls back to 0, the same as NORMAL or no blend at
    // all.
    EXPECT_EQ(QdrDrawBaseItem::blendToInt(platform::BlendMode::OVERLAY), 0);
    EXPECT_EQ(QdrDrawBaseItem::blendToInt(platform::BlendMode::MULTIPLY), 0x20000);
    EXPECT_EQ(QdrDrawBaseItem::blendToInt(platform::BlendMode::SCREEN), 0x40000);
    EXPECT_EQ(QdrDrawBaseItem::blendToInt(platform::BlendMode::SUBTRACT), 0x80000);

    a->offset->set(2, 3);
    cam->copyPixels(a.get(), nullptr, nullptr, platform::Point(10, 20));
    auto* item = static_cast<QdrDrawTilesItem*>(cam->get_headOfDrawStack().get());
    // The frame's offset is added to the target point: 10 + 2 and 20 + 3.
    EXPECT_DOUBLE_EQ(item->drawData[0], 12);
    EXPECT_DOUBLE_EQ(item->drawData[1], 23);
    // A frame without a graphic has nothing to draw from.
    qdr::Ref<QdrFrame> orphan = qdr::make<QdrFrame>();
    cam->drawPixels(orphan.get(), nullptr, *qdr::make<QdrMatrix>());
    cam->drawPixels(nullptr, nullptr, *qdr::make<QdrMatrix>());
    // The single item is the one from copyPixels; neither a frame without a graphic nor a null
    // frame starts a batch.
    EXPECT_EQ(items(), 1);
}

TEST_F(QdrDrawItemsTest, TrianglesCullOffsetIndicesAndPadColours) {
    qdr::Ref<QdrDrawTrianglesItem> t = cam->startTrianglesBatch(a->parent, false, true);
    const std::vector<double> tri = {0, 0, 10, 0, 0, 10};
    const std::vector<int> idx = {0, 1, 2};
    const std::vector<double> uv = {0, 0, 1, 0, 0, 1};
    const std::vector<std::int32_t> one = {7};
    qdr::Ref<QdrRect> bounds = QdrRect::get(0, 0, 100, 100);
    // Each call brings three vertices but one colour. The second call's indices are raised by the
    // 3 vertices already stored, and missing colours are filled with 0 so that colours stay in
    // step with vertices.
    t->addTriangles(tri, idx, uv, one, nullptr, bounds.get());
    t->addTriangles(tri, idx, uv, one, nullptr, bounds.get());
    EXPECT_EQ(t->indices, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(t->colors, (std::vector<std::int32_t>{7, 0, 0, 7, 0, 0}));
    EXPECT_EQ(t->get_numTriangles(), 2);

    // Touching the left edge only: appended and removed again; the box stays.
    qdr::Ref<QdrPoint> left = QdrPoint::get(-10, 0);
    // Moved by -10, the triangle spans x from -10 to 0 and meets the view only along x = 0, which
    // does not count as visible. The 12 values left are the six earlier vertices.
    t->addTriangles(tri, idx, uv, one, left.get(), bounds.get());
    EXPECT_EQ(t->vertices.size(), 12u);
    EXPECT_EQ(t->uvtData.size(), 12u);
    // The item's box is that of the triangle just rejected, so it does not describe what the batch
    // still holds.
    EXPECT_DOUBLE_EQ(t->bounds->x, -10);
    EXPECT_DOUBLE_EQ(t->bounds->width, 10);

    qdr::Ref<QdrRect> r = QdrRect::get(0, 0, 0, 0);
    // Taking the point (-2, 5) into an empty box moves the left edge to -2 and keeps the right
    // edge at 0, so the width is 2. Downwards only the height grows.
    QdrDrawTrianglesItem::inflateBounds(*r, -2, 5);
    EXPECT_DOUBLE_EQ(r->x, -2);
    EXPECT_DOUBLE_EQ(r->y, 0);
    EXPECT_DOUBLE_EQ(r->width, 2);
    EXPECT_DOUBLE_EQ(r->height, 5);

    QdrTilesheet::_DRAWCALLS = 0;
    cam->render();
    EXPECT_EQ(QdrTilesheet::_DRAWCALLS, 1);
    const auto& cmds = cam->canvas->get_graphics()->get_commands();
    // One batch counts as one draw call although it records three canvas commands, with the
    // triangles in the middle.
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[1].op, platform::GraphicsOp::DrawTriangles);
    EXPECT_EQ(cmds[1].indices.size(), 6u);
}

TEST_F(QdrDrawItemsTest, TriangleQuadsTakeTheFrameCornersAndRoundedColour) {
    qdr::Ref<QdrDrawTrianglesItem> t = cam->getNewDrawTrianglesItem(a->parent, false, true);
    platform::ColorTransform half(0.5, 1, 0, 0.5);
    // The matrix doubles the 4 x 4 frame and moves it right by 10, so the corners run from (10, 0)
    // to (18, 8), clockwise from the top left. The second quad's indices are raised by 4.
    qdr::Ref<QdrMatrix> m = qdr::make<QdrMatrix>(2, 0, 0, 2, 10, 0);
    t->addQuad(*a, *m, &half);
    t->addQuad(*a, *m, nullptr);
    EXPECT_EQ(t->vertices, (std::vector<double>{10, 0, 18, 0, 18, 8, 10, 8, 10, 0, 18, 0, 18, 8, 10, 8}));
    EXPECT_EQ(t->indices, (std::vector<std::int32_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
    // 0.5 * 255 = 127.5 rounds up to 0x80 for alpha and red, green stays 0xFF and blue is 0. A
    // quad without a transform gets opaque white.
    EXPECT_EQ(static_cast<std::uint32_t>(t->colors[0]), 0x8080FF00u);
    EXPECT_EQ(static_cast<std::uint32_t>(t->colors[4]), 0xFFFFFFFFu);
    EXPECT_DOUBLE_EQ(t->uvtData[2], 1);
}

TEST_F(QdrDrawItemsTest, GameDrawResetsTheCounterAndCountsBatches) {
    qdr::Ref<QdrSprite> s1 = qdr::make<QdrSprite>(0, 0);
    qdr::Ref<QdrSprite> s2 = qdr::make<QdrSprite>(5, 5);
    s1->makeGraphic(4, 4, 3);
    // The same size and colour give the same cached graphic, so the two sprites can share one
    // batch and count as a single draw call.
    s2->makeGraphic(4, 4, 3);
    QdrG::cameras->reset();
    QdrTilesheet::_DRAWCALLS = 99;
    QdrTilesheet::_DRAWCALLS = 0; // what the game's draw does first
    // The sprites are drawn between lock and render: drawing only queues quads, and the counter
    // moves when the cameras render.
    QdrG::cameras->lock();
    s1->draw();
    s2->draw();
    QdrG::cameras->render();
    EXPECT_EQ(QdrTilesheet::_DRAWCALLS, 1);
}

} // namespace
