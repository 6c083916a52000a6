// The sprite's frames, sizes, colour, draw matrix and pixels, checked on a recording camera (no window).
#include "engine/QdrSprite.h"
#include "engine/QdrCamera.h"
#include "engine/QdrG.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/frames/QdrFrame.h"
#include "engine/graphics/frames/QdrFramesCollection.h"
#include "engine/graphics/frames/QdrImageFrame.h"
#include "engine/graphics/tile/QdrDrawTilesItem.h"
#include "engine/math/QdrAngle.h"
#include "engine/math/QdrMath.h"
#include "engine/math/QdrVelocity.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "platform/display/BitmapData.h"
#include "tests/support/FacadeSetUp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

// Opaque white as a signed ARGB value. The cast is needed because 0xFFFFFFFF does not fit a signed
// 32-bit integer as a positive number.
constexpr std::int32_t kWhite = static_cast<std::int32_t>(0xFFFFFFFFu);

// Gives each test a fresh 200 by 100 facade and a reset camera list. Tests that place sprites near
// x = 200 depend on that width.
class QdrSpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        setUpFacade(200, 100);
        QdrG::cameras->reset();
    }
    void TearDown() override { tearDownFacade(); }

    // Each call makes a separate bitmap, so two sprites share a graphic only when a test passes
    // the same bitmap or asks makeGraphic for the same rectangle.
    static qdr::Ref<platform::BitmapData> bitmap(int w, int h, std::int32_t argb = kWhite) {
        return qdr::make<platform::BitmapData>(w, h, true, argb);
    }
    // The records the default camera batched since its last clear.
    static std::vector<double> quads(QdrCamera& cam) {
        // Walks the linked draw items and skips those that are not tile batches. Only the values
        // before position are copied, as that marks how far the batch is filled. One quad takes 11
        // values: 0 and 1 are the translation, 4 and 5 the frame size, 6 to 9 the matrix a, b, c,
        // d and 10 the alpha.
        std::vector<double> out;
        for (qdr::Ref<QdrDrawBaseItem> item = cam.get_headOfDrawStack(); item; item = item->next) {
            auto* tiles = dynamic_cast<QdrDrawTilesItem*>(item.get());
            if (tiles) {
                out.insert(out.end(), tiles->drawData.begin(), tiles->drawData.begin() + tiles->position);
            }
        }
        return out;
    }
};

// No frame size is given, so the height of 16 sets the side of the square and 64 / 16 gives 4
// frames. The hitbox and the centred origin follow the frame, not the whole picture.
TEST_F(QdrSpriteTest, AnimatedLoadCutsSquareFramesAsTallAsThePicture) {
    qdr::Ref<QdrSprite> s = qdr::make<QdrSprite>();
    s->loadGraphic(bitmap(64, 16), true);
    EXPECT_EQ(s->numFrames, 4);
    EXPECT_EQ(s->frameWidth, 16);
    EXPECT_DOUBLE_EQ(s->get_width(), 16);
    EXPECT_DOUBLE_EQ(s->get_height(), 16);
    EXPECT_DOUBLE_EQ(s->origin->get_x(), 8);
    EXPECT_DOUBLE_EQ(s->origin->get_y(), 8);
    EXPECT_EQ(s->get_graphic()->get_useCount(), 1);

    qdr::Ref<QdrSprite> whole = qdr::make<QdrSprite>();
    // Without the animated flag the requested 8 by 8 is ignored and the picture stays one frame.
    whole->loadGraphic(bitmap(64, 16), false, 8, 8);
    EXPECT_EQ(whole->numFrames, 1);
    EXPECT_EQ(whole->frameWidth, 64);
    EXPECT_EQ(whole->frameHeight, 16);
}

