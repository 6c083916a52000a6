/*
 * Tests a single game object without running a game: its motion step, overlap tests, screen
 * position, touch flags, and life from construction to destruction. Tests build objects with
 * qdr::make, set fields directly and call update with a number of seconds, then compare exact
 * positions. The camera and screen size come from static engine state that tests overwrite, so the
 * fixture resets it around them. Several tests also check objects the game object links to, such
 * as a path that points back at its owner.
 */
#include "engine/QdrObject.h"
#include "engine/QdrCamera.h"
#include "engine/QdrG.h"
#include "engine/group/QdrTypedGroup.h"
#include "engine/math/QdrCallbackPoint.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRect.h"
#include "engine/math/QdrVelocity.h"
#include "engine/system/QdrEngineState.h"
#include "engine/util/QdrPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The accessors of QdrEngineState return references to static values, so whatever a test assigns
// would carry over to the next one. The camera is cleared on both sides, because tests without a
// camera of their own expect none; in TearDown that happens before the engine shuts down.
class QdrObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        QdrG::staticInit();
        QdrEngineState::camera() = nullptr;
    }
    void TearDown() override {
        QdrEngineState::camera() = nullptr;
        QdrEngineState::width() = 0;
        QdrEngineState::height() = 0;
        QdrG::shutdown();
    }
};

// One motion step applied equally to both axes. expectedMove is the distance travelled, added to
// the start position of (5, 7).
struct MotionCase {
    const char* name;
    double velocity;
    double acceleration;
    double drag;
    double maxVelocity;
    double elapsed;
    double expectedVelocity;
    double expectedMove;
};

TEST_F(QdrObjectTest, MotionIsAMidpointStepPerAxis) {
    // The move uses the mean of the old and new velocity. In the first row 90 + 1000 * 0.1 = 190
    // is capped to 100, and the mean of 95 over 0.1 s gives 9.5. In the second, drag would take 10
    // down to -15 but stops at 0, so the mean is 5 and the move 2.5. In the last, a maximum of 0
    // means no limit: -200 becomes -300, and the mean of -250 is the move.
    const MotionCase cases[] = {
        {"capped acceleration", 90, 1000, 0, 100, 0.1, 100, 9.5},
        {"drag stops at zero", 10, 0, 50, 10000, 0.5, 0, 2.5},
        {"constant velocity", 20, 0, 0, 10000, 0.5, 20, 10},
        {"no cap", -200, -100, 0, 0, 1, -300, -250},
    };
    for (const MotionCase& c : cases) {
        SCOPED_TRACE(c.name);
        qdr::Ref<QdrObject> object = qdr::make<QdrObject>(5, 7, 10, 10);
        object->velocity->set(c.velocity, c.velocity);
        object->acceleration->set(c.acceleration, c.acceleration);
        object->drag->set(c.drag, c.drag);
        object->maxVelocity->set(c.maxVelocity, c.maxVelocity);
        object->update(c.elapsed);
        EXPECT_DOUBLE_EQ(object->velocity->get_x(), c.expectedVelocity);
        EXPECT_DOUBLE_EQ(object->velocity->get_y(), c.expectedVelocity);
        EXPECT_DOUBLE_EQ(object->get_x(), 5 + c.expectedMove);
        EXPECT_DOUBLE_EQ(object->get_y(), 7 + c.expectedMove);
        // last keeps the position from before the step, which gives the distance moved in it.
        EXPECT_DOUBLE_EQ(object->last->get_x(), 5);
    }
}

// Records each coordinate write through the setters.
class LoggingPoint : public QdrPoint {
public:
    double set_x(double v) override {
        // The cast cuts off any fraction, so the tests use values that stay whole at the half step
        // as well.
        log += "x" + std::to_string(static_cast<int>(v)) + " ";
        return QdrPoint::set_x(v);
    }
    double set_y(double v) override {
        log += "y" + std::to_string(static_cast<int>(v)) + " ";
        return QdrPoint::set_y(v);
    }
    std::string log;
};

