/*
 * Checks the physics wrapper from the caller's side: pooled vectors, bodies, and the spaces that
 * simulate them. The tests build bodies with boxBody, put them in a Space, advance it with
 * step(kDt), and read the state back through vector views or list lengths. Much of it is about
 * hand-over: a body must keep its position and velocity when it enters, leaves or outlives a
 * space. Expected numbers rest on a step of about 1/60 second, on y growing under positive
 * gravity, and on mass being area times density over 1000.
 */
#include "Bodies.h"
#include "core/Error.h"
#include "physkit/geom/Vec2.h"
#include "physkit/phys/Body.h"
#include "physkit/phys/Compound.h"
#include "physkit/phys/Material.h"
#include "physkit/shape/Circle.h"
#include "physkit/shape/Polygon.h"
#include "physkit/space/Space.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

using physkit::Body;
using physkit::BodyType;
using physkit::Polygon;
using physkit::Space;
using physkit::Vec2;

using physkit_test::boxBody;
using physkit_test::kDt;

qdr::Ref<Space> spaceWithGravity(double gy) {
    return qdr::make<Space>(Vec2::weak(0, gy));
}

TEST(Vec2, PoolReusesDisposedVectorsAndWeakOnesGoBackAfterOneUse) {
    qdr::Ref<Vec2> a = Vec2::get(1, 2);
    Vec2* raw = a.get();
    std::int32_t before = Vec2::poolLength();
    a->dispose();
    EXPECT_EQ(Vec2::poolLength(), before + 1);
    a->dispose(); // twice is harmless
    EXPECT_EQ(Vec2::poolLength(), before + 1);
    qdr::Ref<Vec2> b = Vec2::get(3, 4);
    // The pool hands the same object back, so a and b now refer to one vector, and a must no
    // longer be read as the old (1, 2).
    EXPECT_EQ(b.get(), raw);
    EXPECT_EQ(b->get_x(), 3);
    EXPECT_FALSE(b->get_weak());

    // A weak argument is read, then returned; a non-weak one stays with its holder.
    qdr::Ref<Body> body = qdr::make<Body>();
    qdr::Ref<Vec2> w = Vec2::weak(10, 20);
    // Read again after w is taken, since get and weak can both draw from the pool; counting from
    // here isolates what set_velocity gives back.
    before = Vec2::poolLength();
    body->set_velocity(w);
    EXPECT_TRUE(w->get_disposed());
    EXPECT_EQ(Vec2::poolLength(), before + 1);
    EXPECT_EQ(body->get_velocity()->get_x(), 10);
    body->set_position(b);
    EXPECT_FALSE(b->get_disposed());
    EXPECT_EQ(body->get_position()->get_y(), 4);
}

TEST(Vec2, BodyViewsWriteThroughAndOutliveTheBody) {
    qdr::Ref<Space> space = spaceWithGravity(0);
    qdr::Ref<Body> body = boxBody(BodyType::DYNAMIC, 5, 6);
    // One view is kept for the whole test, so the same object must follow the body outside a
    // space, inside it and after the body is gone.
    qdr::Ref<Vec2> pos = body->get_position();
    pos->set_x(100); // a teleport, out of any space
    EXPECT_EQ(body->get_position()->get_x(), 100);
    body->set_space(space);
    pos->set_y(50); // and inside one
    body->get_velocity()->set_x(60);
    space->step(kDt);
    // One step at 60 units per second adds 60 / 60 = 1 to the teleported x of 100, while y keeps
    // the 50 written inside the space.
    EXPECT_NEAR(pos->get_x(), 101, 1e-3);
    EXPECT_NEAR(pos->get_y(), 50, 1e-3);
    pos->dispose(); // a view never enters the pool
    EXPECT_FALSE(pos->get_disposed());
    body->set_space(nullptr);
    body = nullptr;
    EXPECT_NEAR(pos->get_x(), 101, 1e-3); // the last value stays
    pos->set_x(7);
    EXPECT_EQ(pos->get_x(), 7);
}

