/*
 * Checks how a sprite and its rigid body keep in step, and when the body is in the shared space.
 * While stepping, the body leads: the space moves it, then the sprite's update() copies position
 * and angle back. The body's position is the centre of the frame and the sprite's is the top left
 * corner, so the copy subtracts half the frame size. Kill, revive, the physics switch, a new body
 * and destroy() all work by moving the body in or out of the space.
 */
#include "engine/addons/phys/QdrPhysSprite.h"
#include "engine/QdrG.h"
#include "engine/addons/phys/QdrPhysSpace.h"
#include "engine/math/QdrPoint.h"
#include "platform/display/BitmapData.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kDt = 1.0 / 60;

class PhysSpriteTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        QdrPhysSpace::onStateSwitch();
        start();
        // Comes after start() because a state switch drops the space, and one made earlier might
        // not last into the test.
        QdrPhysSpace::init();
    }
    void TearDown() override {
        QdrPhysSpace::onStateSwitch();
        GameFixture::TearDown();
    }
    // A sprite on a 40 x 20 picture.
    static qdr::Ref<QdrPhysSprite> sprite(bool createBody = true, bool physics = true, double x = 100,
                                          double y = 50) {
        // Width and height differ so that swapping them would show in the box and in the centre
        // offsets.
        qdr::Ref<platform::BitmapData> pic = qdr::make<platform::BitmapData>(40, 20, true, 0xFFFF0000);
        return qdr::make<QdrPhysSprite>(x, y, QdrGraphicAsset(pic), createBody, physics);
    }
    // One engine step as the loop runs it: the space first, then the sprite.
    static void step(QdrPhysSprite& s) {
        // In the reverse order the sprite would copy the body's place from before the step and
        // trail it by one.
        QdrPhysSpace::space->step(kDt);
        s.update(kDt);
    }
    // Needs a box as the first shape: with a circle the cast gives null. Vertices 0 to 1 run along
    // the width and 1 to 2 down the height, and the differences are signed, so the vertex order
    // matters too.
    static double boxWidth(const physkit::Body& b) {
        auto* poly = dynamic_cast<physkit::Polygon*>(b.get_shapes().at(0).get());
        return poly->get_localVerts()[1].x - poly->get_localVerts()[0].x;
    }
    static double boxHeight(const physkit::Body& b) {
        auto* poly = dynamic_cast<physkit::Polygon*>(b.get_shapes().at(0).get());
        return poly->get_localVerts()[2].y - poly->get_localVerts()[1].y;
    }
};

TEST_F(PhysSpriteTest, TheDefaultBodyIsAFrameSizedDynamicBoxInTheSpace) {
    qdr::Ref<QdrPhysSprite> s = sprite();
    ASSERT_NE(s->body, nullptr);
    EXPECT_TRUE(s->get_physicsEnabled());
    EXPECT_EQ(s->body->get_space(), QdrPhysSpace::space);
    EXPECT_TRUE(s->body->isDynamic());
    EXPECT_EQ(boxWidth(*s->body), 40);
    EXPECT_EQ(boxHeight(*s->body), 20);
    // 40 x 20 is 800 square pixels; at density 1 that gives 0.8, so mass is area times density
    // over 1000.
    EXPECT_NEAR(s->body->get_mass(), 0.8, 1e-9); // the sprite's default material: density 1
    const physkit::Material& m = *s->body->get_shapes().at(0)->get_material();
    EXPECT_EQ(m.elasticity, 1);
    EXPECT_EQ(m.staticFriction, 0.4);
    EXPECT_EQ(m.rollingFriction, 0.001);

    // A picture-less sprite gets a 0 x 0 box, which the kit accepts.
    qdr::Ref<QdrPhysSprite> bare = qdr::make<QdrPhysSprite>();
    ASSERT_NE(bare->body, nullptr);
    EXPECT_EQ(bare->body->get_space(), QdrPhysSpace::space);
    EXPECT_FALSE(bare->body->get_shapes().at(0)->get_isSolid());
    QdrPhysSpace::space->step(kDt);
}