// A step writes a plain point's coordinates directly; a point that reacts to writes (a subclass, a callback
// point) still sees each of them, in order, with the values of the midpoint step.
TEST_F(QdrObjectTest, StepWritesReachPointsThatWatchThem) {
    qdr::Ref<QdrObject> object = qdr::make<QdrObject>(5, 7, 10, 10);
    qdr::Ref<LoggingPoint> velocity = qdr::make<LoggingPoint>(20, 40);
    qdr::Ref<LoggingPoint> last = qdr::make<LoggingPoint>();
    // Construction may itself write through the setters, so both logs are emptied before the part
    // under test.
    velocity->log.clear();
    last->log.clear();
    object->velocity = velocity;
    object->last = last;
    object->acceleration->set(20, 0);
    object->update(1);
    // Velocity is written twice per axis: first the midpoint, which moves the object, then the
    // final value. x goes from 20 to 40 with 30 between, so the object moves from 5 to 35. y has
    // no acceleration but still gets both writes of 40.
    EXPECT_EQ(velocity->log, "x30 x40 y40 y40 ");
    EXPECT_EQ(last->log, "x5 y7 ");
    EXPECT_DOUBLE_EQ(object->get_x(), 35);
    EXPECT_DOUBLE_EQ(object->get_y(), 47);

    std::string calls;
    object->velocity = qdr::make<QdrCallbackPoint>(
        [&](QdrPoint& p) { calls += "x" + std::to_string(static_cast<int>(p.get_x())) + " "; },
        [&](QdrPoint& p) { calls += "y" + std::to_string(static_cast<int>(p.get_y())) + " "; },
        [&](QdrPoint&) { calls += "xy "; });
    // Setting both coordinates at once triggers the combined callback, which is not wanted in the
    // log, so it is cleared afterwards. The step itself writes the axes separately: x goes 10, 20,
    // 30.
    object->velocity->set(10, 0);
    calls.clear();
    object->update(1);
    EXPECT_EQ(calls, "x20 x30 y0 y0 ");
    // The callbacks hold calls by reference, and object, declared earlier, outlives it. The point
    // is therefore destroyed while the string still exists.
    object->velocity->destroy();
}

TEST_F(QdrObjectTest, RotationFollowsTheSameStep) {
    // The same numbers as the capped row of the motion table: 90 reaches the cap of 100, and the
    // mean of 95 over 0.1 s turns the object by 9.5.
    qdr::Ref<QdrObject> object = qdr::make<QdrObject>();
    object->angularVelocity = 90;
    object->angularAcceleration = 1000;
    object->maxAngular = 100;
    object->update(0.1);
    EXPECT_DOUBLE_EQ(object->angularVelocity, 100);
    EXPECT_DOUBLE_EQ(object->get_angle(), 9.5);
}

TEST_F(QdrObjectTest, WithoutMovesOnlyTheHistoryRollsOver) {
    qdr::Ref<QdrObject> object = qdr::make<QdrObject>(1, 2, 3, 4);
    // With moves off, the velocity is kept but not applied. last still catches up with the x set
    // by hand, and the touch flags still roll over, so an object moved by other code keeps a
    // correct history.
    object->set_moves(false);
    object->velocity->set(100, 100);
    object->touching = QdrObject::FLOOR;
    object->set_x(8);
    object->update(1);
    EXPECT_DOUBLE_EQ(object->get_x(), 8);
    EXPECT_DOUBLE_EQ(object->get_y(), 2);
    EXPECT_DOUBLE_EQ(object->velocity->get_x(), 100);
    EXPECT_DOUBLE_EQ(object->last->get_x(), 8);
    EXPECT_EQ(object->wasTouching, QdrObject::FLOOR);
    EXPECT_EQ(object->touching, QdrObject::NONE);
}

TEST_F(QdrObjectTest, OverlapEdgesAreOpen) {
    qdr::Ref<QdrObject> a = qdr::make<QdrObject>(0, 0, 10, 10);
    qdr::Ref<QdrObject> b = qdr::make<QdrObject>(10, 0, 10, 10);
    // The right edge of a and the left edge of b are both at 10. Merely touching does not count,
    // while half a pixel of shared width at 9.5 does.
    EXPECT_FALSE(a->overlaps(b.get()));
    b->set_x(9.5);
    EXPECT_TRUE(a->overlaps(b.get()));
    // Tests a as if it stood at x = -1, ending at 9 and short of 9.5, without moving it.
    EXPECT_FALSE(a->overlapsAt(-1, 0, b.get()));
    EXPECT_FALSE(a->overlaps(nullptr));
}

