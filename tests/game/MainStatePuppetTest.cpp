/*
 * Builds a jointed puppet of torso and hand segments inside a running MainState and checks its
 * frames, bodies, joints, contact filtering, controls, wind, colours and pooled values. The tests
 * advance the game with the fixture's steps and read bodies and animations straight from the
 * state's fields. Reg::djColorID and QdrPhysSpace::space are globals shared with the game code, so
 * the colour index has to be set before a segment is made or recoloured. Kicks and wind stay idle
 * until preGame is cleared, which play() does for the tests that need them.
 */
#include "engine/addons/QdrPhysKit.h"
#include "engine/addons/phys/QdrPhysSpace.h"
#include "engine/animation/QdrAnimationController.h"
#include "engine/graphics/frames/QdrFrame.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRandom.h"
#include "game/HandSegment.h"
#include "game/MainState.h"
#include "game/Reg.h"
#include "game/TorsoSegment.h"
#include "tests/game/MainStateFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Box {
    double width;
    double height;
};

// Merges the vertices of all polygon shapes into one bounding box. The vertices are local to the
// body, so where the body stands does not change the result. Other shapes are skipped, and a body
// without polygons gives -2e9 for both sides (-1e9 - 1e9), which matches no expected size.
Box boxOf(const physkit::Body& body) {
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (std::int32_t i = 0; i < body.get_shapes().get_length(); ++i) {
        auto* polygon = dynamic_cast<physkit::Polygon*>(body.get_shapes().at(i).get());
        if (!polygon) {
            continue;
        }
        for (const physkit::Polygon::Vertex& v : polygon->get_localVerts()) {
            minX = std::min(minX, v.x);
            maxX = std::max(maxX, v.x);
            minY = std::min(minY, v.y);
            maxY = std::max(maxY, v.y);
        }
    }
    return {maxX - minX, maxY - minY};
}

// A sprite without a frame, or a frame without a name, gives an empty string, so the comparison
// fails in the test instead of dereferencing null.
std::string frameName(const QdrSprite& s) {
    return s.get_frame() ? s.get_frame()->name.value_or("") : "";
}

// Collects the coloured parts, torso first and then each arm, and leaves out the face and the
// walls. The pointers do not own anything, so they are good only while the state holds its
// segments.
std::vector<QdrSprite*> segmentsOf(const MainState& m) {
    std::vector<QdrSprite*> all;
    for (const auto& t : m.torso) {
        all.push_back(t.get());
    }
    for (const auto& h : m.leftArm) {
        all.push_back(h.get());
    }
    for (const auto& h : m.rightArm) {
        all.push_back(h.get());
    }
    return all;
}

class PuppetTest : public MainStateFixture {};

