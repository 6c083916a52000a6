/*
 * Checks how two boxes that ran into each other during a step are pushed apart, flagged as
 * touching and given new velocities. The plain tests build boxes with a start and an end position,
 * call the separation functions directly and compare the outcome with values worked out by hand.
 * The falling box cases drive the same separation through real updates and quad tree queries over
 * many steps, where contact has to hold from one step to the next. The last test uses a fake map
 * that records which calls are handed to it and in what order.
 */
#include "engine/IQdrTilemapCollision.h"
#include "engine/QdrObject.h"
#include "engine/group/QdrTypedGroup.h"
#include "engine/math/QdrRect.h"
#include "engine/system/QdrQuadTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// An object that moved from (fromX, fromY) to (toX, toY) during the step.
qdr::Ref<QdrObject> movedBox(double fromX, double fromY, double toX, double toY, double w, double h) {
    // The box is built at its end position and last is overwritten afterwards, so x minus last is
    // the movement that separation sees.
    qdr::Ref<QdrObject> o = qdr::make<QdrObject>(toX, toY, w, h);
    o->last->set(fromX, fromY);
    return o;
}

// Each pair overlaps by 15 px on both axes, so only the lack of relative movement can explain the
// refusal. The second pair does move, but both boxes by 3 px.
TEST(QdrSeparationTest, ObjectsThatDidNotMoveApartAreNeverSeparated) {
    qdr::Ref<QdrObject> a = movedBox(0, 0, 0, 0, 20, 20);
    qdr::Ref<QdrObject> b = movedBox(5, 5, 5, 5, 20, 20);
    EXPECT_FALSE(QdrObject::separate(*a, *b));
    qdr::Ref<QdrObject> c = movedBox(0, 0, 3, 0, 20, 20);
    qdr::Ref<QdrObject> d = movedBox(5, 5, 8, 5, 20, 20); // the same delta
    EXPECT_FALSE(QdrObject::separateX(*c, *d));
    EXPECT_EQ(c->touching, QdrObject::NONE);
}

// The mover's right edge ends at 30 after a 10 px step. A wall at 16 gives an overlap of 14, which
// is still resolved and puts the mover at 10 - 14 = -4; a wall at 15 gives 15, which is too deep
// and changes nothing. The limit is therefore the step plus a margin of at least 4 and less than
// 5.
TEST(QdrSeparationTest, OverlapBeyondTheStepAndBiasIsLeftAlone) {
    struct Case {
        double wallX;
        bool pushed;
    };
    for (Case c : {Case{16, true}, Case{15, false}}) {
        SCOPED_TRACE(c.wallX);
        qdr::Ref<QdrObject> mover = movedBox(0, 0, 10, 0, 20, 20);
        qdr::Ref<QdrObject> wall = movedBox(c.wallX, 0, c.wallX, 0, 50, 50);
        wall->set_immovable(true);
        EXPECT_EQ(QdrObject::separateX(*mover, *wall), c.pushed);
        if (c.pushed) {
            EXPECT_DOUBLE_EQ(mover->get_x(), -4);
            EXPECT_EQ(mover->touching, QdrObject::RIGHT);
            EXPECT_EQ(wall->touching, QdrObject::LEFT);
        } else {
            EXPECT_DOUBLE_EQ(mover->get_x(), 10);
        }
    }
}

// The overlap is 30 - 25 = 5 px, well within the 10 px step, so the cleared LEFT bit of the wall
// is what lets the mover in. Neither box gets a touch flag.
TEST(QdrSeparationTest, ASideThatDoesNotCollideLetsObjectsThrough) {
    qdr::Ref<QdrObject> mover = movedBox(0, 0, 10, 0, 20, 20);
    qdr::Ref<QdrObject> wall = movedBox(25, 0, 25, 0, 50, 50);
    wall->set_immovable(true);
    wall->set_allowCollisions(QdrObject::ANY & ~QdrObject::LEFT);
    EXPECT_FALSE(QdrObject::separate(*mover, *wall));
    EXPECT_EQ(mover->touching, QdrObject::NONE);
    EXPECT_EQ(wall->touching, QdrObject::NONE);
}

// With elasticity 0 both boxes end at the mean velocity, (100 - 100) / 2 = 0. With elasticity 1
// they swap, so 100 and 0 become 0 and 100.
TEST(QdrSeparationTest, EqualMassesExchangeVelocities) {
    struct Case {
        double elasticity;
        double v1, v2;
        double out1, out2;
    };
    for (Case c : {Case{0, 100, -100, 0, 0}, Case{1, 100, 0, 0, 100}}) {
        SCOPED_TRACE(c.elasticity);
        qdr::Ref<QdrObject> a = movedBox(0, 0, 10, 0, 20, 10);
        qdr::Ref<QdrObject> b = movedBox(24, 0, c.v2 == 0 ? 24 : 20, 0, 20, 10);
        a->elasticity = b->elasticity = c.elasticity;
        a->velocity->set_x(c.v1);
        b->velocity->set_x(c.v2);
        // Taken before the call, which moves both boxes. The overlap is 10 px when b also moved
        // and 6 px when it stood still, and each box gives way by half, 5 or 3 px.
        double overlap = a->get_x() + 20 - b->get_x();
        double ax = a->get_x();
        double bx = b->get_x();
        ASSERT_TRUE(QdrObject::separateX(*a, *b));
        EXPECT_DOUBLE_EQ(a->velocity->get_x(), c.out1);
        EXPECT_DOUBLE_EQ(b->velocity->get_x(), c.out2);
        EXPECT_DOUBLE_EQ(a->get_x(), ax - overlap / 2);
        EXPECT_DOUBLE_EQ(b->get_x(), bx + overlap / 2);
    }
}