TEST_F(QdrObjectTest, OverlapsAGroupWhenAnyMemberOverlaps) {
    qdr::Ref<QdrObject> a = qdr::make<QdrObject>(0, 0, 10, 10);
    qdr::Ref<QdrTypedGroup<QdrObject>> group = qdr::make<QdrTypedGroup<QdrObject>>();
    group->add(qdr::make<QdrObject>(50, 50, 5, 5));
    EXPECT_FALSE(a->overlaps(group.get()));
    group->add(qdr::make<QdrObject>(5, 5, 5, 5));
    EXPECT_TRUE(a->overlaps(group.get()));
    // Placed at (45, 45) the object reaches to 55 and covers the first member at 50. The answer
    // does not depend on which member is hit.
    EXPECT_TRUE(a->overlapsAt(45, 45, group.get()));
    // A plain QdrBasic has no position or size, so the test gives false instead of treating it as
    // an object.
    qdr::Ref<QdrBasic> plain = qdr::make<QdrBasic>();
    EXPECT_FALSE(a->overlaps(plain.get()));
}

TEST_F(QdrObjectTest, OverlapsPointIsClosedTopLeftOpenBottomRight) {
    qdr::Ref<QdrObject> a = qdr::make<QdrObject>(10, 20, 30, 40);
    EXPECT_TRUE(a->overlapsPoint(*QdrPoint::get(10, 20)));
    // 10 + 30 = 40 is the right edge and 20 + 40 = 60 the bottom edge, and both already lie
    // outside. Objects placed side by side thus do not both claim a point on their shared edge.
    EXPECT_FALSE(a->overlapsPoint(*QdrPoint::get(40, 20)));
    EXPECT_FALSE(a->overlapsPoint(*QdrPoint::get(10, 60)));
    qdr::Ref<QdrPoint> weak = QdrPoint::weak(15, 25);
    EXPECT_TRUE(a->overlapsPoint(*weak));
    EXPECT_TRUE(weak->get_inPool()); // a weak point goes back after its use
}

TEST_F(QdrObjectTest, ScreenPositionFloorsBeforeTheScroll) {
    qdr::Ref<QdrCamera> camera = qdr::make<QdrCamera>(0, 0, 100, 100);
    camera->scroll->set(0.5, 0);
    qdr::Ref<QdrObject> a = qdr::make<QdrObject>(10.7, 3, 5, 5);
    a->pixelPerfectPosition = true;
    qdr::Ref<QdrPoint> p = a->getScreenPosition(nullptr, camera.get());
    // floor(10.7) - 0.5 = 9.5. Rounding after the scroll would give floor(10.2) = 10 instead.
    EXPECT_DOUBLE_EQ(p->get_x(), 9.5);
    a->scrollFactor->set(0, 0);
    // A scroll factor of 0 removes the camera's part, leaving the floored 10. The point from the
    // first call is passed in to receive the result.
    EXPECT_DOUBLE_EQ(a->getScreenPosition(p, camera.get())->get_x(), 10);
    EXPECT_TRUE(a->isOnScreen(camera.get()));
    a->set_x(200);
    EXPECT_FALSE(a->isOnScreen(camera.get()));
}

TEST_F(QdrObjectTest, ScreenSpaceOverlapUsesTheDefaultCamera) {
    qdr::Ref<QdrCamera> camera = qdr::make<QdrCamera>(0, 0, 100, 100);
    camera->scroll->set(50, 0);
    // No camera is passed to the overlap calls below, so they take this one.
    QdrEngineState::camera() = camera;
    qdr::Ref<QdrObject> hud = qdr::make<QdrObject>(0, 0, 10, 10);
    hud->scrollFactor->set(0, 0);
    qdr::Ref<QdrObject> world = qdr::make<QdrObject>(50, 0, 10, 10);
    // In the world the two lie 50 apart. On screen the second one is at 50 - 50 = 0, right under
    // the first, which ignores the scroll.
    EXPECT_FALSE(hud->overlaps(world.get()));
    EXPECT_TRUE(hud->overlaps(world.get(), true));
    // The point is moved into the view by the scroll alone.
    EXPECT_TRUE(hud->overlapsPoint(*QdrPoint::get(55, 5), true));
}

TEST_F(QdrObjectTest, JustTouchedOnlyInTheFirstStep) {
    qdr::Ref<QdrObject> a = qdr::make<QdrObject>();
    a->touching = QdrObject::FLOOR;
    EXPECT_TRUE(a->isTouching(QdrObject::FLOOR));
    EXPECT_TRUE(a->justTouched(QdrObject::FLOOR));
    // The update moves the flags into wasTouching and clears touching, so setting the floor again
    // counts as a continued contact and not as a new one.
    a->update(0.01);
    a->touching = QdrObject::FLOOR;
    EXPECT_FALSE(a->justTouched(QdrObject::FLOOR));
    EXPECT_FALSE(a->isTouching(QdrObject::WALL));
}