TEST_F(PuppetTest, SegmentsWearTheColourOfRegOnABoxOfTheirKind) {
    start();
    step();
    // This test does not go through startMain(), so the space is set up by hand before the first
    // segment is made. The loop below expects each body to be in it.
    QdrPhysSpace::init();
    struct Case {
        const char* what;
        std::int32_t colour;
        // A factory rather than a finished sprite: the segment takes its colour from Reg when it
        // is built, so building has to wait until the loop has set the row's index.
        std::function<qdr::Ref<QdrPhysSprite>()> make;
        const char* frame;
        Box box;
        physkit::BodyType type;
    };
    const Case cases[] = {
        {"head",
         2,
         [] { return qdr::make<TorsoSegment>(false, true); },
         "head_GREEN.png",
         {96, 96},
         physkit::BodyType::DYNAMIC},
        {"plain torso",
         0,
         [] { return qdr::make<TorsoSegment>(); },
         "torso_ORANGE.png",
         {96, 48},
         physkit::BodyType::DYNAMIC},
        {"static torso",
         3,
         [] { return qdr::make<TorsoSegment>(true); },
         "torso_YELLOW.png",
         {96, 48},
         physkit::BodyType::STATIC},
        {"static head",
         1,
         [] { return qdr::make<TorsoSegment>(true, true); },
         "head_BLUE.png",
         {96, 96},
         physkit::BodyType::STATIC},
        {"hand",
         1,
         [] { return qdr::make<HandSegment>(); },
         "arm_BLUE.png",
         {32, 32},
         physkit::BodyType::DYNAMIC},
        {"hand",
         3,
         [] { return qdr::make<HandSegment>(); },
         "arm_YELLOW.png",
         {32, 32},
         physkit::BodyType::DYNAMIC},
    };
    for (const Case& c : cases) {
        // Two rows are called "hand", so the colour index is added to tell "hand 1" from "hand 3"
        // in a failure.
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.colour));
        // Has to come before make(), whose constructors are given no colour.
        Reg::djColorID = c.colour;
        qdr::Ref<QdrPhysSprite> s = c.make();
        EXPECT_EQ(frameName(*s), c.frame);
        EXPECT_EQ(s->animation->get_name(), std::optional<std::string>(Reg::djColors[c.colour]));
        ASSERT_TRUE(s->body);
        EXPECT_EQ(s->body->get_space(), QdrPhysSpace::space);
        EXPECT_EQ(s->body->get_type(), c.type);
        const Box b = boxOf(*s->body);
        EXPECT_DOUBLE_EQ(b.width, c.box.width);
        EXPECT_DOUBLE_EQ(b.height, c.box.height);
        // Only the box: the first, empty body left the space.
        EXPECT_EQ(s->body->get_shapes().get_length(), 1);
        // The same material numbers hold for each row, whether head, torso or hand, moving or
        // static.
        const qdr::Ref<physkit::Material>& m = s->body->get_shapes().at(0)->get_material();
        ASSERT_TRUE(m);
        EXPECT_DOUBLE_EQ(m->elasticity, 0.2);
        EXPECT_DOUBLE_EQ(m->dynamicFriction, 1);
        EXPECT_DOUBLE_EQ(m->staticFriction, 1.4);
        EXPECT_DOUBLE_EQ(m->density, 0.1);
        EXPECT_DOUBLE_EQ(m->rollingFriction, 0.01);
        s->destroy();
    }
    // Every segment of a kind shares its atlas, and changeColor follows Reg, restarting each time.
    Reg::djColorID = 0;
    qdr::Ref<HandSegment> a = qdr::make<HandSegment>();
    qdr::Ref<HandSegment> b = qdr::make<HandSegment>();
    EXPECT_EQ(a->get_frames(), b->get_frames());
    Reg::djColorID = 2;
    a->changeColor(0);
    // A whole second gives the animation time to move on. The second changeColor asks for the
    // colour already showing and must still go back to frame 0.
    a->animation->update(1.0);
    a->changeColor(0);
    EXPECT_EQ(frameName(*a), "arm_GREEN.png");
    EXPECT_EQ(a->animation->get_curAnim()->get_curFrame(), 0);
    // A colour index outside the list leaves the segment as it was.
    Reg::djColorID = 7;
    a->changeColor(7);
    EXPECT_EQ(frameName(*a), "arm_GREEN.png");
    // The index is global and outlives this test, so it is put back inside the list.
    Reg::djColorID = 0;
    a->destroy();
    b->destroy();
}

