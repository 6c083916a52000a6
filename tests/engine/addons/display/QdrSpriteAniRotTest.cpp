// The rotating animated sprite: baked copies per sheet frame, the step picked for the angle, read back.
#include "engine/addons/display/QdrSpriteAniRot.h"
#include "engine/QdrCamera.h"
#include "engine/QdrG.h"
#include "engine/animation/QdrAnimationController.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/frames/QdrFrame.h"
#include "engine/graphics/frames/QdrFramesCollection.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "platform/display/BitmapData.h"
#include "tests/support/FacadeSetUp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kCell = 8;
constexpr std::uint32_t kMarker = 0xFFFF0000u;
const std::uint32_t kFill[] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFFFF00u, 0xFF00FFFFu};

class QdrSpriteAniRotTest : public ::testing::Test {
protected:
    void SetUp() override {
        setUpFacade(200, 100);
        QdrG::cameras->reset();
    }
    void TearDown() override {
        QdrG::bitmap->reset();
        tearDownFacade();
    }

    // A one-row sheet of `count` 8 x 8 frames, frame i filled with kFill[i] and marked at (1, 0), so any
    // turn shows.
    static qdr::Ref<QdrGraphic> sheet(int count = 4) {
        auto b = qdr::make<platform::BitmapData>(kCell * count, kCell, true, 0);
        for (int i = 0; i < count; ++i) {
            for (int y = 0; y < kCell; ++y) {
                for (int x = 0; x < kCell; ++x) {
                    const std::uint32_t c = (x == 1 && y == 0) ? kMarker : kFill[i % 4];
                    b->setPixel32(i * kCell + x, y, static_cast<std::int32_t>(c));
                }
            }
        }
        return QdrG::bitmap->add(b, false, std::string("walker"));
    }
    // Frame `index` of the sheet turned a quarter turn clockwise `quarters` times.
    static std::vector<std::uint32_t> expectedTurned(int index, int quarters) {
        std::vector<std::uint32_t> out(kCell * kCell, kFill[index]);
        int mx = 1;
        int my = 0;
        for (int q = 0; q < quarters; ++q) {
            const int nx = kCell - 1 - my;
            my = mx;
            mx = nx;
        }
        out[static_cast<std::size_t>(my * kCell + mx)] = kMarker;
        return out;
    }
    static std::vector<std::uint32_t> readBack(QdrFrame& frame) {
        qdr::Ref<platform::BitmapData> b = frame.paint();
        std::vector<std::uint32_t> out;
        for (int y = 0; y < b->get_height(); ++y) {
            for (int x = 0; x < b->get_width(); ++x) {
                out.push_back(static_cast<std::uint32_t>(b->getPixel32(x, y)));
            }
        }
        return out;
    }
};

TEST_F(QdrSpriteAniRotTest, BakesEveryFrameOfTheSheetIntoItsOwnRotationSheet) {
    qdr::Ref<QdrGraphic> source = sheet();
    qdr::Ref<QdrSpriteAniRot> s = qdr::make<QdrSpriteAniRot>(source, 8);
    EXPECT_EQ(s->numFrames, 4);
    ASSERT_EQ(s->framesCache.size(), 4u);
    EXPECT_DOUBLE_EQ(s->bakedRotationAngle, 45);
    EXPECT_DOUBLE_EQ(s->rotations, 8);
    EXPECT_EQ(s->angleIndex, -1);
    EXPECT_FALSE(source->get_destroyOnNoUse());
    for (std::size_t i = 0; i < s->framesCache.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(s->framesCache[i]);
        EXPECT_EQ(s->framesCache[i]->get_numFrames(), 8);
        ASSERT_TRUE(s->framesCache[i]->parent);
        EXPECT_FALSE(s->framesCache[i]->parent->get_destroyOnNoUse());
        EXPECT_NE(s->framesCache[i]->parent, source.get());
        // Step 0 is the frame as it stands, step 2 a quarter turn clockwise.
        EXPECT_EQ(readBack(*s->framesCache[i]->getByIndex(0)), expectedTurned(static_cast<int>(i), 0));
        EXPECT_EQ(readBack(*s->framesCache[i]->getByIndex(2)), expectedTurned(static_cast<int>(i), 1));
    }
    // Quarter turns only: cells as large as the frame hold every step whole.
    qdr::Ref<QdrSpriteAniRot> quarters = qdr::make<QdrSpriteAniRot>(source, 4);
    ASSERT_EQ(quarters->framesCache.size(), 4u);
    for (int quarter = 0; quarter < 4; ++quarter) {
        SCOPED_TRACE(quarter);
        EXPECT_EQ(readBack(*quarters->framesCache[3]->getByIndex(quarter)), expectedTurned(3, quarter));
    }
    // The sprite's own frames stay the sheet's, and its animations were dropped.
    EXPECT_EQ(s->get_frames()->parent, source.get());
    EXPECT_FALSE(s->animation->get_curAnim());

    // The baked sheets outlive the sprite in the cache.
    QdrGraphic* firstBaked = s->framesCache[0]->parent;
    const std::size_t cached = QdrG::bitmap->get_cache().size();
    s->destroy();
    EXPECT_TRUE(s->framesCache.empty());
    EXPECT_EQ(QdrG::bitmap->get_cache().size(), cached);
    ASSERT_TRUE(firstBaked->key);
    EXPECT_EQ(QdrG::bitmap->get(*firstBaked->key).get(), firstBaked);
    EXPECT_FALSE(firstBaked->get_isDestroyed());
}

