/*
 * Checks how falling arrows turn held gamepad stick directions into hits and misses, and how a
 * glow follows its arrow. An arrow is made with a recording main state as its parent and put in a
 * group on the fixture's headless stage. Each step pumps the pad events and then runs one frame,
 * in which a live arrow is judged at its current y before it moves, and calls goodButton or
 * badButton on the recorder. Glows sit in a second group updated after the arrows, so they see the
 * position or death their arrow reached in that same step.
 */
#include "game/Arrow.h"
#include "engine/QdrG.h"
#include "engine/animation/QdrAnimationController.h"
#include "engine/group/QdrTypedGroup.h"
#include "engine/input/gamepad/QdrGamepadInputID.h"
#include "engine/input/gamepad/QdrGamepadManager.h"
#include "engine/tweens/QdrTween.h"
#include "game/ArrowGlow.h"
#include "game/MainState.h"
#include "tests/game/ActorsFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using ID = QdrGamepadInputID;

// Records what the arrows report instead of playing.
class RecordingMain : public MainState {
public:
    // Hits are kept as (button, side), in the order of the call. The recorder is never made the
    // current state; it serves only as the arrows' parent.
    void goodButton(std::int32_t button_, std::int32_t side_) override { hits.emplace_back(button_, side_); }
    void badButton() override { ++misses; }
    std::vector<std::pair<std::int32_t, std::int32_t>> hits;
    int misses = 0;
};

// Side 0 reads the left stick and any other side the right one, as the rows with -3 and 9 show. A
// button outside 0 to 3 gives NONE on either side.
TEST(ArrowLanes, EachLaneTestsItsOwnStickDirectionAndOthersNone) {
    struct Case {
        std::int32_t side;
        std::int32_t button;
        std::int32_t input;
    };
    // Rows give side before button, the reverse of laneInput's parameters. The last row spells the
    // lowest 32-bit value as a subtraction because the literal 2147483648 does not fit an int.
    const Case cases[] = {
        {0, 0, ID::LEFT_STICK_DIGITAL_LEFT},
        {0, 1, ID::LEFT_STICK_DIGITAL_UP},
        {0, 2, ID::LEFT_STICK_DIGITAL_DOWN},
        {0, 3, ID::LEFT_STICK_DIGITAL_RIGHT},
        {1, 0, ID::RIGHT_STICK_DIGITAL_LEFT},
        {1, 1, ID::RIGHT_STICK_DIGITAL_UP},
        {1, 2, ID::RIGHT_STICK_DIGITAL_DOWN},
        {1, 3, ID::RIGHT_STICK_DIGITAL_RIGHT},
        {-3, 2, ID::RIGHT_STICK_DIGITAL_DOWN},
        {9, 0, ID::RIGHT_STICK_DIGITAL_LEFT},
        {0, -1, ID::NONE},
        {0, 4, ID::NONE},
        {1, 99, ID::NONE},
        {1, -2147483647 - 1, ID::NONE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Arrow::laneInput(c.button, c.side), c.input) << c.side << "/" << c.button;
    }
}

// Holds the recorder and both groups for the tests. Both groups must be in the state, arrows
// first, or the glow checks that expect the arrow's new y within one step would fail.
class ArrowTest : public ActorsFixture {
protected:
    void SetUp() override {
        ActorsFixture::SetUp();
        main = qdr::make<RecordingMain>();
        arrows = qdr::make<QdrTypedGroup<Arrow>>(100);
        glows = qdr::make<QdrTypedGroup<ArrowGlow>>(100);
        // Glows after arrows, as the main state orders its groups.
        state().add(arrows);
        state().add(glows);
    }
    void TearDown() override {
        arrows = nullptr;
        glows = nullptr;
        main = nullptr;
        ActorsFixture::TearDown();
    }
    // An arrow of lane (button, side) with its top at y, moving down by `perStep` pixels each step.
    qdr::Ref<Arrow> arrowAt(std::int32_t button_, std::int32_t side_, double y, double perStep = 0) {
        qdr::Ref<Arrow> a = qdr::make<Arrow>(main.get());
        a->spawn(button_, side_);
        // The position and speed must be set after spawn, which puts the arrow above the screen
        // and zeroes its velocity.
        a->set_y(y);
        // Velocity is in pixels per second, so 2 pixels a step is 2 / 0.02 = 100.
        a->velocity->set_y(perStep / STEP);
        arrows->add(a);
        return a;
    }
    qdr::Ref<ArrowGlow> glowOn(const qdr::Ref<Arrow>& a) {
        qdr::Ref<ArrowGlow> g = qdr::make<ArrowGlow>();
        // The glow keeps the arrow as its parent and copies its place and lane angle here, so the
        // arrow has to be spawned and positioned first.
        g->spawn(a);
        glows->add(g);
        return g;
    }