TEST_F(PuppetTest, CreateBuildsTheRagdollInTheDrawingOrder) {
    MainState& m = startMain();
    // Sizes are asserted first because the fixed indices below would otherwise read past the end.
    ASSERT_EQ(m.torso.size(), 10u);
    ASSERT_EQ(m.leftArm.size(), 16u);
    ASSERT_EQ(m.rightArm.size(), 16u);
    EXPECT_EQ(m.midPoint, m.torso[7]);
    EXPECT_EQ(m.leftHand, m.leftArm[15]);
    EXPECT_EQ(m.rightHand, m.rightArm[15]);
    EXPECT_EQ(frameName(*m.torso[9]).substr(0, 5), "head_");
    EXPECT_EQ(frameName(*m.torso[8]).substr(0, 6), "torso_");

    // Background, torso bottom first, arms alternately, the two walls, the face.
    auto& members = *m.get_members();
    std::vector<QdrBasic*> expected;
    for (const auto& t : m.torso) {
        expected.push_back(t.get());
    }
    // Left comes before right at each link: after the ten torso segments, expected[10] is
    // leftArm[0] and expected[11] is rightArm[0].
    for (int i = 0; i < 16; ++i) {
        expected.push_back(m.leftArm[i].get());
        expected.push_back(m.rightArm[i].get());
    }
    expected.push_back(m.bound_left.get());
    expected.push_back(m.bound_right.get());
    expected.push_back(m.face.get());
    // The list holds 10 torso segments, 32 arm segments, two walls and the face, 45 in all. With
    // the background at index 0, at least 46 members are needed, and expected[i] is found at i +
    // 1. More members may follow on top.
    ASSERT_GE(members.size(), expected.size() + 1);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(members[i + 1].get(), expected[i]) << i;
    }

    const qdr::Ref<physkit::Space>& space = QdrPhysSpace::space;
    ASSERT_TRUE(space);
    EXPECT_DOUBLE_EQ(space->get_gravity()->get_y(), 500);
    std::int32_t joints = 0;
    for (std::int32_t i = 0; i < space->get_constraints().get_length(); ++i) {
        // The assertion stops at any other kind of constraint, so the final count covers
        // everything in the space. The joints are springy rather than stiff, and a minimum of 0
        // lets the joined points meet.
        auto* j = dynamic_cast<physkit::DistanceJoint*>(space->get_constraints().at(i).get());
        ASSERT_NE(j, nullptr);
        EXPECT_FALSE(j->get_stiff());
        EXPECT_DOUBLE_EQ(j->get_frequency(), 60);
        EXPECT_DOUBLE_EQ(j->get_damping(), 1);
        EXPECT_DOUBLE_EQ(j->get_jointMin(), 0);
        ++joints;
    }
    EXPECT_EQ(joints, 43);
    EXPECT_EQ(space->get_listeners().get_length(), 4);
    EXPECT_EQ(space->get_compounds().get_length(), 3);
    // One segment of each chain stands for the rest: torso and arms each have a compound of their
    // own.
    EXPECT_EQ(m.torso[3]->body->get_compound(), m.torsoCompound);
    EXPECT_EQ(m.leftArm[3]->body->get_compound(), m.leftArmCompound);
    EXPECT_EQ(m.rightArm[3]->body->get_compound(), m.rightArmCompound);

    for (const auto* wall : {&m.bound_left, &m.bound_right}) {
        ASSERT_TRUE(*wall && (*wall)->body);
        EXPECT_FALSE((*wall)->get_visible());
        EXPECT_EQ((*wall)->body->get_type(), physkit::BodyType::STATIC);
        EXPECT_EQ((*wall)->body->get_space(), space);
        EXPECT_DOUBLE_EQ(boxOf(*(*wall)->body).width, 10);
        EXPECT_DOUBLE_EQ(boxOf(*(*wall)->body).height, 720);
        EXPECT_NEAR((*wall)->body->get_position()->get_y(), 360, 1e-3);
    }
    // The walls are not symmetric about 640. Their centres are at 486 and 784 and they are 10
    // wide, so the inner faces are at 491 and 779, leaving a gap of 288, three torso widths.
    EXPECT_NEAR(m.bound_left->body->get_position()->get_x(), 640 - 154, 1e-3);
    EXPECT_NEAR(m.bound_right->body->get_position()->get_x(), 640 + 144, 1e-3);
    // The lowest segment is held in place, and the rest of the puppet hangs on it.
    EXPECT_FALSE(m.torso[0]->body->get_allowMovement());
    EXPECT_EQ(m.face->body->get_type(), physkit::BodyType::KINEMATIC);
    EXPECT_DOUBLE_EQ(boxOf(*m.face->body).width, 96);
    EXPECT_EQ(m.face->get_frames()->parent, m.face->get_graphic().get());
    EXPECT_DOUBLE_EQ(m.anchor->get_x(), 640);
    EXPECT_DOUBLE_EQ(m.anchor->get_y(), 576);
}

