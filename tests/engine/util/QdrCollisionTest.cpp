/*
 * Checks pixel-accurate overlap and point tests between sprites, the bitmap pool that lends
 * canvases to the overlap test, and the walls built around a camera. The pool is global, so the
 * fixture empties it around each test, and the tests read its length to see whether canvases were
 * borrowed and returned. Sprites are redrawn after their pixels are edited, before a check looks
 * at them.
 */
#include "engine/util/QdrCollision.h"

#include "engine/QdrCamera.h"
#include "engine/QdrG.h"
#include "engine/QdrSprite.h"
#include "engine/math/QdrRect.h"
#include "engine/tile/QdrTileblock.h"
#include "engine/util/QdrBitmapDataPool.h"
#include "platform/display/BitmapData.h"
#include "platform/geom/Rectangle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

class QdrCollisionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The globals are set up before the camera is made, and shut down only after the fixture
        // has let go of it.
        QdrG::staticInit();
        // Bitmaps left from elsewhere would upset the exact pool lengths the tests expect.
        QdrBitmapDataPool::clear();
        camera = qdr::make<QdrCamera>(0, 0, 200, 200);
    }
    void TearDown() override {
        QdrBitmapDataPool::clear();
        // The eviction test lowers this global limit to 2; it is put back for whatever runs next.
        QdrBitmapDataPool::set_maxLength(8);
        camera = nullptr;
        QdrG::shutdown();
    }
    // An opaque white 16 x 16 sprite; `clearLeftColumns` of its left columns made transparent.
    qdr::Ref<QdrSprite> square(double x, double y, int clearLeftColumns = 0) {
        qdr::Ref<QdrSprite> s = qdr::make<QdrSprite>(x, y);
        // The running number gives each sprite its own key, so clearing columns in one does not
        // reach the pixels of another.
        s->makeGraphic(16, 16, static_cast<std::int32_t>(0xFFFFFFFFu), true, "sq" + std::to_string(++made));
        if (clearLeftColumns > 0) {
            s->get_pixels()->fillRect(platform::Rectangle(0, 0, clearLeftColumns, 16), 0);
        }
        // Redraws the frame from the edited pixels, so the cleared columns count in the checks.
        s->drawFrame(true);
        return s;
    }
    qdr::Ref<QdrCamera> camera;
    int made = 0;
};

TEST_F(QdrCollisionTest, OpaqueSquaresCollideFromOnePixelOfOverlap) {
    struct Case {
        double bx;
        int clear;
        std::int32_t tolerance;
        bool hit;
    };
    // The first sprite covers x from 0 to 16 and only the second has columns cleared. With bx 14,
    // columns 14 and 15 meet the second sprite's columns 0 and 1, and column 1 alone is opaque in
    // both.
    const Case cases[] = {
        {15, 0, 1, true},    // one pixel column of overlap
        {16, 0, 1, false},   // touching only
        {15.5, 0, 1, false}, // half a pixel is not a pixel
        {15, 1, 1, false},   // the overlap is transparent in the second sprite
        {15, 1, 0, true},    // tolerance 0: any overlap counts
        {14, 1, 1, true},    // two columns, one of them opaque in both
        {0, 0, 255, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bx);
        qdr::Ref<QdrSprite> a = square(0, 0);
        qdr::Ref<QdrSprite> b = square(c.bx, 0, c.clear);
        EXPECT_EQ(QdrCollision::pixelPerfectCheck(*a, *b, c.tolerance, camera.get()), c.hit);
        EXPECT_EQ(QdrBitmapDataPool::get_length(), 0) << "unrotated sprites need no canvas";
    }
}

TEST_F(QdrCollisionTest, TheGlobalQueryUsesFullAlphaByDefault) {
    qdr::Ref<QdrSprite> a = square(0, 0);
    qdr::Ref<QdrSprite> b = square(15, 0);
    EXPECT_TRUE(QdrG::pixelPerfectOverlap(*a, *b, 255, camera.get()));
    // Makes only the first sprite half transparent. Its alpha of 128 misses a tolerance of 255 but
    // meets one of 128, so the limit is inclusive and both sprites must reach it.
    a->get_pixels()->fillRect(platform::Rectangle(0, 0, 16, 16), static_cast<std::int32_t>(0x80FFFFFFu));
    a->drawFrame(true);
    EXPECT_FALSE(QdrG::pixelPerfectOverlap(*a, *b, 255, camera.get()));
    EXPECT_TRUE(QdrG::pixelPerfectOverlap(*a, *b, 128, camera.get()));
}