// The 10 px overlap is split in halves whatever the masses are, so a goes from 10 to 5. Dividing
// by a mass of zero in the velocity exchange could yield NaN, which would then spread into later
// positions.
TEST(QdrSeparationTest, MassOfZeroStillPushesApartWithoutNaN) {
    qdr::Ref<QdrObject> a = movedBox(0, 0, 10, 0, 20, 10);
    qdr::Ref<QdrObject> b = movedBox(20, 0, 20, 0, 20, 10);
    a->mass = 0;
    a->velocity->set_x(100);
    ASSERT_TRUE(QdrObject::separateX(*a, *b));
    EXPECT_DOUBLE_EQ(a->get_x(), 5);
    EXPECT_FALSE(std::isnan(a->velocity->get_x()));
    EXPECT_FALSE(std::isnan(b->velocity->get_x()));
}

// Landing lifts the rider by the 2 px overlap, from 42 to 40, and also adds the platform's own x
// movement of 3 px, from 20 to 23. Without that the platform would slide away under it.
TEST(QdrSeparationTest, AMovingPlatformCarriesItsRider) {
    qdr::Ref<QdrObject> platform = movedBox(0, 50, 3, 50, 100, 10);
    platform->set_immovable(true);
    qdr::Ref<QdrObject> rider = movedBox(20, 38, 20, 42, 10, 10); // came down 4 px, 2 px into the platform
    ASSERT_TRUE(QdrObject::separateY(*rider, *platform));
    EXPECT_DOUBLE_EQ(rider->get_y(), 40);
    EXPECT_DOUBLE_EQ(rider->get_x(), 23);
    EXPECT_TRUE(rider->isTouching(QdrObject::FLOOR));
    // The same with the platform as the first object.
    qdr::Ref<QdrObject> rider2 = movedBox(20, 38, 20, 42, 10, 10);
    ASSERT_TRUE(QdrObject::separateY(*platform, *rider2));
    EXPECT_DOUBLE_EQ(rider2->get_x(), 23);
}

// Nothing moves along x, so that axis reports false. Along y the bottom of a reaches 15 against a
// top of 12, and this one success must be enough for the combined result.
TEST(QdrSeparationTest, SeparateIsTrueWhenOnlyYSeparates) {
    qdr::Ref<QdrObject> a = movedBox(0, 0, 0, 5, 10, 10);
    qdr::Ref<QdrObject> b = movedBox(0, 12, 0, 12, 10, 10);
    EXPECT_TRUE(QdrObject::separate(*a, *b));
}

// Neither box may be pushed, so separate reports false, while updateTouchingFlags still records
// the 5 px contact and leaves the positions alone.
TEST(QdrSeparationTest, TouchFlagsOfTwoImmovableObjects) {
    qdr::Ref<QdrObject> a = movedBox(0, 0, 10, 0, 20, 20);
    qdr::Ref<QdrObject> b = movedBox(25, 0, 25, 0, 20, 20);
    a->set_immovable(true);
    b->set_immovable(true);
    EXPECT_FALSE(QdrObject::separate(*a, *b));
    EXPECT_TRUE(QdrObject::updateTouchingFlags(*a, *b));
    EXPECT_EQ(a->touching, QdrObject::RIGHT);
    EXPECT_EQ(b->touching, QdrObject::LEFT);
    EXPECT_DOUBLE_EQ(a->get_x(), 10);
}

// The collide path: update each object, then one overlap query through the quad tree with separation as
// the gate, at a fixed step.
class FallingBoxTest : public ::testing::Test {
protected:
    static constexpr double kStep = 1.0 / 60;

    void SetUp() override {
        floor = qdr::make<QdrObject>(0, 100, 200, 20);
        floor->set_immovable(true);
        box = qdr::make<QdrObject>(50, 0, 10, 10);
        box->acceleration->set_y(400);
        bounds = QdrRect::get(-10, -10, 660, 500);
    }

    // Both updates come before the query because separation compares each position with the one
    // before the step. The result tells whether some pair was separated.
    bool step(QdrBasic* first, QdrBasic* second) {
        box->update(kStep);
        floor->update(kStep);
        return QdrQuadTree::overlap(*bounds, 6, first, second, nullptr, &QdrObject::separate);
    }

    qdr::Ref<QdrObject> floor;
    qdr::Ref<QdrObject> box;
    qdr::Ref<QdrRect> bounds;
};