TEST_F(PuppetTest, TheRagdollHangsStableWithTheFaceOnTheHead) {
    MainState& m = startMain();
    const double baseX = m.torso[0]->body->get_position()->get_x();
    const double baseY = m.torso[0]->body->get_position()->get_y();
    EXPECT_NEAR(baseX, 640, 1e-3);
    // The base segment is centred 48 above the anchor's y of 576, at 528.
    EXPECT_NEAR(baseY, 576 - 48, 1e-3);
    // Twenty seconds at 60 steps each. The base is compared exactly, so even a tiny drift fails,
    // and the finite check catches joints that blow up numerically.
    for (int i = 0; i < 60 * 20; ++i) {
        step();
        ASSERT_EQ(m.torso[0]->body->get_position()->get_x(), baseX) << i;
        ASSERT_EQ(m.torso[0]->body->get_position()->get_y(), baseY) << i;
        for (QdrSprite* s : segmentsOf(m)) {
            ASSERT_TRUE(std::isfinite(s->get_x()) && std::isfinite(s->get_y())) << i;
        }
    }
    // The face has a kinematic body, which forces do not move, so it can match the head only by
    // being put there as the head moves.
    const qdr::Ref<physkit::Vec2> head = m.torso[9]->body->get_position();
    EXPECT_DOUBLE_EQ(m.face->body->get_position()->get_x(), head->get_x());
    EXPECT_DOUBLE_EQ(m.face->body->get_position()->get_y(), head->get_y());
    // Without wind the torso slumps from its base onto the floor between the inner walls; the hands hang
    EXPECT_LT(head->get_y(), 576 + 10);
    EXPECT_GT(head->get_x(), m.bound_left->body->get_position()->get_x());
    EXPECT_LT(head->get_x(), m.bound_right->body->get_position()->get_x());
    // outside those walls, whose line their boxes cross deeper than any contact would let them.
    const double leftHandX = m.leftHand->body->get_position()->get_x();
    const double rightHandX = m.rightHand->body->get_position()->get_x();
    // The puppet's left hand hangs on the viewer's right. The right wall's inner face is at 784 -
    // 5 = 779, so the hand's edge, 16 from its centre, must lie beyond 783, more than 4 into the
    // wall. The other side mirrors this with 486 + 5 - 4 = 487.
    EXPECT_GT(leftHandX + 16, m.bound_right->body->get_position()->get_x() - 5 + 4) << leftHandX;
    EXPECT_LT(rightHandX - 16, m.bound_left->body->get_position()->get_x() + 5 - 4) << rightHandX;
    // The sprite draws its frame centred on its body.
    EXPECT_NEAR(m.torso[5]->get_x() + m.torso[5]->origin->get_x(), m.torso[5]->body->get_position()->get_x(),
                1e-9);
}

