// Sprites drawn by cameras into a real offscreen window, read back as pixels: placement, rotation, scale,
// flips, tint and alpha; several cameras; zoom; flash, fade and shake; a sub-state's background.
#include "engine/QdrCamera.h"
#include "engine/QdrG.h"
#include "engine/QdrGame.h"
#include "engine/QdrSprite.h"
#include "engine/QdrState.h"
#include "engine/QdrSubState.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "platform/display/BitmapData.h"
#include "platform/system/Application.h"
#include "platform/system/Lib.h"
#include "tests/support/WindowGameFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The game's frames, the window's pixels; the stage frame rate is put back for the next test.
class CameraRenderTest : public WindowGameFixture<160, 120> {
protected:
    void TearDown() override {
        WindowGameFixture::TearDown();
        platform::Lib::stage().set_frameRate(60);
    }

    // Takes one 8-bit channel out of a packed colour; the shift is 16 for red, 8 for green and 0
    // for blue.
    static int channel(std::uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }
    ::testing::AssertionResult near(int x, int y, std::uint32_t want, int tol = 3) const {
        const std::uint32_t got = rgb(x, y);
        // Alpha is left out, and the tolerance applies to each channel on its own, so rounding in
        // the blending does not fail a test.
        for (int shift : {16, 8, 0}) {
            if (std::abs(channel(got, shift) - channel(want, shift)) > tol) {
                return ::testing::AssertionFailure()
                       << "at (" << x << ", " << y << ") got " << std::hex << got << " want " << want;
            }
        }
        return ::testing::AssertionSuccess();
    }
    // The sprite is both added to the current state and returned, so a test can go on changing it
    // between frames.
    qdr::Ref<QdrSprite> add(double x, double y, int w, int h, std::int32_t argb, bool unique = true) {
        qdr::Ref<QdrSprite> s = qdr::make<QdrSprite>(x, y);
        s->makeGraphic(w, h, argb, unique);
        game->get_state()->add(s);
        return s;
    }
};

constexpr std::int32_t kRed = static_cast<std::int32_t>(0xFFFF0000u);
constexpr std::int32_t kWhite = static_cast<std::int32_t>(0xFFFFFFFFu);

TEST_F(CameraRenderTest, SpriteShowsAtItsPositionTurnedScaledFlippedAndTinted) {
    // The sprite covers x from 30 to 50 and y from 40 to 50. The probes sit a pixel or so away
    // from the edges, so that edge sampling does not decide the result.
    qdr::Ref<QdrSprite> s = add(30, 40, 20, 10, kRed);
    frame();
    EXPECT_TRUE(near(31, 41, 0xFF0000));
    EXPECT_TRUE(near(48, 48, 0xFF0000));
    EXPECT_TRUE(near(29, 45, 0x000000));
    EXPECT_TRUE(near(51, 45, 0x000000));

    s->set_angle(90); // about the centre (40, 45): now 10 wide, 20 tall
    frame();
    // The turned sprite covers (35, 35) to (45, 55). The first probe was above the unturned sprite
    // and the second was inside it, so both change with the rotation.
    EXPECT_TRUE(near(40, 37, 0xFF0000));
    EXPECT_TRUE(near(32, 45, 0x000000));

    s->set_angle(0);
    s->scale->set(2, 2); // about the centre: (20, 35) to (60, 55)
    frame();
    EXPECT_TRUE(near(21, 36, 0xFF0000));
    EXPECT_TRUE(near(58, 53, 0xFF0000));
    EXPECT_TRUE(near(18, 45, 0x000000));

    // A two-colour picture mirrored: the right half's colour shows on the left.
    s->scale->set(1, 1);
    qdr::Ref<platform::BitmapData> two = qdr::make<platform::BitmapData>(20, 10, true, kRed);
    two->fillRect(platform::Rectangle(10, 0, 10, 10), static_cast<std::int32_t>(0xFF0000FFu));
    s->loadGraphic(two);
    s->set_flipX(true);
    frame();
    // The sprite is back at x from 30 to 50, so x = 32 is in its left half, where the unflipped
    // picture is red.
    EXPECT_TRUE(near(32, 45, 0x0000FF));
    EXPECT_TRUE(near(47, 45, 0xFF0000));

    s->set_flipX(false);
    // A white picture lets the tint come through unchanged. Half of green 0xFF over the black
    // background is about 0x80, with a little room for rounding.
    s->makeGraphic(20, 10, kWhite, true);
    s->set_color(0x00FF00);
    s->set_alpha(0.5);
    frame();
    EXPECT_TRUE(near(35, 45, 0x008000, 4));
}

