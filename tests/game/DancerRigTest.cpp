/*
 * Steps the ragdoll dancer through its physics and checks that it hangs at rest and matches the
 * puppet in the running game. The first test simulates a rig on its own for a minute and watches
 * position, speed and joint stretch. The second starts the game, builds a bare rig of the same
 * screen size and compares the two body by body and joint by joint. It then advances both by the
 * same number of physics steps and compares where they end up.
 */
#include "game/DancerRig.h"
#include "engine/addons/QdrPhysKit.h"
#include "engine/addons/phys/QdrPhysSpace.h"
#include "game/MainState.h"
#include "tests/game/MainStateFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kDt = 1.0 / 60;

// The loop runs 60 * 60 = 3600 steps of 1/60 s, which is one minute of simulated time.
TEST(DancerRig, HangsStillForAMinuteFromItsSpawnPoint) {
    DancerRig p = DancerRig::standalone();
    ASSERT_EQ(p.joints.size(), 43u);
    const double W = 1280;
    const double H = 720;
    const double baseX = p.torso[0]->get_position()->get_x();
    const double baseY = p.torso[0]->get_position()->get_y();
    double settledMax = 0;
    for (int step = 0; step < 60 * 60; ++step) {
        p.space->step(kDt, 10, 10);
        // The face is set from the last torso body after each step, so that it follows the pose
        // the solver has just produced.
        DancerRig::followHead(*p.face, *p.torso.back());
        // Exact equality is meant: the first torso body is the anchor the rest hangs from and may
        // not drift by even a rounding error.
        ASSERT_EQ(p.torso[0]->get_position()->get_x(), baseX) << step;
        ASSERT_EQ(p.torso[0]->get_position()->get_y(), baseY) << step;
        for (const qdr::Ref<physkit::Body>& b : p.segments()) {
            double x = b->get_position()->get_x();
            double y = b->get_position()->get_y();
            double v = b->get_velocity()->get_length();
            // A simulation that blows up shows as infinity or NaN, and this reports the step at
            // which it first happened.
            ASSERT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(v)) << step;
            // Never out through the screen walls.
            ASSERT_GT(x, -50);
            ASSERT_LT(x, W + 50);
            ASSERT_LT(y, H);
            // Steps from 3000 on are the last 600, or 10 s; the swinging before that is left out
            // of the maximum.
            if (step >= 50 * 60) {
                settledMax = std::max(settledMax, v);
            }
        }
    }
    std::printf("ragdoll: largest speed in the last 10 s: %.4f px/s\n", settledMax);
    EXPECT_LT(settledMax, 5.0);
    for (const qdr::Ref<physkit::DistanceJoint>& j : p.joints) {
        // A joint under load may stretch past its limit a little; 4 px is the allowance.
        EXPECT_LT(j->currentDistance(), j->get_jointMax() + 4);
    }
}

class DancerRigGameTest : public MainStateFixture {};

