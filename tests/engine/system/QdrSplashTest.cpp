/*
 * Plays the splash state in simulated time and checks what it draws, when it fades and when it
 * hands over. SetUp starts a game with FirstState as its first state and finds the splash running
 * ahead of it. until() then moves the clock in 10 ms frames, and parts() reads the fills back from
 * the logo's drawing commands. The tests cover the timed drawing, the fade curve, a missing tween
 * manager and a splash left early.
 */
#include "engine/system/QdrSplash.h"

#include "engine/input/keyboard/QdrKeyboard.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "engine/tweens/QdrTween.h"
#include "engine/tweens/QdrTweenManager.h"
#include "platform/display/Stage.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class FirstState : public QdrState {};

class QdrSplashTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        QdrClass::define<FirstState>("quadrillo.test.FirstState");
        // The size is set before the game starts because the expected positions follow from it:
        // the logo's x of 320 is half of 640.
        platform::Lib::stage().hostResized(640, 480);
        start(QdrClass::of<FirstState>(), 60, 60, false);
        frame(0);
        // The cast gives null when the running state is not a splash, which is why each test
        // asserts on the pointer first.
        splash = dynamic_cast<QdrSplash*>(QdrG::get_state());
    }
    void TearDown() override {
        splash = nullptr;
        GameFixture::TearDown();
    }
    // The fill colours drawn so far, in order.
    std::vector<std::uint32_t> parts() const {
        std::vector<std::uint32_t> out;
        for (const auto& c : splash->get_sprite()->get_graphics()->get_commands()) {
            if (c.op == platform::GraphicsOp::BeginFill) {
                out.push_back(c.color);
            }
        }
        return out;
    }
    // Runs frames of 10 ms up to `ms` after the splash was created.
    void until(double ms) {
        // Runs just the frames that end at or before ms: until(31) from 0 stops at 30, and
        // until(51) then goes on to 50. Direct calls to frame() are not counted in elapsed.
        while (elapsed + 10 <= ms) {
            frame(10);
            elapsed += 10;
        }
    }

    QdrSplash* splash = nullptr;
    double elapsed = 0;
};

TEST_F(QdrSplashTest, PartsInOrderThenTheHandOver) {
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(QdrSplash::nextState(), QdrClass::of<FirstState>());
    platform::Stage& stage = platform::Lib::stage();
    qdr::Ref<platform::Sprite> logo = splash->get_sprite();
    qdr::Ref<platform::TextField> name = splash->get_text();
    ASSERT_EQ(logo->get_parent(), &stage);
    ASSERT_EQ(name->get_parent(), &stage);
    EXPECT_GT(stage.getChildIndex(name), stage.getChildIndex(logo)) << "the name lies above the logo";
    EXPECT_EQ(name->get_text(), "Quadrillo");
    EXPECT_EQ(name->get_textColor(), 0xFFFFFFu);
    EXPECT_EQ(static_cast<std::uint32_t>(QdrG::cameras->get_bgColor()), 0xFF000000u);
    EXPECT_FALSE(QdrG::fixedTimestep);
    EXPECT_FALSE(QdrG::autoPause);
    EXPECT_FALSE(QdrG::keys->enabled);
    EXPECT_EQ(logo->get_x(), 320);
    EXPECT_EQ(logo->get_y(), 220);
    EXPECT_EQ(name->get_y(), 300);
    EXPECT_EQ(name->get_width(), 640);

    const std::vector<std::uint32_t> colors = {0x00B922, 0xFFC132, 0xF5274E, 0x3641FF, 0x04CDFB};
    const std::vector<double> times = {41, 184, 334, 495, 636};
    for (std::size_t k = 0; k < colors.size(); ++k) {
        // For the part due at 41 the clock stops at 30, with nothing new drawn, and then at 50.
        // For the last one, due at 636, it stops at 620 and then at 640.
        until(times[k] - 10);
        EXPECT_EQ(parts().size(), k) << "part " << k << " not before its time";
        until(times[k] + 10);
        ASSERT_EQ(parts().size(), k + 1);
        EXPECT_EQ(parts()[k], colors[k]);
        EXPECT_EQ(name->get_textColor(), colors[k]) << "the name takes the colour of the part drawn last";
    }

    platform::Lib::stage().hostResized(800, 600);
    EXPECT_EQ(logo->get_x(), 400) << "a resize lays the splash out again";
    EXPECT_EQ(parts().size(), 5u);

    // The last part appears in the frame ending at 640 and the fade lasts 3000 ms, so the end near
    // 3640 falls between these two checks.
    until(3600);
    EXPECT_EQ(logo->get_parent(), &stage);
    until(3700);
    EXPECT_EQ(logo->get_parent(), nullptr);
    EXPECT_EQ(name->get_parent(), nullptr);
    frame(10);
    EXPECT_NE(dynamic_cast<FirstState*>(QdrG::get_state()), nullptr);
    EXPECT_TRUE(QdrG::fixedTimestep);
    EXPECT_TRUE(QdrG::autoPause);
    EXPECT_TRUE(QdrG::keys->enabled);
}