TEST_F(QdrCollisionTest, RotatedSpritesBorrowAndReturnTwoCanvases) {
    qdr::Ref<QdrSprite> a = square(0, 0);
    // The turned square is centred on (8, 8) with a half diagonal of about 11.3. Its bounds
    // therefore reach 19.3, past 18, but its slanted edge passes well short of (18, 18).
    qdr::Ref<QdrSprite> b = square(18, 18);
    a->set_angle(45);
    // The square bounds (side twice the origin's distance from a corner) reach b's corner; the turned
    // frame does not.
    EXPECT_FALSE(QdrCollision::pixelPerfectCheck(*a, *b, 1, camera.get()));
    EXPECT_EQ(QdrBitmapDataPool::get_length(), 2) << "both canvases went back";
    // The turned sprite's right tip, near (19.3, 8), now lies inside the second sprite.
    b->setPosition(15, 0);
    EXPECT_TRUE(QdrCollision::pixelPerfectCheck(*a, *b, 1, camera.get()));
    EXPECT_EQ(QdrBitmapDataPool::get_length(), 2) << "the same canvases are borrowed again";
    // Far out of reach; whatever path the check takes, the pool must again hold two canvases.
    b->setPosition(100, 0);
    EXPECT_FALSE(QdrCollision::pixelPerfectCheck(*a, *b, 1, camera.get()));
    EXPECT_EQ(QdrBitmapDataPool::get_length(), 2);
}