TEST_F(CameraRenderTest, TwoCamerasEachDrawTheSpriteOnce) {
    // The default camera is narrowed to the left half of the window so that the second one has the
    // right half to itself.
    QdrG::camera->setSize(80, 120);
    qdr::Ref<QdrCamera> right = QdrG::cameras->add(qdr::make<QdrCamera>(80, 0, 80, 120, 1));
    right->scroll->set(-20, 0);
    qdr::Ref<QdrSprite> s = add(10, 10, 8, 8, kWhite);
    s->set_alpha(0.5); // drawn twice into one camera it would read about 0xBF
    frame();
    EXPECT_TRUE(near(13, 13, 0x808080, 4));
    // A scroll of -20 shows world x = 10 at 30 in this camera, which itself starts at 80 in the
    // window. The next probe is where the sprite would be if the scroll were ignored.
    EXPECT_TRUE(near(80 + 30 + 3, 13, 0x808080, 4));
    EXPECT_TRUE(near(80 + 13, 13, 0x000000));
}

TEST_F(CameraRenderTest, ZoomTwoMagnifiesAboutTheViewCentre) {
    qdr::Ref<QdrSprite> s = add(76, 56, 8, 8, kWhite); // around the view centre (80, 60)
    QdrG::camera->set_zoom(2);
    frame();
    // Screen = (world - centre) x 2 + centre: the 8 x 8 square covers (72, 52) to (88, 68).
    EXPECT_TRUE(near(73, 53, 0xFFFFFF));
    EXPECT_TRUE(near(87, 67, 0xFFFFFF));
    EXPECT_TRUE(near(70, 60, 0x000000));
    EXPECT_TRUE(near(90, 60, 0x000000));
}

TEST_F(CameraRenderTest, FlashFadesOutInHalfASecondWithOneCallback) {
    int done = 0;
    QdrG::cameras->flash(kWhite, 0.5, [&done] { ++done; });
    frame();
    EXPECT_GT(channel(rgb(80, 60), 16), 240);
    // With the frame above this makes 15 frames. The flash lasts about 30, so half of its white is
    // left.
    for (int i = 0; i < 14; ++i) {
        frame();
    }
    EXPECT_NEAR(channel(rgb(0, 0), 16), 128, 12); // half way
    EXPECT_EQ(done, 0);
    // These 16 bring the count to 31, just past the end of the flash, so the callback must have
    // run once. The further frames below check that it does not run again.
    for (int i = 0; i < 16; ++i) {
        frame();
    }
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(near(80, 60, 0x000000));
    for (int i = 0; i < 10; ++i) {
        frame();
    }
    EXPECT_EQ(done, 1);
}

TEST_F(CameraRenderTest, FadeCoversTheWholeScreen) {
    add(10, 10, 50, 50, kWhite);
    QdrG::cameras->fade(static_cast<std::int32_t>(0xFF0000FFu), 0.1);
    // Eight frames run past the 0.1 seconds of the fade, so the probes see its final colour, over
    // the sprite as well as in the corners.
    for (int i = 0; i < 8; ++i) {
        frame();
    }
    EXPECT_TRUE(near(0, 0, 0x0000FF));
    EXPECT_TRUE(near(20, 20, 0x0000FF));
    EXPECT_TRUE(near(kW - 1, kH - 1, 0x0000FF));
}

TEST_F(CameraRenderTest, ShakeMovesTheViewNotTheWorld) {
    qdr::Ref<QdrSprite> s = add(76, 56, 8, 8, kWhite);
    // The shake lasts 10 seconds, far longer than the frames drawn here, so it is still active in
    // each pass. Its strength is a share of the camera's width: at most 0.05 * 160 = 8 pixels.
    QdrG::cameras->shake(0.05, 10, nullptr, true, QdrAxes::X);
    const double base = QdrG::camera->flashSprite->get_x();
    bool moved = false;
    for (int i = 0; i < 10; ++i) {
        frame();
        EXPECT_DOUBLE_EQ(s->get_x(), 76);
        const double offset = QdrG::camera->flashSprite->get_x() - base;
        EXPECT_LE(std::abs(offset), 0.05 * kW);
        moved = moved || offset != 0;
        // The sprite's left column follows the view's offset.
        const int left = 76 + static_cast<int>(std::lround(offset));
        // The probe is one pixel inside the left edge, since the offset may be fractional and is
        // rounded above.
        EXPECT_TRUE(near(left + 1, 60, 0xFFFFFF)) << offset;
    }
    // Without this check a shake that did nothing would pass, because an offset of 0 meets the
    // conditions in the loop.
    EXPECT_TRUE(moved);
}

TEST_F(CameraRenderTest, HalfBlackSubStateOverAWhiteStateReadsMidGrey) {
    QdrG::cameras->set_bgColor(kWhite);
    frame();
    EXPECT_TRUE(near(80, 60, 0xFFFFFF));
    game->get_state()->openSubState(qdr::make<QdrSubState>(static_cast<std::int32_t>(0x80000000u)));
    frame();
    // Black with alpha 0x80 leaves 255 - 128 = 127 of the white, which is 0x7F. The corner is
    // probed too, since the background has to cover the whole view.
    EXPECT_TRUE(near(80, 60, 0x7F7F7F, 3));
    EXPECT_TRUE(near(0, 0, 0x7F7F7F, 3));
}

} // namespace