TEST_F(QdrSpriteTest, GraphicSizeHitboxAndOffsets) {
    qdr::Ref<QdrSprite> s = qdr::make<QdrSprite>();
    s->makeGraphic(16, 8);
    // A zero side takes the scale of the other one: 32 / 16 = 2 on both axes. With both sides zero
    // the call leaves the scale alone, which is why 3 survives below.
    s->setGraphicSize(32, 0);
    EXPECT_DOUBLE_EQ(s->scale->get_x(), 2);
    EXPECT_DOUBLE_EQ(s->scale->get_y(), 2);
    s->scale->set(3, 3);
    s->setGraphicSize(0, 0);
    EXPECT_DOUBLE_EQ(s->scale->get_x(), 3);

    qdr::Ref<QdrSprite> t = qdr::make<QdrSprite>();
    t->makeGraphic(10, 10);
    // The hitbox takes the absolute scale, 2 * 10 = 20, so mirroring cannot make it negative. The
    // offset is minus half the growth, -(20 - 10) / 2 = -5, and 0 on the unscaled axis.
    t->scale->set(-2, 1);
    t->updateHitbox();
    EXPECT_DOUBLE_EQ(t->get_width(), 20);
    EXPECT_DOUBLE_EQ(t->offset->get_x(), -5);
    EXPECT_DOUBLE_EQ(t->offset->get_y(), 0);
    t->set_width(4);
    // The offset becomes (10 - 4) / 2 = 3, and the argument true moves the sprite by the same
    // amount so that the picture stays where it was drawn without an offset.
    t->centerOffsets(true);
    EXPECT_DOUBLE_EQ(t->offset->get_x(), 3);
    EXPECT_DOUBLE_EQ(t->get_x(), 3);
    // The midpoint is x plus half the frame, 3 + 5 = 8; the narrowed hitbox and the scale of -2 do
    // not enter.
    qdr::Ref<QdrPoint> mid = t->getGraphicMidpoint();
    EXPECT_DOUBLE_EQ(mid->get_x(), 8);
}

TEST_F(QdrSpriteTest, ClipRectIsRoundedInPlaceAndFramesNullReleasesOneUse) {
    qdr::Ref<QdrSprite> s = qdr::make<QdrSprite>();
    qdr::Ref<QdrSprite> other = qdr::make<QdrSprite>();
    s->makeGraphic(16, 16, kWhite);
    other->makeGraphic(16, 16, kWhite); // the same cached rectangle
    qdr::Ref<QdrGraphic> g = s->get_graphic();
    ASSERT_EQ(g, other->get_graphic());
    EXPECT_EQ(g->get_useCount(), 2);

    // Halves round up, so 0.5 becomes 1 and 2.5 becomes 3, while 1.49 drops to 1. The sprite keeps
    // the caller's own rectangle, so the caller sees the rounded values.
    qdr::Ref<QdrRect> clip = QdrRect::get(0.5, 1.49, 2.5, 3);
    s->set_clipRect(clip);
    EXPECT_EQ(s->get_clipRect(), clip);
    EXPECT_DOUBLE_EQ(clip->x, 1);
    EXPECT_DOUBLE_EQ(clip->y, 1);
    EXPECT_DOUBLE_EQ(clip->width, 3);
    EXPECT_DOUBLE_EQ(clip->height, 3);
    EXPECT_DOUBLE_EQ(s->get_drawnFrame()->frame->width, 3);

    // Frame, graphic and clip rectangle all go, but the frame size stays at 16. Just this sprite's
    // use is given back, and the count reaches zero only when the other sprite is destroyed.
    s->set_frames(nullptr);
    EXPECT_FALSE(s->get_frame());
    EXPECT_FALSE(s->get_graphic());
    EXPECT_FALSE(s->get_clipRect());
    EXPECT_EQ(s->frameWidth, 16);
    EXPECT_EQ(g->get_useCount(), 1);
    other->destroy();
    EXPECT_EQ(g->get_useCount(), 0);
}