TEST_F(QdrSplashTest, LogoAndNameFadeOutQuadOutOverThreeSeconds) {
    ASSERT_NE(splash, nullptr);
    qdr::Ref<platform::Sprite> logo = splash->get_sprite();
    qdr::Ref<platform::TextField> name = splash->get_text();
    until(630);
    EXPECT_EQ(logo->get_alpha(), 1);
    EXPECT_TRUE(QdrTween::globalManager()->get_tweens().empty()) << "no fade before the last part";
    until(650);
    EXPECT_EQ(QdrTween::globalManager()->get_tweens().size(), 2u)
        << "one fade for the logo, one for the name";
    double last = 1;
    while (elapsed < 640 + 3000 - 10) {
        until(elapsed + 10);
        ASSERT_LE(logo->get_alpha(), last) << "at " << elapsed;
        last = logo->get_alpha();
        EXPECT_DOUBLE_EQ(name->get_alpha(), logo->get_alpha());
        if (elapsed == 640 + 1500) {
            // quadOut at half time has covered three quarters of the way.
            EXPECT_NEAR(logo->get_alpha(), 0.25, 0.01);
        }
        ASSERT_EQ(logo->get_parent(), &platform::Lib::stage()) << "still shown at " << elapsed;
    }
    // The loop ends at 3630, with 10 of the 3000 ms left; quadOut then leaves an alpha of (10 /
    // 3000) squared, about 0.00001.
    EXPECT_LT(logo->get_alpha(), 0.001);
    until(640 + 3000 + 20);
    EXPECT_EQ(logo->get_parent(), nullptr) << "the end of the logo's fade hands over";
    frame(10);
    EXPECT_NE(dynamic_cast<FirstState*>(QdrG::get_state()), nullptr);
}

TEST_F(QdrSplashTest, WithoutATweenManagerItHandsOverAfterTheLastPart) {
    ASSERT_NE(splash, nullptr);
    // The manager is kept here so that it can be put back. It is gone while the clock passes 636,
    // the moment at which the fades would start.
    qdr::Ref<QdrTweenManager> tweens = QdrTween::globalManager();
    QdrTween::globalManager() = nullptr;
    until(650);
    QdrTween::globalManager() = tweens;
    frame(10);
    EXPECT_NE(dynamic_cast<FirstState*>(QdrG::get_state()), nullptr) << "the splash does not hang";
    EXPECT_TRUE(QdrG::keys->enabled);
}

TEST_F(QdrSplashTest, LeftEarlyItCleansUp) {
    ASSERT_NE(splash, nullptr);
    until(200);
    qdr::Ref<platform::Sprite> logo = splash->get_sprite();
    QdrG::switchState(qdr::make<FirstState>());
    frame(10);
    EXPECT_NE(dynamic_cast<FirstState*>(QdrG::get_state()), nullptr);
    EXPECT_EQ(logo->get_parent(), nullptr) << "the logo does not stay on the stage";
    EXPECT_TRUE(QdrG::keys->enabled);
    // These 4000 ms run past the parts due at 334, 495 and 636 and past the usual hand-over near
    // 3640, so a timer that was still alive would have fired by the end.
    for (int i = 0; i < 400; ++i) {
        frame(10);
    }
    EXPECT_NE(dynamic_cast<FirstState*>(QdrG::get_state()), nullptr) << "its timers went with it";
}

} // namespace
