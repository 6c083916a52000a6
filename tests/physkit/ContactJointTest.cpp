/*
 * Checks what happens between two bodies: collision filtering by PreListener and the limits kept
 * by DistanceJoint. The listener tests tag bodies with callback types, let them meet, and judge by
 * their positions or by what step throws whether the handler's answer took effect. The joint tests
 * hang one body from another under gravity and compare the distance with the joint's maximum after
 * two simulated seconds. Listeners and joints act only while they are in a space, so the tests
 * move things in and out to switch behaviour.
 */
#include "Bodies.h"
#include "core/Error.h"
#include "physkit/callbacks/CbType.h"
#include "physkit/callbacks/PreCallback.h"
#include "physkit/callbacks/PreListener.h"
#include "physkit/constraint/DistanceJoint.h"
#include "physkit/geom/Vec2.h"
#include "physkit/phys/Body.h"
#include "physkit/shape/Polygon.h"
#include "physkit/space/Space.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using physkit::Body;
using physkit::BodyType;
using physkit::CbType;
using physkit::DistanceJoint;
using physkit::InteractionType;
using physkit::Polygon;
using physkit::PreCallback;
using physkit::PreFlag;
using physkit::PreListener;
using physkit::Space;
using physkit::Vec2;

using physkit_test::boxBody;
using physkit_test::kDt;

// Two boxes sliding head-on; returns whether they got past each other.
bool passThrough(const qdr::Ref<Space>& space, const qdr::Ref<CbType>& left, const qdr::Ref<CbType>& right) {
    // Each closes at 300 units per second for 30 steps of 1/60 second, so unhindered they end near
    // 150 and -50; blocked, a stays on the left of b.
    qdr::Ref<Body> a = boxBody(BodyType::DYNAMIC, 0, 0);
    qdr::Ref<Body> b = boxBody(BodyType::DYNAMIC, 100, 0);
    a->get_cbTypes().add(left);
    b->get_cbTypes().add(right);
    a->set_velocity(Vec2::weak(300, 0));
    b->set_velocity(Vec2::weak(-300, 0));
    a->set_space(space);
    b->set_space(space);
    for (int i = 0; i < 30; ++i) {
        space->step(kDt);
    }
    bool passed = a->get_position()->get_x() > b->get_position()->get_x();
    // Takes both bodies out so the next call on the same space starts without them.
    a->set_space(nullptr);
    b->set_space(nullptr);
    return passed;
}

TEST(PreListener, IgnoredCallbackTypePairsPassThroughEachOther) {
    qdr::Ref<Space> space = qdr::make<Space>();
    qdr::Ref<CbType> ghost = qdr::make<CbType>();
    qdr::Ref<CbType> wall = qdr::make<CbType>();
    qdr::Ref<CbType> solid = qdr::make<CbType>();
    int calls = 0;
    bool firstIsGhost = false;
    qdr::Ref<PreListener> l =
        qdr::make<PreListener>(InteractionType::COLLISION, ghost, wall, [&](const PreCallback& cb) {
            ++calls;
            firstIsGhost = cb.get_int1()->get_cbTypes().has(ghost) && cb.get_int2()->get_cbTypes().has(wall);
            return PreFlag::IGNORE;
        });
    l->set_space(space);
    EXPECT_EQ(space->get_listeners().get_length(), 1);
    EXPECT_FALSE(passThrough(space, solid, wall));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(passThrough(space, wall, ghost)); // either order
    EXPECT_GT(calls, 0);
    EXPECT_TRUE(firstIsGhost); // int1 carries the listener's first type

    // A higher precedence answer wins; a listener out of the space no longer acts.
    qdr::Ref<PreListener> accept = qdr::make<PreListener>(
        InteractionType::ANY, ghost, wall, [](const PreCallback&) { return PreFlag::ACCEPT; }, 5);
    accept->set_space(space);
    // ANY covers collisions as well, so both listeners match this pair and give opposite answers.
    EXPECT_FALSE(passThrough(space, ghost, wall));
    accept->set_space(nullptr);
    EXPECT_TRUE(passThrough(space, ghost, wall));
    l->set_space(nullptr);
    EXPECT_FALSE(passThrough(space, ghost, wall));
    // Sensor listeners do not filter collisions.
    qdr::make<PreListener>(InteractionType::SENSOR, ghost, wall, [](const PreCallback&) {
        return PreFlag::IGNORE;
    })->set_space(space);
    EXPECT_FALSE(passThrough(space, ghost, wall));
}