TEST_F(QdrSpriteTest, FacingFlipsAndColourTransform) {
    qdr::Ref<QdrSprite> s = qdr::make<QdrSprite>();
    s->setFacingFlip(QdrObject::LEFT, true, false);
    s->set_facing(QdrObject::LEFT);
    EXPECT_TRUE(s->get_flipX());
    EXPECT_FALSE(s->get_flipY());
    // No flip was registered for UP, so the flips from the previous facing stay as they are.
    s->set_facing(QdrObject::UP);
    EXPECT_TRUE(s->get_flipX());
    EXPECT_EQ(s->get_facing(), QdrObject::UP);

    // The setter returns the value it stored, clamped to the range 0 to 1.
    EXPECT_DOUBLE_EQ(s->set_alpha(1.5), 1);
    EXPECT_DOUBLE_EQ(s->set_alpha(-0.2), 0);
    s->set_alpha(1);
    s->set_color(0xff0000);
    EXPECT_TRUE(s->useColorTransform);
    EXPECT_DOUBLE_EQ(s->colorTransform.redMultiplier, 1);
    EXPECT_DOUBLE_EQ(s->colorTransform.greenMultiplier, 0);
    s->set_color(0xffffff);
    EXPECT_FALSE(s->useColorTransform);
    EXPECT_DOUBLE_EQ(s->colorTransform.greenMultiplier, 1);
    s->set_color(kWhite); // alpha bits count as a tint
    EXPECT_TRUE(s->useColorTransform);

    // The red multiplier is written back into the colour: 0.5 * 255 = 127.5, rounded to 128. Green
    // and blue stay at 255.
    s->setColorTransform(0.5);
    EXPECT_EQ((s->get_color() >> 16) & 0xff, 128);
    EXPECT_EQ(s->get_color() & 0xffff, 0xffff);
    EXPECT_DOUBLE_EQ(s->colorTransform.redMultiplier, 0.5);
    // An offset on alpha alone does not switch the transform on, whereas the red offset in the
    // next call does.
    s->setColorTransform(1, 1, 1, 1, 0, 0, 0, 50);
    EXPECT_FALSE(s->useColorTransform);
    s->setColorTransform(1, 1, 1, 1, 10);
    EXPECT_TRUE(s->useColorTransform);
    // Changing alpha sets the flag again from colour and alpha, so it goes off at full alpha with
    // a white tint even though the red offset of 10 is still stored.
    s->set_alpha(0.5);
    s->set_alpha(1);
    EXPECT_FALSE(s->useColorTransform);
    EXPECT_DOUBLE_EQ(s->colorTransform.redOffset, 10);
}

TEST_F(QdrSpriteTest, OnScreenTestsTouchEdgesAndUseACircleWhenTurned) {
    qdr::Ref<QdrCamera> cam = QdrG::camera;
    qdr::Ref<QdrSprite> s = qdr::make<QdrSprite>();
    s->makeGraphic(10, 10);
    // Edges that merely touch count as on screen; one pixel further does not.
    s->set_x(200); // left edge on the camera's right edge
    EXPECT_TRUE(s->isOnScreen());
    s->set_x(201);
    EXPECT_FALSE(s->isOnScreen());

    s->set_angle(45);
    // A turned sprite is tested as a circle around its centre with half the diagonal as radius,
    // about 7.07 for a 10 px square. The constant is cut just below the square root of 2, so the
    // touching case does not hang on rounding.
    const double r = 5 * 1.41421356237;
    s->set_x(200 - 5 + r); // centre exactly r past the right edge
    EXPECT_TRUE(s->isOnScreen(cam.get()));
    s->set_x(200 - 5 + r + 0.01);
    EXPECT_FALSE(s->isOnScreen(cam.get()));
}