TEST_F(QdrCollisionTest, PointCheckInsideEdgesAndOutside) {
    qdr::Ref<QdrSprite> s = square(10, 10, 4);
    struct Case {
        int x, y;
        bool hit;
    };
    // The sprite covers 10 to 25 both ways and is opaque from x = 14. So 12 falls on a cleared
    // column, 25 is the last pixel inside and 26 the first outside.
    for (Case c : {Case{12, 12, false}, Case{20, 12, true}, Case{25, 25, true}, Case{26, 12, false},
                   Case{20, 26, false}, Case{9, 12, false}, Case{30, 30, false}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(QdrCollision::pixelPerfectPointCheck(c.x, c.y, *s), c.hit);
    }
    // In tile rendering the sprite's alpha scales the pixel's.
    const bool tile = QdrG::renderTile;
    QdrG::renderTile = true;
    // An opaque pixel now counts as about 127, just under the tolerance of 128 but well over 1.
    s->set_alpha(0.5);
    EXPECT_FALSE(QdrCollision::pixelPerfectPointCheck(20, 12, *s, 128)) << "the sprite's alpha counts";
    EXPECT_TRUE(QdrCollision::pixelPerfectPointCheck(20, 12, *s, 1));
    QdrG::renderTile = tile;
}

TEST_F(QdrCollisionTest, PoolHandsOutTheMostRecentFittingBitmap) {
    // The pool is empty here, so a new bitmap has to be made.
    qdr::Ref<platform::BitmapData> fresh = QdrBitmapDataPool::get(10, 10);
    EXPECT_EQ(fresh->get_width(), 10);
    EXPECT_EQ(static_cast<std::uint32_t>(fresh->getPixel32(5, 5)), 0xFFFFFFFFu) << "new and unfilled: white";

    qdr::Ref<platform::BitmapData> big = qdr::make<platform::BitmapData>(20, 20, true, 0xFF112233);
    QdrBitmapDataPool::put(big);
    QdrBitmapDataPool::put(big);
    EXPECT_EQ(QdrBitmapDataPool::get_length(), 1) << "a bitmap is kept once";
    // These two requests find no match and get new bitmaps, while the 20 x 20 one stays in the
    // pool.
    EXPECT_NE(QdrBitmapDataPool::get(10, 10, true, std::nullopt, true), big) << "exact size only";
    EXPECT_NE(QdrBitmapDataPool::get(10, 10, false), big) << "transparency must match";
    // Without the exact flag a larger bitmap will do, so the pool lends the 20 x 20 one and clears
    // only the 10 x 10 asked for. A borrower must not rely on what lies outside that area.
    qdr::Ref<platform::BitmapData> taken = QdrBitmapDataPool::get(10, 10, true, 0x00000000);
    EXPECT_EQ(taken, big);
    EXPECT_EQ(QdrBitmapDataPool::get_length(), 0);
    EXPECT_EQ(taken->getPixel32(9, 9), 0) << "the requested area is filled";
    EXPECT_EQ(static_cast<std::uint32_t>(taken->getPixel32(15, 15)), 0xFF112233u)
        << "the rest keeps its pixels";
}

TEST_F(QdrCollisionTest, PoolEvictsTheOldestAndShrinks) {
    // Keeps a reference to each bitmap, so it can still be asked whether it was disposed after the
    // pool dropped it.
    std::vector<qdr::Ref<platform::BitmapData>> put;
    // One more than the limit of 8, so the last put pushes out the first bitmap and disposes it.
    for (int i = 0; i < 9; ++i) {
        put.push_back(qdr::make<platform::BitmapData>(4, 4));
        QdrBitmapDataPool::put(put.back());
    }
    EXPECT_EQ(QdrBitmapDataPool::get_length(), 8);
    EXPECT_TRUE(put[0]->isDisposed());
    EXPECT_FALSE(put[1]->isDisposed());
    // Setting the limit it already has evicts nothing.
    EXPECT_EQ(QdrBitmapDataPool::set_maxLength(8), 8);
    EXPECT_EQ(QdrBitmapDataPool::get_length(), 8);
    // Shrinking disposes from the oldest end: 1 to 6 go, 7 and 8 stay.
    QdrBitmapDataPool::set_maxLength(2);
    EXPECT_EQ(QdrBitmapDataPool::get_length(), 2);
    for (int i = 1; i < 7; ++i) {
        EXPECT_TRUE(put[static_cast<std::size_t>(i)]->isDisposed()) << i;
    }
    EXPECT_FALSE(put[7]->isDisposed());
    // Takes bitmap 8 out of the pool, so the clear that follows finds only 7 to dispose.
    EXPECT_EQ(QdrBitmapDataPool::get(4, 4), put[8]) << "the most recent first";
    QdrBitmapDataPool::clear();
    EXPECT_EQ(QdrBitmapDataPool::get_length(), 0);
    EXPECT_TRUE(put[7]->isDisposed());
}

TEST_F(QdrCollisionTest, CameraWallsOutsideAndInside) {
    qdr::Ref<QdrCamera> c = qdr::make<QdrCamera>(0, 0, 640, 480);
    struct Wall {
        double x, y, w, h;
    };
    // Walls are compared by position in the group: left, right, top, bottom.
    auto check = [](const qdr::Ref<QdrTypedGroup<QdrTileblock>>& walls, const std::vector<Wall>& want) {
        // Fatal only within this lambda: it returns from the lambda before the members are
        // indexed, and the test goes on.
        ASSERT_EQ(walls->length, 4);
        for (std::size_t i = 0; i < want.size(); ++i) {
            const qdr::Ref<QdrTileblock>& t = (*walls->get_members())[i];
            EXPECT_EQ(t->get_x(), want[i].x) << i;
            EXPECT_EQ(t->get_y(), want[i].y) << i;
            EXPECT_EQ(t->get_width(), want[i].w) << i;
            EXPECT_EQ(t->get_height(), want[i].h) << i;
        }
    };
    // Outside, the walls begin 16 beyond the view: the top and bottom are 640 + 2 * 16 = 672 wide,
    // the sides 480 - 2 * 16 = 448 high. The final true also moves the world bounds out to the
    // walls.
    check(QdrCollision::createCameraWall(*c, true, 16, true),
          {{-16, 16, 16, 448}, {640, 16, 16, 448}, {-16, -16, 672, 16}, {-16, 480, 672, 16}});
    EXPECT_EQ(QdrG::worldBounds->x, -16);
    EXPECT_EQ(QdrG::worldBounds->width, 672);
    // Inside, the far walls start one thickness before the edge, at 640 - 16 = 624 and 480 - 16 =
    // 464, and the sides fit between top and bottom.
    check(QdrCollision::createCameraWall(*c, false, 16),
          {{0, 16, 16, 448}, {624, 16, 16, 448}, {0, 0, 640, 16}, {0, 464, 640, 16}});
}

} // namespace