TEST(PreListener, AHandlersErrorReachesTheCallerAfterTheStep) {
    qdr::Ref<Space> space = qdr::make<Space>();
    qdr::Ref<CbType> t = qdr::make<CbType>();
    qdr::Ref<Body> victim;
    // Only the space keeps this listener, as the temporary reference ends with the statement. The
    // handler takes victim by reference because it is filled in further down, before the first
    // step.
    qdr::make<PreListener>(InteractionType::COLLISION, t, t, [&](const PreCallback&) -> PreFlag {
        victim->set_space(nullptr); // the world is locked: refused
        return PreFlag::IGNORE;
    })->set_space(space);
    qdr::Ref<Body> a = boxBody(BodyType::DYNAMIC, 0, 0);
    victim = boxBody(BodyType::DYNAMIC, 5, 0);
    a->get_cbTypes().add(t);
    victim->get_cbTypes().add(t);
    a->set_space(space);
    victim->set_space(space);
    EXPECT_THROW(space->step(kDt), qdr::Error);
    EXPECT_EQ(victim->get_space(), space);
    // Without this the handler would run and throw again in the next step.
    space->get_listeners().clear();
    space->step(kDt); // the world still works
    // The step that threw still counted, so the stamp is 1 + 1 = 2.
    EXPECT_EQ(space->get_timeStamp(), 2);
}

TEST(DistanceJoint, StiffAndSoftJointsHoldTheirMaximumAndComeBackWithTheirBodies) {
    for (bool stiff : {true, false}) {
        SCOPED_TRACE(stiff ? "stiff" : "soft");
        qdr::Ref<Space> space = qdr::make<Space>(Vec2::weak(0, 500));
        qdr::Ref<Body> anchor = boxBody(BodyType::STATIC, 0, 0);
        qdr::Ref<Body> bob = boxBody(BodyType::DYNAMIC, 0, 10);
        anchor->set_space(space);
        bob->set_space(space);
        // The joint allows 0 to 40. The bob starts at 10 and falls 30 until the upper limit holds
        // it, so it comes to rest at y = 40.
        qdr::Ref<DistanceJoint> j =
            qdr::make<DistanceJoint>(anchor, bob, Vec2::weak(0, 0), Vec2::weak(0, 0), 0, 40);
        j->set_stiff(stiff);
        j->set_frequency(60);
        j->set_space(space);
        EXPECT_TRUE(j->get_isActing());
        for (int i = 0; i < 120; ++i) {
            space->step(kDt);
        }
        EXPECT_NEAR(bob->get_position()->get_y(), 40, stiff ? 0.5 : 2.0);

        // Out of the space the joint stops acting; back in, it holds again.
        bob->set_space(nullptr);
        // The joint itself is not taken out here; losing one of its bodies is enough to stop it,
        // and the body's return revives it.
        EXPECT_FALSE(j->get_isActing());
        // Puts the bob 60 past the maximum, so the joint has to pull it back rather than just hold
        // it.
        bob->set_position(Vec2::weak(0, 100));
        bob->set_space(space);
        EXPECT_TRUE(j->get_isActing());
        for (int i = 0; i < 120; ++i) {
            space->step(kDt);
        }
        EXPECT_NEAR(bob->get_position()->get_y(), 40, stiff ? 0.5 : 2.0);
        space->clear();
        EXPECT_FALSE(j->get_isActing());
        EXPECT_EQ(j->get_space(), nullptr);
    }
}

TEST(DistanceJoint, AJointOnAPinnedBodyNeverMovesIt) {
    qdr::Ref<Space> space = qdr::make<Space>(Vec2::weak(0, 500));
    qdr::Ref<Body> base = boxBody(BodyType::DYNAMIC, 50, 50);
    base->set_allowMovement(false);
    qdr::Ref<Body> weight = boxBody(BodyType::DYNAMIC, 50, 50, 60, 60);
    base->set_space(space);
    weight->set_space(space);
    qdr::Ref<DistanceJoint> j =
        qdr::make<DistanceJoint>(base, weight, Vec2::weak(0, 0), Vec2::weak(0, 0), 0, 80);
    j->set_stiff(false);
    j->set_frequency(60);
    j->set_space(space);
    for (int i = 0; i < 120; ++i) {
        space->step(kDt);
        // Checked after each step and with exact equality, since a pull that later returned to 50
        // would be hidden by one check at the end.
        ASSERT_EQ(base->get_position()->get_x(), 50);
        ASSERT_EQ(base->get_position()->get_y(), 50);
    }
    EXPECT_NEAR(j->currentDistance(), 80, 2.0);
}

} // namespace