TEST_F(PuppetTest, OnlyTheTorsoMeetsTheInnerWalls) {
    MainState& m = startMain();
    const qdr::Ref<physkit::Space>& space = QdrPhysSpace::space;
    // Asks the listeners directly instead of simulating a contact. The first listener that matches
    // the pair decides, and a pair that none matches counts as colliding. The handler is called
    // with null for the callback's first two arguments, so this works only for handlers that do
    // not use them.
    auto ignored = [&](const physkit::Body& a, const physkit::Body& b) {
        for (std::int32_t i = 0; i < space->get_listeners().get_length(); ++i) {
            bool swapped = false;
            const qdr::Ref<physkit::PreListener>& l = space->get_listeners().at(i);
            if (l->matches(a, b, swapped)) {
                physkit::PreCallback cb(nullptr, nullptr, l.get());
                return l->get_handler()(cb) == physkit::PreFlag::IGNORE;
            }
        }
        return false;
    };
    struct Case {
        const char* pair;
        physkit::Body* a;
        physkit::Body* b;
        // True means the two bodies go through each other. Hand with torso and hand with wall are
        // listed in both orders, since the answer must not depend on which body comes first.
        bool passes;
    };
    const Case cases[] = {
        {"torso, torso", m.torso[1]->body.get(), m.torso[2]->body.get(), true},
        {"torso, face", m.torso[9]->body.get(), m.face->body.get(), true},
        {"hand, hand", m.leftArm[0]->body.get(), m.rightArm[4]->body.get(), true},
        {"hand, torso", m.leftHand->body.get(), m.torso[7]->body.get(), true},
        {"torso, hand", m.torso[7]->body.get(), m.rightHand->body.get(), true},
        {"hand, face", m.rightArm[3]->body.get(), m.face->body.get(), true},
        {"hand, wall", m.leftHand->body.get(), m.bound_right->body.get(), true},
        {"wall, hand", m.bound_left->body.get(), m.rightArm[2]->body.get(), true},
        {"torso, wall", m.torso[4]->body.get(), m.bound_left->body.get(), false},
        {"face, wall", m.face->body.get(), m.bound_right->body.get(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ignored(*c.a, *c.b), c.passes) << c.pair;
    }
}

class PuppetPlayTest : public MainStateFixture {
protected:
    // Clears preGame and then runs half a second, so the puppet has left its starting pose before
    // a test acts on it.
    MainState& play() {
        MainState& m = startMain();
        m.preGame = false;
        steps(30);
        return m;
    }
    static double vx(const HandSegment& h) { return h.body->get_velocity()->get_x(); }
    static double vy(const HandSegment& h) { return h.body->get_velocity()->get_y(); }
    static std::string anim(const QdrSprite& s) { return s.animation->get_name().value_or(""); }
};

TEST_F(PuppetPlayTest, AKeyKicksItsHandOnceWhenReleased) {
    MainState& m = play();
    struct Case {
        SDL_Keycode key;
        bool viewerLeftHand; // the puppet's right hand
        double vx;
        double vy;
        std::int32_t button;
    };
    const Case cases[] = {
        {SDLK_w, true, 0, -2000, 1},     {SDLK_s, true, 0, 2000, 2},      {SDLK_a, true, -2000, 0, 0},
        {SDLK_d, true, 2000, 0, 3},      {SDLK_UP, false, 0, -2000, 1},   {SDLK_DOWN, false, 0, 2000, 2},
        {SDLK_LEFT, false, -2000, 0, 0}, {SDLK_RIGHT, false, 2000, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.key));
        // The keys follow the viewer's side: W moves rightHand but lights leftButtons[1]. Button
        // indices run left, up, down, right.
        HandSegment& hand = c.viewerLeftHand ? *m.rightHand : *m.leftHand;
        QdrSprite& lit = *(c.viewerLeftHand ? m.leftButtons : m.rightButtons)[c.button];
        // Four rows in a row use the same hand and boxes, so the gap lets the previous kick die
        // down first.
        steps(20);
        pushKey(true, c.key);
        for (int i = 0; i < 5; ++i) {
            step();
            EXPECT_NE(anim(lit), "on") << "held, step " << i;
        }
        pushKey(false, c.key);
        step();
        // The hand was already moving, so an exact value shows that a kick replaces the velocity
        // rather than adding to it.
        EXPECT_DOUBLE_EQ(vx(hand), c.vx);
        EXPECT_DOUBLE_EQ(vy(hand), c.vy);
        EXPECT_EQ(anim(lit), "on");
        // Once: the next step leaves the hand to the physics.
        step();
        // One changed component is enough, because a kick along one axis may leave the other near
        // 0.
        EXPECT_FALSE(vx(hand) == c.vx && vy(hand) == c.vy);
        // "on" runs out and the box shows "off" again.
        steps(5);
        EXPECT_EQ(anim(lit), "off");
    }
}