TEST_F(QdrSpriteTest, DrawHandsEachCameraOneQuadPlacedByTheMatrix) {
    qdr::Ref<QdrCamera> cam = QdrG::camera;
    qdr::Ref<QdrCamera> second = QdrG::cameras->add(qdr::make<QdrCamera>(0, 0, 200, 100, 1));
    // The second camera is scrolled by 10, so the same sprite at x = 20 must land at 10 there. A
    // size of 11 also proves that each camera got exactly one quad.
    second->scroll->set(10, 0);
    qdr::Ref<QdrSprite> s = qdr::make<QdrSprite>(20, 30);
    s->makeGraphic(10, 20);
    s->draw();
    std::vector<double> q = quads(*cam);
    ASSERT_EQ(q.size(), 11u);
    EXPECT_DOUBLE_EQ(q[0], 20);
    EXPECT_DOUBLE_EQ(q[1], 30);
    EXPECT_DOUBLE_EQ(q[4], 10);
    EXPECT_DOUBLE_EQ(q[5], 20);
    EXPECT_DOUBLE_EQ(q[6], 1);
    EXPECT_DOUBLE_EQ(q[10], 1);
    std::vector<double> q2 = quads(*second);
    ASSERT_EQ(q2.size(), 11u);
    EXPECT_DOUBLE_EQ(q2[0], 10);

    // Scaled and turned about the centred origin, mirrored, at half alpha.
    cam->clearDrawStack();
    second->set_visible(false);
    s->scale->set(2, 1);
    s->set_angle(90);
    s->set_flipX(true);
    s->set_alpha(0.5);
    s->offset->set(1, 2);
    s->draw();
    q = quads(*cam);
    ASSERT_EQ(q.size(), 11u);
    // Local (u, v) -> flip -> minus origin (5, 10) -> scale (2, 1) -> turn 90 -> plus pos - offset + origin.
    // u = 0, v = 0: flipped to x = 10; (5, -10) scaled (10, -10), turned (10, 10); plus (19 + 5, 28 + 10).
    EXPECT_NEAR(q[0], 34, 1e-9);
    EXPECT_NEAR(q[1], 48, 1e-9);
    // Flip and scale make the horizontal factor -2, and the quarter turn moves it from a to b. The
    // vertical factor 1 moves to c with its sign reversed. The tolerance is needed because the
    // cosine of 90 degrees need not come out as exact zero.
    EXPECT_NEAR(q[6], 0, 1e-9);  // a
    EXPECT_NEAR(q[7], -2, 1e-9); // b
    EXPECT_NEAR(q[8], -1, 1e-9); // c
    EXPECT_NEAR(q[9], 0, 1e-9);  // d
    EXPECT_DOUBLE_EQ(q[10], 0.5);

    cam->clearDrawStack();
    // Zero alpha skips the sprite altogether, while any visible remainder such as 0.001 still
    // costs a full record.
    s->set_alpha(0);
    s->draw();
    EXPECT_TRUE(quads(*cam).empty());
    s->set_alpha(0.001);
    s->draw();
    EXPECT_EQ(quads(*cam).size(), 11u);
}

// Sprites drawing the same frame: one clipped leaves the other whole, unclipped it is whole again, and a
// graphic destroyed under both leaves them nothing to draw (and nothing to crash on).
TEST_F(QdrSpriteTest, SpritesSharingAFrameClipApartAndSurviveTheirGraphic) {
    qdr::Ref<QdrCamera> cam = QdrG::camera;
    qdr::Ref<QdrSprite> s = qdr::make<QdrSprite>();
    qdr::Ref<QdrSprite> other = qdr::make<QdrSprite>();
    s->makeGraphic(16, 16, kWhite);
    other->makeGraphic(16, 16, kWhite);
    ASSERT_EQ(s->get_frame(), other->get_frame());
    // Draws both sprites afresh and returns the frame width of each complete record. The
    // comparisons rely on the first sprite's quad preceding the other's, and on the clear, without
    // which earlier quads would be counted again.
    auto widths = [&] {
        cam->clearDrawStack();
        s->draw();
        other->draw();
        std::vector<double> w;
        const std::vector<double> q = quads(*cam);
        for (std::size_t i = 0; i + QdrDrawTilesItem::RECORD <= q.size(); i += QdrDrawTilesItem::RECORD) {
            w.push_back(q[i + 4]);
        }
        return w;
    };
    s->set_clipRect(QdrRect::get(0, 0, 3, 3));
    EXPECT_EQ(widths(), (std::vector<double>{3, 16}));
    EXPECT_DOUBLE_EQ(other->get_frame()->frame->width, 16);
    s->set_clipRect(nullptr);
    EXPECT_EQ(widths(), (std::vector<double>{16, 16}));
    // A second clip, larger than the first, shows that it is cut from the full 16 px frame and not
    // from the earlier 3 px one.
    s->set_clipRect(QdrRect::get(0, 0, 5, 5));
    EXPECT_EQ(widths(), (std::vector<double>{5, 16}));

    s->set_clipRect(nullptr);
    s->get_graphic()->destroy();
    EXPECT_TRUE(widths().empty());
}