// The rig alone and the game's puppet are one dancer: the same bodies, joints and filters, hanging alike.
TEST_F(DancerRigGameTest, TheGamesPuppetIsTheRig) {
    MainState& m = startMain();
    DancerRig bare = DancerRig::standalone(QdrG::width, QdrG::height);
    const qdr::Ref<physkit::Space>& space = QdrPhysSpace::space;
    ASSERT_TRUE(space);
    // Equal counts also mean that the game adds no constraint of its own to the space; an extra
    // one would break the comparison by index further down.
    EXPECT_EQ(space->get_constraints().get_length(), static_cast<std::int32_t>(bare.joints.size()));
    EXPECT_EQ(space->get_listeners().get_length(), static_cast<std::int32_t>(bare.listeners.size()));
    EXPECT_EQ(space->get_bodies().get_length(), bare.space->get_bodies().get_length());
    EXPECT_DOUBLE_EQ(space->get_gravity()->get_y(), bare.space->get_gravity()->get_y());
    ASSERT_EQ(m.torso.size(), bare.torso.size());
    ASSERT_EQ(m.leftArm.size(), bare.leftArm.size());
    // Both lists are compared by index, so they need one order: torso, left arm, right arm, the
    // two bounds, then the face. The first three groups come from segments() on the bare side.
    std::vector<physkit::Body*> played;
    for (const auto& t : m.torso) {
        played.push_back(t->body.get());
    }
    for (const auto* arm : {&m.leftArm, &m.rightArm}) {
        for (const auto& h : *arm) {
            played.push_back(h->body.get());
        }
    }
    played.push_back(m.bound_left->body.get());
    played.push_back(m.bound_right->body.get());
    played.push_back(m.face->body.get());
    std::vector<physkit::Body*> rig;
    for (const qdr::Ref<physkit::Body>& b : bare.segments()) {
        rig.push_back(b.get());
    }
    rig.push_back(bare.boundLeft.get());
    rig.push_back(bare.boundRight.get());
    rig.push_back(bare.face.get());
    ASSERT_EQ(played.size(), rig.size());
    for (std::size_t i = 0; i < played.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(played[i]->get_type(), rig[i]->get_type());
        EXPECT_EQ(played[i]->get_allowRotation(), rig[i]->get_allowRotation());
        EXPECT_EQ(played[i]->get_allowMovement(), rig[i]->get_allowMovement());
        const qdr::Ref<physkit::Material>& a = played[i]->get_shapes().at(0)->get_material();
        const qdr::Ref<physkit::Material>& b = rig[i]->get_shapes().at(0)->get_material();
        EXPECT_DOUBLE_EQ(a->elasticity, b->elasticity);
        EXPECT_DOUBLE_EQ(a->dynamicFriction, b->dynamicFriction);
        EXPECT_DOUBLE_EQ(a->staticFriction, b->staticFriction);
        EXPECT_DOUBLE_EQ(a->density, b->density);
        EXPECT_DOUBLE_EQ(a->rollingFriction, b->rollingFriction);
        EXPECT_DOUBLE_EQ(played[i]->get_mass(), rig[i]->get_mass());
    }
    for (std::size_t i = 0; i < bare.joints.size(); ++i) {
        // Relies on the space listing its constraints in the order in which the rig keeps its
        // joints.
        auto* j = dynamic_cast<physkit::DistanceJoint*>(
            space->get_constraints().at(static_cast<std::int32_t>(i)).get());
        ASSERT_NE(j, nullptr);
        const physkit::DistanceJoint& k = *bare.joints[i];
        EXPECT_DOUBLE_EQ(j->get_jointMax(), k.get_jointMax()) << i;
        EXPECT_DOUBLE_EQ(j->get_frequency(), k.get_frequency()) << i;
        EXPECT_DOUBLE_EQ(j->get_damping(), k.get_damping()) << i;
    }
    // Ten seconds of hanging (the game's steps and as many of the bare rig) end in one pose.
    auto catchUp = [&] {
        // Goes by step counts, not by frames, so the bare rig stays level with the game even if a
        // frame runs no physics step or several.
        while (bare.space->get_timeStamp() < space->get_timeStamp()) {
            bare.space->step(kDt, QdrPhysSpace::velocityIterations, QdrPhysSpace::positionIterations);
        }
        DancerRig::followHead(*bare.face, *bare.torso.back());
    };
    // The game has already been stepping while it started, so the bare rig makes up those steps
    // first.
    catchUp();
    for (int i = 0; i < 600; ++i) {
        step();
        catchUp();
    }
    // Guards against a space that stands still: two rigs that did not move would agree for the
    // wrong reason.
    EXPECT_GE(space->get_timeStamp(), 600);
    for (std::size_t i = 0; i < played.size(); ++i) {
        EXPECT_NEAR(played[i]->get_position()->get_x(), rig[i]->get_position()->get_x(), 1.0) << i;
        EXPECT_NEAR(played[i]->get_position()->get_y(), rig[i]->get_position()->get_y(), 1.0) << i;
    }
}

} // namespace