    qdr::Ref<RecordingMain> main;
    qdr::Ref<QdrTypedGroup<Arrow>> arrows;
    qdr::Ref<QdrTypedGroup<ArrowGlow>> glows;
};

TEST_F(ArrowTest, BuiltDeadAndSpawnedAboveTheScreenInItsLane) {
    qdr::Ref<Arrow> a = qdr::make<Arrow>(main.get());
    EXPECT_FALSE(a->get_alive());
    EXPECT_FALSE(a->get_exists());
    EXPECT_EQ(a->side, -1);
    EXPECT_EQ(a->button, -1);
    EXPECT_EQ(a->parent, main.get());
    // The x values in the table below are built on this width, so a different one stops the test
    // here.
    ASSERT_EQ(a->get_width(), 96);

    const double W = QdrG::width;
    struct Case {
        std::int32_t button;
        std::int32_t side;
        double x;
        std::optional<std::string> anim;
    };
    // Lanes are 99 pixels apart, a 96 pixel arrow and a gap of 3: button 2 on the left stands at
    // 48 + 2 * 99 = 246. Any side but 0 uses the right column. A button outside 0 to 3 still
    // spawns alive, but at x 0 and with no animation.
    const Case cases[] = {
        {0, 0, 48, "left"},
        {1, 0, 48 + 99, "up"},
        {2, 0, 48 + 198, "down"},
        {3, 0, 48 + 297, "right"},
        {0, 1, W - 48 - 4 * 96 - 9, "left"},
        {1, 1, W - 48 - 3 * 96 - 6, "up"},
        {2, 1, W - 48 - 2 * 96 - 3, "down"},
        {3, 1, W - 48 - 96, "right"},
        {2, 5, W - 48 - 2 * 96 - 3, "down"},
        {4, 0, 0, std::nullopt},
        {-1, 1, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        qdr::Ref<Arrow> b = qdr::make<Arrow>(main.get());
        // Stale values from an earlier life, so that the checks below prove spawn clears them.
        b->velocity->set(5, 7);
        b->didBad = true;
        b->spawn(c.button, c.side);
        EXPECT_EQ(b->get_x(), c.x) << c.button << "/" << c.side;
        EXPECT_EQ(b->get_y(), -b->get_height());
        EXPECT_EQ(b->animation->get_name(), c.anim);
        EXPECT_TRUE(b->get_alive() && b->get_exists());
        EXPECT_EQ(b->velocity->get_x(), 0);
        EXPECT_EQ(b->velocity->get_y(), 0);
        EXPECT_FALSE(b->didBad);
        EXPECT_EQ(b->button, c.button);
        EXPECT_EQ(b->side, c.side);
    }
    // The right column mirrors the left: its last arrow ends 48 pixels from the right edge.
    qdr::Ref<Arrow> last = qdr::make<Arrow>(main.get());
    last->spawn(3, 1);
    EXPECT_EQ(last->get_x() + last->get_width(), W - 48);
}

TEST_F(ArrowTest, TheRowIncludesBothEndsAndAHeldDirectionScoresAtOnce) {
    VirtualPad& pad = plug();
    // Two steps pass before any arrow is placed, so the direction already counts as held when the
    // first one is judged.
    pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -0.9); // left stick up, held from now on
    step(2);
    struct Case {
        double y;
        int hits;
        int misses;
    };
    // The row runs from 288 to 384 with both ends included. Above it nothing is reported even with
    // the stick held; half a pixel past it is a miss, and a missed arrow stays alive.
    const Case cases[] = {
        {287.5, 0, 0}, {288, 1, 0}, {336, 1, 0}, {384, 1, 0}, {384.5, 0, 1}, {-96, 0, 0},
    };
    for (const Case& c : cases) {
        main->hits.clear();
        main->misses = 0;
        qdr::Ref<Arrow> a = arrowAt(1, 0, c.y);
        step();
        EXPECT_EQ(static_cast<int>(main->hits.size()), c.hits) << c.y;
        EXPECT_EQ(main->misses, c.misses) << c.y;
        EXPECT_EQ(a->get_alive(), c.hits == 0) << c.y;
        if (c.hits == 1) {
            EXPECT_EQ(main->hits[0], std::make_pair(1, 0));
        }
        // A killed arrow is no longer updated, so it cannot add reports to the next case.
        a->kill();
    }
}