TEST_F(QdrSpriteTest, PixelPerfectRenderFloorsTheFinalTranslation) {
    qdr::Ref<QdrCamera> cam = QdrG::camera;
    // The negative coordinate tells flooring from truncation: -0.5 must become -1, where cutting
    // off the fraction would give 0.
    qdr::Ref<QdrSprite> s = qdr::make<QdrSprite>(10.7, -0.5);
    s->makeGraphic(4, 4);
    s->set_pixelPerfectRender(true);
    s->draw();
    std::vector<double> q = quads(*cam);
    ASSERT_EQ(q.size(), 11u);
    EXPECT_DOUBLE_EQ(q[0], 10);
    EXPECT_DOUBLE_EQ(q[1], -1);
    cam->clearDrawStack();
    s->set_pixelPerfectRender(false);
    s->draw();
    EXPECT_EQ(quads(*cam)[0], static_cast<float>(10.7)); // the record's float, unfloored
}

TEST_F(QdrSpriteTest, StampWritesIntoTheSharedGraphicAtTheFrameOffset) {
    qdr::Ref<QdrSprite> canvas = qdr::make<QdrSprite>();
    canvas->loadGraphic(bitmap(32, 16, 0), true, 16, 16);
    canvas->set_frame(canvas->get_frames()->getByIndex(1)); // starts at (16, 0)
    qdr::Ref<QdrSprite> brush = qdr::make<QdrSprite>();
    brush->makeGraphic(2, 2, static_cast<std::int32_t>(0xFFFF0000u));
    // Coordinates are relative to the current frame, so (2, 3) lands at (16 + 2, 3) in the
    // picture. The pixel to its left stays empty, which pins the brush's left edge.
    canvas->stamp(*brush, 2, 3);
    const platform::BitmapData& px = *canvas->get_pixels();
    EXPECT_EQ(static_cast<std::uint32_t>(px.getPixel32(18, 3)), 0xFFFF0000u);
    EXPECT_EQ(px.getPixel32(17, 3), 0);

    // A shared rectangle changes for every sprite on it; a unique one only for its owner.
    qdr::Ref<QdrSprite> a = qdr::make<QdrSprite>();
    qdr::Ref<QdrSprite> b = qdr::make<QdrSprite>();
    qdr::Ref<QdrSprite> c = qdr::make<QdrSprite>();
    a->makeGraphic(8, 8, 0);
    b->makeGraphic(8, 8, 0);
    c->makeGraphic(8, 8, 0, true);
    // The two stamps go to different spots: b must show the one at (0, 0) made through a, and must
    // not show the one at (4, 4) made in the unique graphic of c.
    a->stamp(*brush);
    c->stamp(*brush, 4, 4);
    EXPECT_NE(b->get_pixels()->getPixel32(0, 0), 0);
    EXPECT_EQ(b->get_pixels()->getPixel32(4, 4), 0);
    EXPECT_NE(c->get_pixels()->getPixel32(4, 4), 0);

    qdr::Ref<QdrSprite> empty = qdr::make<QdrSprite>();
    empty->set_frames(nullptr);
    QdrG::bitmap->add(bitmap(1, 1));
    // Stamping must throw here. The exact message is compared so that an unrelated runtime error
    // does not pass for the expected one.
    try {
        empty->stamp(*brush);
        // Without the default picture in the asset layer the sprite still has no graphic.
        ADD_FAILURE() << "stamp into a sprite without graphic";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cannot stamp to or from a QdrSprite with no graphics.");
    }
}