TEST_F(QdrObjectTest, HurtKillsAtZero) {
    qdr::Ref<QdrObject> a = qdr::make<QdrObject>();
    // A new object starts with a health of 1, so this single point brings it to 0 and kills it,
    // which also ends its existence.
    a->hurt(1);
    EXPECT_DOUBLE_EQ(a->health, 0);
    EXPECT_FALSE(a->get_alive());
    EXPECT_FALSE(a->get_exists());
}

TEST_F(QdrObjectTest, ScreenCenterByAxis) {
    QdrEngineState::width() = 101;
    QdrEngineState::height() = 200;
    qdr::Ref<QdrObject> a = qdr::make<QdrObject>(3, 4, 10, 20);
    // Centring on one axis leaves the other alone: y becomes (200 - 20) / 2 = 90 and x stays 3.
    a->screenCenter(QdrAxes::Y);
    EXPECT_DOUBLE_EQ(a->get_x(), 3);
    EXPECT_DOUBLE_EQ(a->get_y(), 90);
    a->screenCenter();
    // (101 - 10) / 2 = 45.5; the result is not rounded to whole pixels.
    EXPECT_DOUBLE_EQ(a->get_x(), 45.5);
}

TEST_F(QdrObjectTest, ResetClearsMotionAndRevives) {
    qdr::Ref<QdrObject> a = qdr::make<QdrObject>(0, 0, 1, 1);
    a->velocity->set(5, 5);
    a->touching = QdrObject::ANY;
    a->kill();
    a->reset(7, 8);
    EXPECT_TRUE(a->get_exists());
    // last jumps along with the position. If it kept the old place, the move would look like
    // travel in that step and could confuse collision handling.
    EXPECT_DOUBLE_EQ(a->last->get_x(), 7);
    EXPECT_DOUBLE_EQ(a->velocity->get_x(), 0);
    EXPECT_EQ(a->touching, QdrObject::NONE);
}

TEST_F(QdrObjectTest, SolidFollowsAllowCollisions) {
    qdr::Ref<QdrObject> a = qdr::make<QdrObject>();
    EXPECT_TRUE(a->get_solid());
    // There is no separate solid state: it is true as long as collisions are allowed from at least
    // one side, so UP alone is enough to bring it back.
    a->set_solid(false);
    EXPECT_EQ(a->get_allowCollisions(), QdrObject::NONE);
    a->set_allowCollisions(QdrObject::UP);
    EXPECT_TRUE(a->get_solid());
}

TEST_F(QdrObjectTest, PathBindingMovesWithTheProperty) {
    qdr::Ref<QdrObject> a = qdr::make<QdrObject>();
    qdr::Ref<QdrPath> first = qdr::make<QdrPath>();
    qdr::Ref<QdrPath> second = qdr::make<QdrPath>();
    a->set_path(first);
    EXPECT_EQ(first->object, a.get());
    // Setting the same path again must not end with the link cleared, which would happen if the
    // old path were released after the new one was bound.
    a->set_path(first);
    EXPECT_EQ(first->object, a.get());
    a->set_path(second);
    EXPECT_EQ(first->object, nullptr);
    EXPECT_EQ(second->object, a.get());
    a->set_path(nullptr);
    EXPECT_EQ(second->object, nullptr);
}

TEST_F(QdrObjectTest, DestroyDetachesThePathAndLeavesASafeObject) {
    qdr::Ref<QdrObject> a = qdr::make<QdrObject>(0, 0, 10, 10);
    qdr::Ref<QdrObject> b = qdr::make<QdrObject>(5, 0, 10, 10);
    qdr::Ref<QdrPath> path = qdr::make<QdrPath>();
    path->add(100, 100);
    path->start();
    a->set_path(path);
    a->destroy();
    // A second destroy has to be harmless, and so do the calls below: the object's points are null
    // by now, so update, reset and separate must cope without them.
    a->destroy();
    EXPECT_EQ(path->object, nullptr);
    EXPECT_EQ(a->velocity, nullptr);
    a->update(0.1);
    a->reset(1, 1);
    EXPECT_FALSE(QdrObject::separate(*a, *b));
    EXPECT_TRUE(a->overlaps(b.get(), true)); // the position stays readable
    EXPECT_NE(a->toString().find("velocity: null"), std::string::npos);
    // The path was started and has lost its object, so its update must also run with a null owner.
    path->update(0.1);
}