TEST(Body, KeepsItsStateWhenLeavingAndRejoiningSpaces) {
    qdr::Ref<Space> first = spaceWithGravity(500);
    qdr::Ref<Space> second = spaceWithGravity(0);
    qdr::Ref<Body> body = boxBody(BodyType::DYNAMIC, 100, 100);
    body->set_velocity(Vec2::weak(120, -30));
    body->set_angularVel(2);
    body->set_space(first);
    EXPECT_EQ(body->get_space(), first);
    EXPECT_EQ(first->get_bodies().get_length(), 1);
    for (int i = 0; i < 30; ++i) {
        first->step(kDt);
    }
    double x = body->get_position()->get_x();
    double y = body->get_position()->get_y();
    double vx = body->get_velocity()->get_x();
    double vy = body->get_velocity()->get_y();
    double rot = body->get_rotation();
    // 30 steps make half a second: -30 + 500 * 0.5 = 220, so 200 leaves some room.
    EXPECT_GT(vy, 200); // gravity acted

    // Removing through the list has to act like set_space(nullptr): the body's own space reads
    // null and its motion is carried over.
    first->get_bodies().remove(body);
    EXPECT_EQ(body->get_space(), nullptr);
    EXPECT_EQ(first->get_bodies().get_length(), 0);
    EXPECT_NEAR(body->get_position()->get_x(), x, 1e-3);
    EXPECT_NEAR(body->get_position()->get_y(), y, 1e-3);
    EXPECT_NEAR(body->get_velocity()->get_x(), vx, 1e-3);
    EXPECT_NEAR(body->get_velocity()->get_y(), vy, 1e-3);
    EXPECT_NEAR(body->get_rotation(), rot, 1e-6);
    first->step(kDt); // nothing of the body is left in the old world
    EXPECT_NEAR(body->get_position()->get_y(), y, 1e-3);

    first->get_bodies().add(body);
    EXPECT_NEAR(body->get_velocity()->get_y(), vy, 1e-3);
    body->set_space(first); // the same space changes nothing
    EXPECT_EQ(first->get_bodies().get_length(), 1);
    body->set_space(second); // another space moves it
    EXPECT_EQ(first->get_bodies().get_length(), 0);
    EXPECT_EQ(second->get_bodies().get_length(), 1);
    second->step(kDt);
    EXPECT_NEAR(body->get_velocity()->get_y(), vy, 1e-2); // no gravity there
}

TEST(Body, GravityMovesOnlyDynamicBodiesAndKinematicOnesFollowTheirVelocity) {
    qdr::Ref<Space> space = spaceWithGravity(500);
    qdr::Ref<Body> dyn = boxBody(BodyType::DYNAMIC, 0, 0);
    qdr::Ref<Body> kin = boxBody(BodyType::KINEMATIC, 200, 0);
    qdr::Ref<Body> stat = boxBody(BodyType::STATIC, 400, 0);
    kin->set_velocity(Vec2::weak(60, 0));
    for (const qdr::Ref<Body>& b : {dyn, kin, stat}) {
        b->set_space(space);
    }
    for (int i = 0; i < 60; ++i) {
        space->step(kDt);
    }
    // After 60 steps the formula gives 250; updating velocity before position adds up to 500 /
    // 3600 * 1830 = 254.2, which the tolerance of 10 admits.
    EXPECT_NEAR(dyn->get_position()->get_y(), 250, 10); // s = g t^2 / 2
    EXPECT_NEAR(kin->get_position()->get_x(), 260, 1e-2);
    EXPECT_NEAR(kin->get_position()->get_y(), 0, 1e-6);
    EXPECT_EQ(stat->get_position()->get_y(), 0);
}

TEST(Body, FastBodiesAreNotCappedByBox2DsStepLimit) {
    qdr::Ref<Space> space = spaceWithGravity(0);
    qdr::Ref<Body> hand = boxBody(BodyType::DYNAMIC, 0, 0, 32, 32);
    hand->set_space(space);
    hand->set_velocity(Vec2::weak(2000, 0));
    space->step(kDt);
    // About 33.3 units in a single step, and the tolerance of 0.05 leaves no room for a clamped
    // move.
    EXPECT_NEAR(hand->get_position()->get_x(), 2000 * kDt, 0.05);
}