// The bounds include the far edge, so x = 4 is accepted although the last pixel is 3. No pixel
// lies there and its alpha reads as 0, which passes a mask of 0 but not a mask of 1.
TEST_F(QdrSpriteTest, PixelsOverlapPointReadsFramePixelsWithInclusiveBounds) {
    qdr::Ref<QdrSprite> s = qdr::make<QdrSprite>();
    s->makeGraphic(4, 4, static_cast<std::int32_t>(0x80FFFFFFu), true);
    struct Case {
        double x, y;
        std::int32_t mask;
        double alpha;
        bool hit;
    };
    // Each row gives the point, the mask, the sprite's alpha and the expected answer. The pixels
    // hold alpha 128, and a hit needs at least the mask: with sprite alpha 0.5 the value falls
    // from 128 to 64 to 32, so 32 hits and 33 misses. The last row uses mask 0, so that only the
    // bounds can reject it.
    const Case cases[] = {
        {1, 1, 0x80, 1, true},
        {4, 1, 0, 1, true},
        {4, 1, 1, 1, false},
        // Alpha 0.5 counts twice: painted into the frame pixels (128 -> 64), then in the test itself.
        {1, 1, 32, 0.5, true},
        {1, 1, 33, 0.5, false},
        {-0.5, 1, 0, 1, false},
    };
    for (const Case& c : cases) {
        // Set for each row, because the rows share one sprite and alpha would otherwise carry over
        // from the row before.
        s->set_alpha(c.alpha);
        EXPECT_EQ(s->pixelsOverlapPoint(*QdrPoint::weak(c.x, c.y), c.mask), c.hit) << c.x << "," << c.mask;
    }
}

TEST_F(QdrSpriteTest, FramePixelsFollowUseFramePixelsAndColour) {
    qdr::Ref<QdrSprite> s = qdr::make<QdrSprite>();
    s->makeGraphic(2, 2, kWhite, true);
    EXPECT_FALSE(s->get_useFramePixels());
    s->set_color(0xff0000);
    EXPECT_TRUE(s->dirty);
    s->draw();
    EXPECT_FALSE(s->framePixels); // tile rendering without useFramePixels never paints them
    // An explicit request paints the pixels even without useFramePixels, with the colour applied:
    // white times red gives opaque red.
    s->drawFrame();
    ASSERT_TRUE(s->framePixels);
    EXPECT_EQ(static_cast<std::uint32_t>(s->framePixels->getPixel32(0, 0)), 0xFFFF0000u);

    s->set_useFramePixels(true);
    ASSERT_TRUE(s->get_frameGraphic());
    // The drawn frame now belongs to the sprite's private graphic, so painting there cannot change
    // the graphic it shares.
    EXPECT_EQ(s->get_drawnFrame()->parent, s->get_frameGraphic().get());
    s->set_color(0x00ff00); // the private pixels stay until the frame changes
    s->updateFramePixels();
    EXPECT_EQ(static_cast<std::uint32_t>(s->framePixels->getPixel32(0, 0)), 0xFFFF0000u);
    // Setting even the same frame counts as a change and drops the private graphic, so the next
    // update paints from the source again and picks up green.
    s->set_frame(s->get_frame());
    EXPECT_FALSE(s->get_frameGraphic());
    s->updateFramePixels();
    EXPECT_EQ(static_cast<std::uint32_t>(s->framePixels->getPixel32(0, 0)), 0xFF00FF00u);
    s->set_useFramePixels(false);
    EXPECT_EQ(s->get_drawnFrame()->parent, s->get_graphic().get());
    s->destroy();
    // A second destroy has to be harmless, as an owner and a group may both destroy the same
    // sprite.
    s->destroy();
}

TEST_F(QdrSpriteTest, PixelsReuseACachedBitmapAndReplaceColorReportsPositions) {
    qdr::Ref<platform::BitmapData> b = bitmap(3, 3, 0);
    qdr::Ref<QdrSprite> s = qdr::make<QdrSprite>();
    s->set_pixels(b);
    qdr::Ref<QdrGraphic> g = s->get_graphic();
    ASSERT_TRUE(g);
    // The graphic is looked up by the bitmap object, so a second sprite given the same bitmap
    // shares the first one's graphic.
    qdr::Ref<QdrSprite> t = qdr::make<QdrSprite>();
    t->set_pixels(b);
    EXPECT_EQ(t->get_graphic(), g);

    // Cleared by hand so that the checks below show which call sets it.
    s->dirty = false;
    // Without a request for positions the result is empty and the sprite is not marked dirty, yet
    // the pixels do change: the next call finds all 3 * 3 = 9 of them white.
    EXPECT_FALSE(s->replaceColor(0, kWhite).has_value());
    EXPECT_FALSE(s->dirty);
    auto positions = s->replaceColor(kWhite, 0x12, true);
    ASSERT_TRUE(positions.has_value());
    EXPECT_EQ(positions->size(), 9u);
    EXPECT_TRUE(s->dirty);
}