// Falling 90 px at 400 px/s² takes about 0.67 s, or some 40 steps, so the rest of the 120 steps
// test the box at rest.
TEST_F(FallingBoxTest, SettlesOnTheFloorAndReportsTouchingFloor) {
    int landedAt = -1;
    int justTouchedSteps = 0;
    for (int i = 0; i < 120; ++i) {
        bool collided = step(box.get(), floor.get());
        if (collided && landedAt < 0) {
            landedAt = i;
        }
        // A count of one in the end means that contact did not flicker while gravity kept pressing
        // the resting box into the floor.
        if (box->justTouched(QdrObject::FLOOR)) {
            ++justTouchedSteps;
        }
        // Checked after each step, since separation has to undo the overlap within the step that
        // caused it.
        EXPECT_LE(box->get_y() + box->get_height(), 100 + 1e-9) << "step " << i;
    }
    ASSERT_GT(landedAt, 0);
    EXPECT_NEAR(box->get_y(), 90, 1e-9);
    EXPECT_DOUBLE_EQ(box->velocity->get_y(), 0);
    EXPECT_TRUE(box->isTouching(QdrObject::FLOOR));
    EXPECT_TRUE(floor->isTouching(QdrObject::CEILING));
    EXPECT_EQ(justTouchedSteps, 1);
    EXPECT_DOUBLE_EQ(floor->get_y(), 100);
    EXPECT_DOUBLE_EQ(box->get_x(), 50);
}

// The group is passed on both sides of the query, so the pair must be found within a single group.
// The counter shows that the notify callback runs too.
TEST_F(FallingBoxTest, SettlesWhenBothShareOneGroup) {
    qdr::Ref<QdrTypedGroup<QdrBasic>> state = qdr::make<QdrTypedGroup<QdrBasic>>();
    state->add(floor);
    state->add(box);
    int notified = 0;
    for (int i = 0; i < 120; ++i) {
        state->update(kStep);
        QdrQuadTree::overlap(
            *bounds, 6, state.get(), state.get(), [&](QdrObject&, QdrObject&) { ++notified; },
            &QdrObject::separate);
    }
    EXPECT_GT(notified, 0);
    EXPECT_NEAR(box->get_y(), 90, 1e-9);
    EXPECT_TRUE(box->isTouching(QdrObject::FLOOR));
}

} // namespace

namespace {

// A tile map stand-in: one solid tile object that it hands to the routine.
class FakeTilemap : public QdrObject, public IQdrTilemapCollision {
public:
    void construct() {
        QdrObject::construct(0, 0, 100, 100);
        // This type marks the object as a map, which makes separation call overlapsWithCallback
        // instead of treating the 100 by 100 box as one solid.
        quadrilloType = TYPE_TILEMAP;
        tile = qdr::make<QdrObject>(20, 0, 10, 10);
        tile->set_immovable(true);
    }
    // With flip set the moving object comes first in the callback, otherwise the tile does; the
    // recorded values show which order the caller asked for.
    bool overlapsWithCallback(QdrObject& object, const TileCallback& callback, bool flip) override {
        flips.push_back(flip);
        return flip ? callback(object, *tile) : callback(*tile, object);
    }
    bool overlapsTilemap(QdrBasic*, bool, QdrCamera*) override {
        ++overlapQueries;
        return true;
    }
    bool overlapsTilemapAt(double x_, double y_, QdrBasic*, bool, QdrCamera*) override {
        atX = x_;
        atY = y_;
        return false;
    }
    qdr::Ref<QdrObject> tile;
    std::vector<bool> flips;
    int overlapQueries = 0;
    double atX = 0;
    double atY = 0;
};

// The mover's right edge is at 22 and the tile starts at 20, so it is pushed back by 2 px to 10,
// which proves that the tile and not the map's own box was used.
TEST(QdrSeparationTest, TileMapsTakeTheWorkOverInTheCallersOrder) {
    qdr::Ref<FakeTilemap> map = qdr::make<FakeTilemap>();
    qdr::Ref<QdrObject> mover = movedBox(0, 0, 12, 0, 10, 10);
    EXPECT_TRUE(QdrObject::separateX(*mover, *map));
    EXPECT_DOUBLE_EQ(mover->get_x(), 10);
    mover->set_x(12);
    EXPECT_TRUE(QdrObject::separateX(*map, *mover));
    EXPECT_EQ(map->flips, (std::vector<bool>{true, false}));
    EXPECT_TRUE(mover->overlaps(map.get()));
    EXPECT_EQ(map->overlapQueries, 1);
    mover->setPosition(5, 5);
    // Asking about the mover at (15, 25) while it stands at (5, 5) shifts the map the opposite way
    // instead: 0 - (15 - 5) = -10 and 0 - (25 - 5) = -20.
    EXPECT_FALSE(mover->overlapsAt(15, 25, map.get()));
    EXPECT_DOUBLE_EQ(map->atX, -10);
    EXPECT_DOUBLE_EQ(map->atY, -20);
}

} // namespace