TEST(Body, ImpulsesFollowTheMassConvention) {
    // 96 x 96 at density 0.1: mass 0.9216.
    auto head = [] {
        qdr::Ref<Body> b = boxBody(BodyType::DYNAMIC, 0, 0, 96, 96);
        b->setShapeMaterials(qdr::make<physkit::Material>(0.2, 1, 1.4, 0.1, 0.01));
        return b;
    };
    qdr::Ref<Body> outside = head();
    // Area 9216 times density 0.1, the material's fourth argument, over 1000 gives 0.9216.
    EXPECT_NEAR(outside->get_mass(), 0.9216, 1e-9);
    outside->applyImpulse(Vec2::weak(0, -180));
    // An impulse changes velocity by impulse over mass, here about -195.3, and must do so even
    // with no space to simulate the body.
    EXPECT_NEAR(outside->get_velocity()->get_y(), -180 / 0.9216, 1e-6);

    qdr::Ref<Space> space = spaceWithGravity(0);
    qdr::Ref<Body> inside = head();
    inside->set_space(space);
    inside->applyImpulse(Vec2::weak(0, -180));
    EXPECT_NEAR(inside->get_velocity()->get_y(), -180 / 0.9216, 0.05);

    qdr::Ref<Body> pinned = head();
    pinned->set_allowMovement(false);
    pinned->set_space(space);
    pinned->applyImpulse(Vec2::weak(500, 500));
    EXPECT_EQ(pinned->get_velocity()->get_x(), 0);
}