TEST_F(QdrObjectTest, FreedObjectClearsThePathBackLink) {
    qdr::Ref<QdrPath> path = qdr::make<QdrPath>();
    {
        qdr::Ref<QdrObject> a = qdr::make<QdrObject>();
        a->set_path(path);
    }
    EXPECT_EQ(path->object, nullptr);
}

// Overrides a virtual setup method and a setter to show that construction calls them. In C++ a
// base constructor cannot reach overrides, so this holds only if setup runs after the object is
// fully built; the counters then have their starting zeros.
class CountingObject : public QdrObject {
public:
    int initCalls = 0;
    int xWrites = 0;
    void initVars() override {
        ++initCalls;
        QdrObject::initVars();
    }
    double set_x(double value) override {
        ++xWrites;
        return QdrObject::set_x(value);
    }
};

TEST_F(QdrObjectTest, ConstructionReachesTheOverrides) {
    qdr::Ref<CountingObject> a = qdr::make<CountingObject>(4, 5, 6, 7);
    EXPECT_EQ(a->initCalls, 1);
    // A single write means the start position goes through the setter once, with no earlier write
    // of a default.
    EXPECT_EQ(a->xWrites, 1);
    EXPECT_EQ(a->quadrilloType, QdrBasic::TYPE_OBJECT);
    EXPECT_DOUBLE_EQ(a->last->get_x(), 4);
    EXPECT_DOUBLE_EQ(a->maxVelocity->get_x(), 10000);
}

TEST_F(QdrObjectTest, BoundingBoxAndWorldBounds) {
    qdr::Ref<QdrCamera> camera = qdr::make<QdrCamera>(0, 0, 100, 100);
    camera->pixelPerfectRender = true;
    qdr::Ref<QdrObject> a = qdr::make<QdrObject>(1.5, 2.5, 3.5, 4.5);
    qdr::Ref<QdrRect> box = a->getBoundingBox(camera.get());
    // Pixel-perfect rendering comes from the camera here: 1.5 is floored to 1 and the width of 3.5
    // to 3. The object's own setting then overrides the camera, and the width stays 3.5.
    EXPECT_DOUBLE_EQ(box->x, 1);
    EXPECT_DOUBLE_EQ(box->width, 3);
    a->set_pixelPerfectRender(false);
    EXPECT_DOUBLE_EQ(a->getBoundingBox(camera.get())->width, 3.5);
    // The bounds run from -10 to 10 on both axes. At x = 10 the object's left edge just meets the
    // right bound, which already counts as outside.
    QdrEngineState::worldBounds()->set(-10, -10, 20, 20);
    EXPECT_TRUE(a->inWorldBounds());
    a->set_x(10);
    EXPECT_FALSE(a->inWorldBounds());
}

TEST_F(QdrObjectTest, TextForm) {
    qdr::Ref<QdrObject> a = qdr::make<QdrObject>(1, 2.25, 3, 4);
    a->velocity->set(5, -6);
    // Whole numbers print without a decimal part, and the velocity appears in its own point form.
    EXPECT_EQ(a->toString(), "(x: 1 | y: 2.25 | w: 3 | h: 4 | visible: true | velocity: (x: 5 | y: -6))");
}

TEST_F(QdrObjectTest, AccelerateFromAngle) {
    qdr::Ref<QdrObject> a = qdr::make<QdrObject>();
    a->velocity->set(3, 3);
    // The angle is in radians. At 0 all acceleration and maximum speed go to x, and the current
    // velocity is cleared by default. The y maximum becomes 0, which the motion step treats as no
    // limit.
    QdrVelocity::accelerateFromAngle(*a, 0, 50, 200);
    EXPECT_DOUBLE_EQ(a->velocity->get_x(), 0);
    EXPECT_DOUBLE_EQ(a->acceleration->get_x(), 50);
    EXPECT_DOUBLE_EQ(a->maxVelocity->get_x(), 200);
    EXPECT_DOUBLE_EQ(a->maxVelocity->get_y(), 0);
    a->velocity->set(3, 3);
    // A quarter turn points along y, and the last argument, false, keeps the velocity of 3. The
    // sine and cosine of a rounded angle need not be exact, so the results are compared with a
    // small tolerance.
    QdrVelocity::accelerateFromAngle(*a, std::acos(-1.0) / 2, 10, 100, false);
    EXPECT_DOUBLE_EQ(a->velocity->get_x(), 3);
    EXPECT_NEAR(a->acceleration->get_y(), 10, 1e-12);
    EXPECT_NEAR(a->maxVelocity->get_y(), 100, 1e-12);
}

} // namespace