TEST_F(PhysSpriteTest, TheSpriteFollowsItsBodyWithTheFramesCentreOnIt) {
    QdrPhysSpace::space->set_gravity(physkit::Vec2::weak(0, 500));
    qdr::Ref<QdrPhysSprite> s = sprite(true, true, 100, 50);
    // The body is moved behind the sprite's back, so only update() can bring the sprite along.
    s->body->set_position(physkit::Vec2::weak(300, 200));
    s->body->set_angularVel(1);
    step(*s);
    // Half of 40 and half of 20: a body at x = 300 puts the sprite at 280.
    EXPECT_NEAR(s->get_x(), s->body->get_position()->get_x() - 20, 1e-9);
    EXPECT_NEAR(s->get_y(), s->body->get_position()->get_y() - 10, 1e-9);
    EXPECT_GT(s->body->get_position()->get_y(), 200);
    // The body turns in radians and the sprite in degrees; one step at angular velocity 1 is about
    // 0.95 degrees.
    EXPECT_NEAR(s->get_angle(), s->body->get_rotation() * 180 / M_PI, 1e-9);
    EXPECT_GT(s->get_angle(), 0);

    // A body that may not rotate leaves the angle alone.
    s->set_angle(33);
    // 33 is not the body's own angle, so copying the rotation anyway would overwrite it.
    s->body->set_allowRotation(false);
    step(*s);
    EXPECT_EQ(s->get_angle(), 33);

    // With moves off the sprite stays, while the body goes on falling.
    s->set_moves(false);
    double x = s->get_x();
    double y = s->get_y();
    double bodyY = s->body->get_position()->get_y();
    step(*s);
    EXPECT_EQ(s->get_x(), x);
    EXPECT_EQ(s->get_y(), y);
    EXPECT_GT(s->body->get_position()->get_y(), bodyY);
}

TEST_F(PhysSpriteTest, DragDampsOnlyWhenAFactorIsBelowOne) {
    qdr::Ref<QdrPhysSprite> s = sprite();
    // The first factor is for linear velocity, the second for spin. Each multiplies once per step,
    // so the spin goes 4, 2, 1 here while the velocity stays at 100.
    s->setDrag(1, 0.5);
    s->body->set_velocity(physkit::Vec2::weak(100, 0));
    s->body->set_angularVel(4);
    step(*s);
    EXPECT_NEAR(s->body->get_angularVel(), 2, 1e-4);
    EXPECT_NEAR(s->body->get_velocity()->get_x(), 100, 1e-3);
    step(*s);
    EXPECT_NEAR(s->body->get_angularVel(), 1, 1e-4);
    s->setDrag(1, 1);
    step(*s);
    EXPECT_NEAR(s->body->get_angularVel(), 1, 1e-4);
    // The velocity is still 100 from the steps before, so one step at 0.5 leaves 50.
    s->setDrag(0.5, 1);
    step(*s);
    EXPECT_NEAR(s->body->get_velocity()->get_x(), 50, 1e-3);
}

TEST_F(PhysSpriteTest, KillReviveAndPhysicsSwitchMoveTheBodyInAndOut) {
    // Physics off at construction still builds a full-sized body; it is only kept out of the
    // space.
    qdr::Ref<QdrPhysSprite> s = sprite(true, false);
    ASSERT_NE(s->body, nullptr);
    EXPECT_FALSE(s->get_physicsEnabled());
    EXPECT_EQ(s->body->get_space(), nullptr);
    EXPECT_EQ(boxWidth(*s->body), 40);
    s->kill();
    EXPECT_EQ(s->body->get_space(), nullptr);
    s->revive(); // whatever physicsEnabled says
    EXPECT_EQ(s->body->get_space(), QdrPhysSpace::space);
    // Takes effect at once, without waiting for a step.
    s->set_physicsEnabled(false);
    EXPECT_EQ(s->body->get_space(), nullptr);
    EXPECT_TRUE(s->set_physicsEnabled(true));
    EXPECT_EQ(s->body->get_space(), QdrPhysSpace::space);
    s->kill();
    EXPECT_EQ(s->body->get_space(), nullptr);
    EXPECT_FALSE(s->get_alive());
}