TEST_F(PuppetPlayTest, AHeldStickKicksEveryStepInTheTablesOrder) {
    MainState& m = play();
    const double hungAt = m.rightHand->body->get_position()->get_y();
    plug();
    // Up and left at once on the left stick: up wins. The right stick right kicks the other hand.
    axis(SDL_CONTROLLER_AXIS_LEFTY, -0.8);
    axis(SDL_CONTROLLER_AXIS_LEFTX, -0.8);
    axis(SDL_CONTROLLER_AXIS_RIGHTX, 0.8);
    step(); // just pressed: not yet
    EXPECT_NE(vy(*m.rightHand), -2000);
    for (int i = 0; i < 10; ++i) {
        step();
        // With up and left both held, vx stays 0 instead of -2000 and the left box stays off, so
        // one stick gives one kick per step. Unlike a key, it needs no release.
        EXPECT_DOUBLE_EQ(vx(*m.rightHand), 0) << i;
        EXPECT_DOUBLE_EQ(vy(*m.rightHand), -2000) << i;
        EXPECT_DOUBLE_EQ(vx(*m.leftHand), 2000) << i;
        EXPECT_DOUBLE_EQ(vy(*m.leftHand), 0) << i;
        EXPECT_EQ(anim(*m.leftButtons[1]), "on");
        EXPECT_EQ(anim(*m.rightButtons[3]), "on");
        EXPECT_EQ(anim(*m.leftButtons[0]), "off");
    }
    // A hit's animation is not cut short by a kick.
    m.leftButtons[1]->animation->play("good", true);
    step();
    EXPECT_EQ(anim(*m.leftButtons[1]), "good");
    // The kicked hand has flown up from where it hung.
    EXPECT_LT(m.rightHand->body->get_position()->get_y(), hungAt - 50);
    axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    axis(SDL_CONTROLLER_AXIS_RIGHTX, 0);
    step();
    step();
    EXPECT_NE(vy(*m.rightHand), -2000);
}

TEST_F(PuppetPlayTest, OutsidePlayThePuppetOnlyHangs) {
    MainState& m = startMain();
    plug();
    // The stick stays down for the whole test, so only the two flags decide whether it kicks.
    axis(SDL_CONTROLLER_AXIS_LEFTY, 0.8);
    steps(5);
    EXPECT_NE(vy(*m.rightHand), 2000);
    EXPECT_TRUE(m.starting);
    m.preGame = false;
    m.gameOver = true;
    steps(5);
    EXPECT_NE(vy(*m.rightHand), 2000);
    EXPECT_TRUE(m.starting);
    EXPECT_DOUBLE_EQ(m.airSpeed->get_x(), 0);
    m.gameOver = false;
    // The first step of real play both clears starting and obeys the stick, with no new press.
    step();
    EXPECT_FALSE(m.starting);
    EXPECT_DOUBLE_EQ(vy(*m.rightHand), 2000);
}