// A caller's handle keeps a sprite's point, and its value, past the sprite: destroyed (its points go back to
// the pool) or only released. Points made afterwards take other memory.
TEST_F(QdrSpriteTest, PointsACallerHoldsOutliveTheirSprite) {
    for (const bool destroyFirst : {true, false}) {
        SCOPED_TRACE(destroyFirst ? "destroyed, then released" : "released only");
        qdr::Ref<QdrSprite> s = qdr::make<QdrSprite>(5, 6);
        s->makeGraphic(4, 4);
        // The handles are copied before the sprite goes away, and each point then gets its own
        // pair of values, from (10, -20) up to (15, -25), so that mixed-up points would show as
        // well as overwritten ones.
        const std::vector<qdr::Ref<QdrPoint>> held = {s->velocity, s->scrollFactor, s->offset,
                                                      s->origin,   s->scale,        s->last};
        for (std::size_t i = 0; i < held.size(); ++i) {
            held[i]->set(10.0 + static_cast<double>(i), -20.0 - static_cast<double>(i));
        }
        if (destroyFirst) {
            s->destroy();
        }
        s = nullptr;
        // These points would take over any memory that had been given back too early. They are
        // kept alive together, and their value of -1 differs from each held value, so reuse shows
        // up both in the address and in the coordinates.
        std::vector<qdr::Ref<QdrPoint>> fresh;
        for (int i = 0; i < 200; ++i) {
            fresh.push_back(qdr::make<QdrPoint>(-1, -1));
        }
        for (std::size_t i = 0; i < held.size(); ++i) {
            EXPECT_EQ(held[i]->get_x(), 10.0 + static_cast<double>(i)) << i;
            EXPECT_EQ(held[i]->get_y(), -20.0 - static_cast<double>(i)) << i;
            for (const qdr::Ref<QdrPoint>& f : fresh) {
                ASSERT_NE(f.get(), held[i].get());
            }
        }
    }
}

TEST_F(QdrSpriteTest, DrawWithoutAnyGraphicDrawsNothing) {
    qdr::Ref<QdrSprite> s = qdr::make<QdrSprite>();
    s->draw(); // the default picture is not in this program's asset layer
    EXPECT_TRUE(quads(*QdrG::camera).empty());
}