TEST_F(ArrowTest, HeldBeforeArrivalScoresOnTheFirstStepInside) {
    VirtualPad& pad = plug();
    pad.axis(SDL_CONTROLLER_AXIS_RIGHTX, 0.9); // right stick right
    step(3);
    // Moves 2 pixels a step: judged at 284, 286 and then 288, the first y inside the row.
    qdr::Ref<Arrow> a = arrowAt(3, 1, 284, 2);
    step(2); // judged at 284 and 286: outside
    EXPECT_TRUE(main->hits.empty());
    EXPECT_EQ(a->get_y(), 288);
    step();
    ASSERT_EQ(main->hits.size(), 1u);
    EXPECT_EQ(main->hits[0], std::make_pair(3, 1));
    EXPECT_FALSE(a->get_alive());
    // Dead, it is no longer updated: nothing more is reported.
    step(100);
    EXPECT_EQ(main->hits.size(), 1u);
    EXPECT_EQ(main->misses, 0);
}

TEST_F(ArrowTest, APushOnTheLastStepInsideCountsTooLateAndTheMissIsReported) {
    VirtualPad& pad = plug();
    // This arrow is judged at 384, the last y inside, and then moves to 394. The push arriving in
    // that step does not score yet, and by the next step the arrow is past the row, so holding the
    // right direction no longer helps.
    qdr::Ref<Arrow> a = arrowAt(2, 0, 384, 10);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 0.9); // left stick down, arriving with this step
    step();
    EXPECT_TRUE(main->hits.empty());
    EXPECT_EQ(main->misses, 0);
    step();
    EXPECT_TRUE(main->hits.empty());
    EXPECT_EQ(main->misses, 1);
    EXPECT_TRUE(a->get_alive());
}

TEST_F(ArrowTest, OtherDirectionsAndTheOtherStickNeverScoreAndAMissReportsOnce) {
    VirtualPad& pad = plug();
    pad.axis(SDL_CONTROLLER_AXIS_RIGHTY, -0.9); // right stick up: the other column's "up"
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0.9);   // left stick right: another direction
    step(2);
    // Judged at 280 and 284 above the row, at 288 to 384 inside it, and at 388 as a miss. The
    // remaining steps report nothing more, and 200 steps of 4 pixels leave it at 1080.
    qdr::Ref<Arrow> a = arrowAt(1, 0, 280, 4);
    step(200); // through the row and far below the screen
    EXPECT_TRUE(main->hits.empty());
    EXPECT_EQ(main->misses, 1);
    EXPECT_TRUE(a->get_alive());
    EXPECT_GT(a->get_y(), QdrG::height);
    // A new spawn starts over, the miss included.
    a->spawn(1, 0);
    // Spawn has zeroed the velocity, so the arrow is judged at exactly 385, one pixel past the
    // row.
    a->set_y(385);
    step();
    EXPECT_EQ(main->misses, 2);
}

TEST_F(ArrowTest, EitherOfTwoGamepadsScores) {
    VirtualPad& first = plug();
    VirtualPad& second = plug();
    ASSERT_EQ(QdrG::gamepads->get_numActiveGamepads(), 2);
    first.axis(SDL_CONTROLLER_AXIS_RIGHTX, -0.9);
    step(2);
    arrowAt(0, 1, 300);
    step();
    ASSERT_EQ(main->hits.size(), 1u);
    EXPECT_EQ(main->hits[0], std::make_pair(0, 1));
    // The first pad is centred, so the second hit can come only from the second pad.
    first.axis(SDL_CONTROLLER_AXIS_RIGHTX, 0);
    second.axis(SDL_CONTROLLER_AXIS_LEFTX, -0.9);
    step(2);
    arrowAt(0, 0, 300);
    step();
    ASSERT_EQ(main->hits.size(), 2u);
    EXPECT_EQ(main->hits[1], std::make_pair(0, 0));
}