TEST(Body, ZeroAreaShapesAreAcceptedWithoutFixtures) {
    qdr::Ref<Space> space = spaceWithGravity(500);
    struct Case {
        const char* what;
        qdr::Ref<physkit::Shape> shape;
    };
    const Case cases[] = {
        {"0 x 0 box", qdr::make<Polygon>(Polygon::box(0, 0))},
        {"flat box", qdr::make<Polygon>(Polygon::box(40, 0))},
        {"sub-slop box", qdr::make<Polygon>(Polygon::box(0.1, 0.1))},
        {"collinear points", qdr::make<Polygon>(Polygon::Vertices{{0, 0}, {1, 1}, {2, 2}})},
        {"two points", qdr::make<Polygon>(Polygon::Vertices{{0, 0}, {1, 1}})},
        {"not a number", qdr::make<Polygon>(Polygon::box(NAN, 10))},
        {"nine corners", qdr::make<Polygon>([] {
             // Nine points 0.698 radians (about 40 degrees) apart on a circle of radius 50. The
             // shape has real area, but Box2D's polygons take at most 8 vertices by default, so it
             // too counts as not solid.
             Polygon::Vertices v;
             for (int i = 0; i < 9; ++i) {
                 v.push_back({50 * std::cos(i * 0.698), 50 * std::sin(i * 0.698)});
             }
             return v;
         }())},
        {"zero circle", qdr::make<physkit::Circle>(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qdr::Ref<Body> b = qdr::make<Body>(BodyType::DYNAMIC, Vec2::weak(0, 0));
        b->get_shapes().add(c.shape);
        b->set_velocity(Vec2::weak(60, 0));
        b->set_space(space);
        EXPECT_FALSE(c.shape->get_isSolid());
        EXPECT_EQ(b->get_mass(), 0);
        space->step(kDt);
        // Still a body, massless: it keeps its velocity and gravity has nothing to pull.
        EXPECT_NEAR(b->get_position()->get_x(), 1, 1e-3);
        // Gravity of 500 would add about 8.3 in one step if it acted.
        EXPECT_NEAR(b->get_velocity()->get_y(), 0, 1e-9);
        b->set_space(nullptr);
    }
    // The game's segments start that way and then get their real box.
    qdr::Ref<Body> seg = boxBody(BodyType::DYNAMIC, 0, 0, 0, 0);
    seg->set_space(space);
    EXPECT_EQ(seg->get_mass(), 0);
    qdr::Ref<physkit::Shape> real = qdr::make<Polygon>(Polygon::box(32, 32));
    // The shape is added while the body is already in the space, so the mass must follow on the
    // spot: 32 * 32 / 1000 = 1.024 at density 1. The 0 x 0 shape stays and adds nothing.
    seg->get_shapes().add(real);
    EXPECT_TRUE(real->get_isSolid());
    EXPECT_NEAR(seg->get_mass(), 1.024, 1e-9);
}

TEST(Space, ClearLeavesEveryMemberWholeAndOutside) {
    qdr::Ref<Space> space = spaceWithGravity(500);
    qdr::Ref<Body> a = boxBody(BodyType::DYNAMIC, 0, 0);
    qdr::Ref<Body> b = boxBody(BodyType::DYNAMIC, 0, 50);
    qdr::Ref<physkit::Compound> group = qdr::make<physkit::Compound>();
    group->set_space(space);
    a->set_compound(group);
    a->set_space(space);
    b->set_space(space);
    for (int i = 0; i < 10; ++i) {
        space->step(kDt);
    }
    double y = a->get_position()->get_y();
    space->clear();
    EXPECT_EQ(space->get_bodies().get_length(), 0);
    EXPECT_EQ(space->get_compounds().get_length(), 0);
    EXPECT_EQ(a->get_space(), nullptr);
    EXPECT_EQ(group->get_space(), nullptr);
    EXPECT_EQ(a->get_compound(), group); // grouping is not the space's
    EXPECT_NEAR(a->get_position()->get_y(), y, 1e-3);
    space->step(kDt);
    space = nullptr; // the world goes; the bodies must not point into it
    qdr::Ref<Space> next = spaceWithGravity(500);
    // Rejoining must build fresh simulation state, because the space that held the old one has
    // been released.
    a->set_space(next);
    b->set_space(next);
    next->step(kDt);
    EXPECT_GT(a->get_position()->get_y(), y);
}

TEST(Space, DroppingASpaceWithMembersReleasesThem) {
    qdr::Ref<Body> body = boxBody(BodyType::DYNAMIC, 0, 0);
    {
        qdr::Ref<Space> space = spaceWithGravity(500);
        body->set_space(space);
        space->step(kDt);
    }
    EXPECT_EQ(body->get_space(), nullptr);
    EXPECT_GT(body->get_position()->get_y(), 0);
    // A count of 1 means only the local variable holds the body, so the dropped space kept no
    // reference behind.
    EXPECT_EQ(body->refCount(), 1u);
}

TEST(Space, StepRefusesNonPositiveTimes) {
    qdr::Ref<Space> space = spaceWithGravity(500);
    for (double dt : {0.0, -1.0, double(NAN), double(INFINITY)}) {
        // NaN fails every ordered comparison, so a plain dt <= 0 check would let it through;
        // infinity is positive and needs its own refusal.
        EXPECT_THROW(space->step(dt), qdr::Error) << dt;
    }
    EXPECT_THROW(space->step(kDt, 0, 10), qdr::Error);
    // Refused steps must not advance the step count.
    EXPECT_EQ(space->get_timeStamp(), 0);
}

TEST(Space, BoxesDroppedBetweenWallsSettle) {
    qdr::Ref<Space> space = spaceWithGravity(500);
    qdr::Ref<Body> walls = qdr::make<Body>(BodyType::STATIC, Vec2::weak(0, 0));
    for (const Polygon::Vertices& v :
         {Polygon::rect(-10, 0, 10, 400), Polygon::rect(300, 0, 10, 400), Polygon::rect(0, 400, 300, 10)}) {
        walls->get_shapes().add(qdr::make<Polygon>(v));
    }
    walls->setShapeMaterials(qdr::make<physkit::Material>(0.4, 0.2, 0.38, 0.7));
    walls->set_space(space);
    std::vector<qdr::Ref<Body>> boxes;
    for (int i = 0; i < 20; ++i) {
        // Four rows of five: i = 7 gives x = 30 + 2 * 55 = 140 and y = 20 + 1 * 45 = 65. The
        // 40-unit boxes have gaps of 15 across and 5 down, so none overlap at the start.
        qdr::Ref<Body> b = boxBody(BodyType::DYNAMIC, 30 + (i % 5) * 55, 20 + (i / 5) * 45, 40, 40);
        b->setShapeMaterials(qdr::make<physkit::Material>(0.2, 0.5, 0.8, 1));
        b->set_space(space);
        boxes.push_back(b);
    }
    for (int i = 0; i < 600; ++i) {
        space->step(kDt);
    }
    for (const qdr::Ref<Body>& b : boxes) {
        // Ten simulated seconds should bring the pile to rest. A y under 400 is above the floor,
        // and an x between 0 and 300 is inside the side walls.
        EXPECT_LT(b->get_velocity()->get_length(), 1.0);
        EXPECT_LT(b->get_position()->get_y(), 400);
        EXPECT_GT(b->get_position()->get_x(), 0);
        EXPECT_LT(b->get_position()->get_x(), 300);
    }
}

} // namespace