TEST_F(PhysSpriteTest, ANewBodyReplacesTheOldOneInTheSpace) {
    qdr::Ref<QdrPhysSprite> s = sprite();
    // Held here so the old body can still be asked for its space after the sprite lets go of it.
    qdr::Ref<physkit::Body> first = s->body;
    s->createRectangularBody(0, -5, physkit::BodyType::STATIC); // non-positive sizes take the frame's
    EXPECT_EQ(first->get_space(), nullptr);
    EXPECT_EQ(QdrPhysSpace::space->get_bodies().get_length(), 1);
    EXPECT_TRUE(s->body->isStatic());
    EXPECT_EQ(boxWidth(*s->body), 40);
    EXPECT_EQ(boxHeight(*s->body), 20);
    // A new body is put at the sprite's own x and y, without the half-frame offset. The next
    // update() would then move the sprite to 100 - 20 = 80.
    EXPECT_EQ(s->body->get_position()->get_x(), 100);

    qdr::Ref<physkit::Body> second = s->body;
    s->createCircularBody(8);
    EXPECT_EQ(second->get_space(), nullptr);
    EXPECT_NE(dynamic_cast<physkit::Circle*>(s->body->get_shapes().at(0).get()), nullptr);

    qdr::Ref<physkit::Body> premade = qdr::make<physkit::Body>(physkit::BodyType::KINEMATIC);
    qdr::Ref<physkit::Body> third = s->body;
    s->addPremadeBody(premade);
    EXPECT_EQ(third->get_space(), nullptr);
    EXPECT_EQ(s->body, premade);
    EXPECT_EQ(premade->get_space(), QdrPhysSpace::space);
    EXPECT_EQ(premade->get_position()->get_x(), s->get_x());

    // The premade body is still referenced by the test, so an empty space means destroy() took it
    // out rather than that it was freed.
    s->destroy();
    EXPECT_EQ(s->body, nullptr);
    EXPECT_EQ(QdrPhysSpace::space->get_bodies().get_length(), 0);
}

TEST_F(PhysSpriteTest, WithoutABodyOnlyTheSpriteMoves) {
    qdr::Ref<QdrPhysSprite> s = sprite(false, true);
    EXPECT_EQ(s->body, nullptr);
    s->setPosition(10, 20); // no body to dereference
    EXPECT_EQ(s->get_x(), 10);
    EXPECT_EQ(s->get_y(), 20);
    s->reset(30, 40);
    EXPECT_EQ(s->get_x(), 30);
    // From here on each call would normally reach for the body; with none they must do nothing to
    // it and leave the sprite at x = 30.
    s->updatePosition();
    s->setBodyMaterial();
    s->update(kDt);
    s->kill();
    s->revive();
    s->destroyPhysObjects();
    EXPECT_EQ(s->get_x(), 30);

    // With a body, setPosition teleports it and the sprite follows.
    qdr::Ref<QdrPhysSprite> b = sprite();
    // With a body the coordinates mean the centre, so the sprite lands at 500 - 20 = 480 and 300 -
    // 10 = 290 without a step. Without one, as above, they are the sprite's corner.
    b->setPosition(500, 300);
    EXPECT_EQ(b->body->get_position()->get_x(), 500);
    EXPECT_EQ(b->get_x(), 480);
    EXPECT_EQ(b->get_y(), 290);
}

TEST_F(PhysSpriteTest, AfterAStateSwitchDestroyingOnlyDropsTheBody) {
    qdr::Ref<QdrPhysSprite> s = sprite();
    qdr::Ref<physkit::Body> body = s->body;
    // The space goes first, so destroy() meets a body that is already out and a null space.
    QdrPhysSpace::onStateSwitch();
    EXPECT_EQ(body->get_space(), nullptr);
    s->destroy();
    EXPECT_EQ(s->body, nullptr);
}

} // namespace