TEST_F(ArrowTest, AGlowBlinksTurnedAlongItsArrowThenTurnsSolidPastTheMiddle) {
    qdr::Ref<Arrow> a = arrowAt(1, 1, 100, 20);
    qdr::Ref<ArrowGlow> g = glowOn(a);
    EXPECT_EQ(g->parent, a);
    EXPECT_TRUE(g->get_alive());
    EXPECT_EQ(g->get_x(), a->get_x());
    EXPECT_EQ(g->get_y(), 100);
    // The angle follows the lane: left 180, up -90, down 90, right 0.
    EXPECT_EQ(g->get_angle(), -90);
    EXPECT_EQ(g->animation->get_name(), std::optional<std::string>("glow"));
    ASSERT_NE(g->tween, nullptr);
    EXPECT_EQ(g->tween->get_type(), QdrTween::PINGPONG);
    EXPECT_EQ(g->get_alpha(), 1);

    // Fading out over 0.1 s, then back in.
    std::vector<double> alphas;
    for (int i = 0; i < 10; ++i) {
        step();
        alphas.push_back(g->get_alpha());
        // Updated after the arrows, the glow takes the y its arrow has just reached; its x stays.
        EXPECT_EQ(g->get_y(), 100 + 20 * (i + 1));
        EXPECT_EQ(g->get_y(), a->get_y());
        EXPECT_EQ(g->get_x(), a->get_x());
    }
    // A step is a fifth of the 0.1 s fade, so alpha changes by 0.2: 0.6 after two steps, 0 after
    // five, and back at 0.6 after eight.
    EXPECT_NEAR(alphas[4], 0, 1e-9);
    EXPECT_NEAR(alphas[1], 0.6, 1e-9);
    EXPECT_NEAR(alphas[7], 0.6, 1e-9);
    EXPECT_EQ(g->get_angle(), -90);

    a->set_y(QdrG::height * 0.5 + 1);
    // A reference of the test's own, since the glow drops its tween; it lets the check below see
    // that the tween has also left the manager's list.
    qdr::Ref<QdrTween> blink = g->tween;
    step();
    EXPECT_EQ(g->tween, nullptr);
    EXPECT_FALSE(listed(blink));
    EXPECT_EQ(g->get_alpha(), 1);
    EXPECT_EQ(g->get_angle(), 0);
    EXPECT_EQ(g->animation->get_name(), std::optional<std::string>("x"));
    step(3);
    EXPECT_EQ(g->get_alpha(), 1);
    EXPECT_EQ(g->get_angle(), 0);
}

TEST_F(ArrowTest, AGlowDiesAtItsFirstUpdateAfterItsArrowIsHit) {
    VirtualPad& pad = plug();
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -0.9);
    step(2);
    qdr::Ref<Arrow> a = arrowAt(0, 0, 250, 10);
    qdr::Ref<ArrowGlow> g = glowOn(a);
    EXPECT_EQ(g->get_angle(), 180);
    step(3); // 250, 260, 270: outside; alpha mid-blink
    EXPECT_TRUE(g->get_alive());
    EXPECT_LT(g->get_alpha(), 1);
    qdr::Ref<QdrTween> blink = g->tween;
    ASSERT_TRUE(listed(blink));
    step(2); // 280 outside, 290 inside: hit, and the glow (updated after the arrows) dies in that step
    ASSERT_EQ(main->hits.size(), 1u);
    EXPECT_FALSE(a->get_alive());
    EXPECT_FALSE(g->get_alive());
    EXPECT_FALSE(g->get_exists());
    EXPECT_EQ(g->tween, nullptr);
    EXPECT_FALSE(listed(blink));
    // Killed while blinking, the glow gets its full alpha back instead of keeping the faded value.
    EXPECT_EQ(g->get_alpha(), 1);

    // Kill with no blink running leaves the alpha alone.
    qdr::Ref<ArrowGlow> solid = glowOn(arrowAt(0, 0, 0));
    solid->tween->cancel();
    solid->tween = nullptr;
    solid->set_alpha(0.25);
    solid->kill();
    EXPECT_EQ(solid->get_alpha(), 0.25);
}

TEST_F(ArrowTest, AGlowSpawnedAgainWhileBlinkingKeepsOneBlink) {
    qdr::Ref<Arrow> a = arrowAt(2, 0, 0);
    qdr::Ref<ArrowGlow> g = glowOn(a);
    EXPECT_EQ(g->get_angle(), 90);
    qdr::Ref<QdrTween> first = g->tween;
    step(2);
    qdr::Ref<Arrow> b = arrowAt(3, 0, 40);
    // The second spawn comes mid-blink, at alpha 0.6. It has to cancel the old tween before
    // starting another, or two would drive the same alpha.
    g->spawn(b);
    EXPECT_FALSE(listed(first));
    EXPECT_TRUE(listed(g->tween));
    EXPECT_EQ(g->get_alpha(), 1);
    EXPECT_EQ(g->get_angle(), 0);
    EXPECT_EQ(g->get_x(), b->get_x());
    // An arrow without an animation name keeps the glow's angle.
    g->set_angle(33);
    qdr::Ref<Arrow> c = arrowAt(9, 0, 40);
    g->spawn(c);
    EXPECT_EQ(g->get_angle(), 33);
}

} // namespace