TEST_F(PuppetPlayTest, TheWindWalksWithinItsBoundsAndSwaysTheHead) {
    MainState& m = play();
    // The wind is a random walk: seeded, so that ten seconds of it reach both sides every run.
    QdrG::random->set_initialSeed(20261215);
    // The wind's extremes start at 0, so a walk that stays on one side leaves the other at 0 and
    // fails the 0.5 checks below.
    double minX = 0, maxX = 0;
    double headMinX = 1e9, headMaxX = -1e9, headMinY = 1e9;
    for (int i = 0; i < 60 * 10; ++i) {
        step();
        const double x = m.airSpeed->get_x();
        const double y = m.airSpeed->get_y();
        ASSERT_LE(std::abs(x), MainState::XAIR_MAX) << i;
        ASSERT_TRUE(y <= -60 && y >= -180) << y;
        // The timer may pass zero by less than one step: 0.01 less 1/60 is about -0.007, which is
        // accepted.
        ASSERT_TRUE(m.airTimer > -1.0 / 60 && m.airTimer <= 0.5) << m.airTimer;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        const double hx = m.torso[9]->body->get_position()->get_x();
        ASSERT_TRUE(std::isfinite(hx));
        headMinX = std::min(headMinX, hx);
        headMinY = std::min(headMinY, m.torso[9]->body->get_position()->get_y());
        headMaxX = std::max(headMaxX, hx);
    }
    EXPECT_LT(minX, -0.5);
    EXPECT_GT(maxX, 0.5);
    // The inner walls keep the torso between them.
    EXPECT_GT(headMinX, m.bound_left->body->get_position()->get_x() + 5);
    EXPECT_LT(headMaxX, m.bound_right->body->get_position()->get_x() - 5);
    EXPECT_GT(headMaxX - headMinX, 1.0);
    // The upward part lifts the head well above its base.
    EXPECT_LT(headMinY, m.torso[0]->body->get_position()->get_y() - 100);
    std::printf("wind: x %.2f..%.2f, head x %.1f..%.1f, highest y %.1f (base at %.1f)\n", minX, maxX,
                headMinX, headMaxX, headMinY, m.torso[0]->body->get_position()->get_y());
}

TEST_F(PuppetPlayTest, ChangeColorCyclesEverySegmentButTheFace) {
    MainState& m = startMain();
    const std::string faceFrame = frameName(*m.face);
    Reg::djColorID = 2;
    // Starting from 2, the index goes 3, 0, 1, 2, 3. That is one full round, including the wrap to
    // 0, plus one more change, which is why it ends at 3.
    const char* expected[] = {"YELLOW", "ORANGE", "BLUE", "GREEN", "YELLOW"};
    for (const char* colour : expected) {
        m.changeColor();
        step();
        for (QdrSprite* s : segmentsOf(m)) {
            ASSERT_EQ(anim(*s), colour);
            // The animation's name alone could change while the old picture stayed, so the frame
            // is checked too.
            ASSERT_NE(frameName(*s).find(colour), std::string::npos) << frameName(*s);
        }
    }
    EXPECT_EQ(frameName(*m.face), faceFrame);
    EXPECT_EQ(Reg::djColorID, 3);
}

TEST_F(PuppetPlayTest, EachStateReturnsItsPooledValues) {
    // Full pools, so a value taken and never returned shows as a shorter pool.
    QdrPoint::get_pool().preAllocate(8);
    std::vector<qdr::Ref<physkit::Vec2>> spare;
    // All eight are taken before any is returned. Returning each at once could hand the same
    // vector out again and leave the pool short.
    for (int i = 0; i < 8; ++i) {
        spare.push_back(physkit::Vec2::get());
    }
    for (const qdr::Ref<physkit::Vec2>& v : spare) {
        v->dispose();
    }
    startMain();
    steps(3);
    // Measured while the first state is alive and holding its own values. A later state holds as
    // many, so the pools may not be smaller than this.
    const std::int32_t points = QdrPoint::get_pool().get_length();
    const std::int32_t vectors = physkit::Vec2::poolLength();
    QdrG::resetState();
    steps(3);
    ASSERT_NE(current(), nullptr);
    // The old state's anchor and wind went back, and the new state took its own from the pool.
    EXPECT_GE(QdrPoint::get_pool().get_length(), points);
    EXPECT_GE(physkit::Vec2::poolLength(), vectors);
    // Further resets are held to the same first measurement, so a small loss per state adds up and
    // shows.
    for (int i = 0; i < 3; ++i) {
        QdrG::resetState();
        steps(3);
    }
    EXPECT_GE(QdrPoint::get_pool().get_length(), points);
    EXPECT_GE(physkit::Vec2::poolLength(), vectors);
}

} // namespace