TEST_F(QdrSpriteTest, PivotDistancesAnglesAndAiming) {
    qdr::Ref<QdrSprite> a = qdr::make<QdrSprite>(0, 0);
    qdr::Ref<QdrSprite> b = qdr::make<QdrSprite>(0, 0);
    // Distances and angles are measured between pivots, position plus origin. The pivots are (5,
    // 5) and (8, 9), a 3-4-5 triangle with distance 5. The comparison is strict unless the last
    // argument asks to include equality.
    a->origin->set(5, 5);
    b->origin->set(5, 5);
    b->set_x(3);
    b->set_y(4);
    EXPECT_EQ(QdrMath::distanceBetween(*a, *b), 5);
    EXPECT_FALSE(QdrMath::isDistanceWithin(*a, *b, 5));
    EXPECT_TRUE(QdrMath::isDistanceWithin(*a, *b, 5, true));
    // The distance of 10.9 is cut to a whole 10. A weak point goes back to the pool once the call
    // has used it, so its coordinates must not be relied on afterwards.
    qdr::Ref<QdrPoint> weak = QdrPoint::weak(5, 15.9);
    EXPECT_EQ(QdrMath::distanceToPoint(*a, *weak), 10);
    EXPECT_TRUE(weak->get_inPool());
    EXPECT_TRUE(QdrMath::isDistanceToPointWithin(*a, *QdrPoint::get(5, 15), 10.5));

    // The last argument selects degrees. Without it the angle is in radians, and since y grows
    // downwards, a point straight below gives half of pi.
    EXPECT_NEAR(QdrAngle::angleBetween(*a, *b, true), std::atan2(4, 3) * 180 / 3.141592653589793, 1e-12);
    EXPECT_NEAR(QdrAngle::angleBetweenPoint(*a, *QdrPoint::get(5, 6)), 3.141592653589793 / 2, 1e-12);

    b->set_x(100);
    b->set_y(0);
    // A time of 500 ms overrides the speed of 60: covering 100 px in half a second takes 200 px/s.
    QdrVelocity::moveTowardsObject(*a, *b, 60, 500);
    EXPECT_NEAR(a->velocity->get_x(), 200, 1e-9);
    // The target is straight below the pivot, so all of the acceleration and of the speed limit
    // falls on y, and the x velocity from the previous move must be gone.
    QdrVelocity::accelerateTowardsPoint(*a, *QdrPoint::get(5, 105), 10, 30);
    EXPECT_NEAR(a->velocity->get_x(), 0, 1e-12);
    EXPECT_NEAR(a->acceleration->get_y(), 10, 1e-9);
    EXPECT_NEAR(a->maxVelocity->get_y(), 30, 1e-9);
    QdrVelocity::moveTowardsPoint(*a, *QdrPoint::get(5, -95), 60);
    EXPECT_NEAR(a->velocity->get_y(), -60, 1e-9);
    a->set_facing(QdrObject::LEFT);
    qdr::Ref<QdrPoint> v = QdrVelocity::velocityFromFacing(*a, 10);
    EXPECT_NEAR(v->get_x(), -10, 1e-9);
    EXPECT_NEAR(v->get_y(), 0, 1e-9);
}

} // namespace

namespace {

TEST_F(QdrSpriteTest, RotatedSheetsAreCachedByFrameCountAndRoom) {
    qdr::Ref<QdrGraphic> strip = QdrG::bitmap->add(bitmap(64, 16), false, std::string("strip"));
    qdr::Ref<QdrSprite> s = qdr::make<QdrSprite>();
    s->loadRotatedGraphic(strip, 16, 5); // frame 5 of 4 squares is frame 1
    // The key joins the sheet's name, the frame after wrapping (5 modulo 4 is 1), the rotation
    // count and the flag for corner room. A later request for frame 1 therefore finds the same
    // sheet. One turn in 16 steps makes 360 / 16 = 22.5 degrees.
    qdr::Ref<QdrGraphic> sheet = QdrG::bitmap->get("strip:1:16:false");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(s->get_graphic(), sheet);
    EXPECT_DOUBLE_EQ(s->bakedRotationAngle, 22.5);
    EXPECT_EQ(s->frameWidth, 16);
    qdr::Ref<QdrSprite> again = qdr::make<QdrSprite>();
    again->loadRotatedGraphic(strip, 16, 1);
    EXPECT_EQ(again->get_graphic(), sheet);

    // Corner room: tiles of 1.5 times the larger side, the hitbox keeps the picture's size.
    qdr::Ref<QdrSprite> roomy = qdr::make<QdrSprite>();
    // The larger side is 20, so a tile measures 20 * 1.5 = 30. The hitbox stays 20 wide and is
    // centred in the tile by an offset of (30 - 20) / 2 = 5.
    roomy->loadRotatedGraphic(bitmap(20, 10), 4, -1, false, true);
    EXPECT_EQ(roomy->frameWidth, 30);
    EXPECT_DOUBLE_EQ(roomy->get_width(), 20);
    EXPECT_DOUBLE_EQ(roomy->offset->get_x(), 5);

    // No rotations: nothing changes (no division by zero); a strip narrower than tall is its own brush.
    qdr::Ref<QdrSprite> none = qdr::make<QdrSprite>();
    none->loadRotatedGraphic(strip, 0);
    EXPECT_FALSE(none->get_graphic());
    qdr::Ref<QdrSprite> narrow = qdr::make<QdrSprite>();
    // Without corner room the tile's side is just the larger side of the brush, here the height of
    // 20.
    narrow->loadRotatedGraphic(bitmap(10, 20), 2, 0);
    EXPECT_EQ(narrow->frameWidth, 20);
}

} // namespace