TEST_F(QdrSpriteAniRotTest, ShowsTheBakedStepOfTheAngleForTheCurrentAnimationFrame) {
    qdr::Ref<QdrSpriteAniRot> s = qdr::make<QdrSpriteAniRot>(sheet(), 8, false, false, 0, 0, 20, 10);
    s->animation->add("walk", {0, 1, 2, 3}, 10);
    s->animation->play("walk");

    // Before the first step no angle was picked: the unrotated sheet shows.
    s->calcFrame();
    EXPECT_EQ(s->get_frame()->parent, s->get_frames()->parent);

    struct Case {
        double angle;
        std::int32_t index;
    };
    const Case cases[] = {{100, 2}, {0, 0},   {22, 0},  {23, 1}, {360, 0},
                          {-30, 7}, {330, 7}, {725, 0}, {-90, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        s->set_angle(c.angle);
        s->update(0);
        EXPECT_EQ(s->angleIndex, c.index);
    }

    // At 100 degrees, step 2 (a quarter turn) of the current animation frame, read back from the sheet.
    s->set_angle(100);
    s->update(0);
    s->draw();
    EXPECT_EQ(s->animation->frameIndex, 0);
    EXPECT_EQ(s->get_frame(), s->framesCache[0]->getByIndex(2));
    EXPECT_EQ(readBack(*s->get_drawnFrame()), expectedTurned(0, 1));
    // Baked rotation: the quad is drawn unturned.
    EXPECT_DOUBLE_EQ(s->get_matrix().b, 0);
    EXPECT_DOUBLE_EQ(s->get_matrix().c, 0);

    // The animation moves on to frame 1 at 10 fps; the same step of that frame shows.
    for (int i = 0; i < 7; ++i) {
        s->update(1.0 / 60);
    }
    EXPECT_EQ(s->animation->frameIndex, 1);
    s->draw();
    EXPECT_EQ(s->get_frame(), s->framesCache[1]->getByIndex(2));
    EXPECT_EQ(readBack(*s->get_drawnFrame()), expectedTurned(1, 1));

    // A new angle marks the sprite for a new pick; an unchanged step does not.
    s->dirty = false;
    s->set_angle(101);
    s->update(0);
    EXPECT_FALSE(s->dirty);
    s->set_angle(180);
    s->update(0);
    EXPECT_TRUE(s->dirty);
    s->draw();
    EXPECT_EQ(readBack(*s->get_drawnFrame()), expectedTurned(1, 2));
}

TEST_F(QdrSpriteAniRotTest, AutoBufferGivesRoomForTheCornersAndCentresTheHitbox) {
    qdr::Ref<QdrSpriteAniRot> s = qdr::make<QdrSpriteAniRot>(sheet(), 4, true);
    EXPECT_EQ(s->frameWidth, 12);
    EXPECT_EQ(s->frameHeight, 12);
    EXPECT_DOUBLE_EQ(s->get_width(), 8);
    EXPECT_DOUBLE_EQ(s->get_height(), 8);
    EXPECT_DOUBLE_EQ(s->offset->get_x(), 2);
    EXPECT_DOUBLE_EQ(s->offset->get_y(), 2);
}

TEST_F(QdrSpriteAniRotTest, DegenerateInputsBuildAUsableSprite) {
    // No rotation asked for: one step, the picture as it is, whatever the angle.
    qdr::Ref<QdrSpriteAniRot> none = qdr::make<QdrSpriteAniRot>(sheet(), 0);
    EXPECT_DOUBLE_EQ(none->rotations, 1);
    EXPECT_DOUBLE_EQ(none->bakedRotationAngle, 360);
    none->set_angle(250);
    none->update(0);
    EXPECT_EQ(none->angleIndex, 0);
    none->draw();
    EXPECT_EQ(readBack(*none->get_drawnFrame()), expectedTurned(0, 0));

    // No such asset, with the buffer that reads the first and last frames: no frames, no cache.
    qdr::Ref<QdrSpriteAniRot> missing = qdr::make<QdrSpriteAniRot>(std::string("no/such/sheet.png"), 8, true);
    EXPECT_EQ(missing->numFrames, 0);
    EXPECT_TRUE(missing->framesCache.empty());
    missing->update(0);
    missing->calcFrame(true);
    missing->destroy();
}

} // namespace
