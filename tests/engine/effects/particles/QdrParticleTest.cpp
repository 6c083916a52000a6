/*
 * Tests how a particle ages, dies and moves its properties along ranges. An update with a lifespan
 * set adds the step to the age and works out the step's share of the lifespan; active ranges whose
 * ends differ then change their property, while the step that reaches the lifespan kills the
 * particle instead. Many tests take a launched particle with its ranges off, turn on the ones they
 * need and step it by hand. Reset brings a particle back for reuse, and destroy hands its points
 * back to their pool.
 */
#include "engine/effects/particles/QdrParticle.h"
#include "engine/QdrG.h"
#include "engine/math/QdrPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

class QdrParticleTest : public ::testing::Test {
protected:
    void SetUp() override { QdrG::staticInit(); }
    void TearDown() override { QdrG::shutdown(); }

    // A launched particle with every range switched off and no motion of its own.
    static qdr::Ref<QdrParticle> launched(double lifespan) {
        qdr::Ref<QdrParticle> p = qdr::make<QdrParticle>();
        p->reset(0, 0);
        p->lifespan = lifespan;
        // Ranges are active by default and would otherwise move properties next to the one under
        // test.
        for (bool* active :
             {&p->velocityRange->active, &p->angularVelocityRange->active, &p->scaleRange->active,
              &p->alphaRange->active, &p->colorRange->active, &p->dragRange->active,
              &p->accelerationRange->active, &p->elasticityRange->active}) {
            *active = false;
        }
        return p;
    }
};

TEST_F(QdrParticleTest, NewParticleDoesNotExistAndHoldsTheDefaultRanges) {
    qdr::Ref<QdrParticle> p = qdr::make<QdrParticle>();
    EXPECT_FALSE(p->get_exists());
    EXPECT_EQ(p->lifespan, 0);
    EXPECT_EQ(p->scaleRange->start->get_x(), 1);
    EXPECT_EQ(p->scaleRange->end->get_y(), 1);
    EXPECT_EQ(*p->alphaRange->start, 1);
    EXPECT_EQ(p->colorRange->end->get_value(), static_cast<std::int32_t>(0xFFFFFFFFu));
    EXPECT_TRUE(p->velocityRange->active && p->elasticityRange->active);
    // Each point range owns two distinct points.
    EXPECT_NE(p->dragRange->start, p->dragRange->end);
}

TEST_F(QdrParticleTest, DiesOnTheFirstStepThatReachesItsLifespanAndThatStepMovesNoRange) {
    qdr::Ref<QdrParticle> p = launched(3);
    p->alphaRange->active = true;
    p->alphaRange->start = 1.0;
    p->alphaRange->end = 0.0;
    // 60 px/s is 1 px a step, so x must end up equal to the number of steps.
    p->velocity->set(60, 0);
    int steps = 0;
    double alphaBefore = 1;
    // The bound ends the loop should the particle never die. alphaBefore is left with the value
    // from before the last, fatal step.
    while (p->get_exists() && steps < 1000) {
        alphaBefore = p->get_alpha();
        p->update(1.0 / 60);
        ++steps;
    }
    // 180 steps of 1/60 sum to a little under 3 in floating point, so the kill comes on the 181st.
    EXPECT_EQ(steps, 181);
    EXPECT_FALSE(p->get_alive());
    EXPECT_GE(p->age, 3);
    EXPECT_LT(p->age, 3 + 1.0 / 60 + 1e-9);
    EXPECT_EQ(p->get_alpha(), alphaBefore);           // no range on the dying step
    EXPECT_NEAR(p->get_x(), 60.0 * steps / 60, 1e-6); // but the motion step still ran
}

TEST_F(QdrParticleTest, LinearRangesAddTheirSpanInElapsedWeightedSteps) {
    qdr::Ref<QdrParticle> p = launched(1);
    p->velocityRange->active = true;
    p->velocityRange->start->set(0, 0);
    p->velocityRange->end->set(100, -50);
    p->angularVelocityRange->active = true;
    p->angularVelocityRange->start = 10.0;
    p->angularVelocityRange->end = 30.0;
    p->elasticityRange->active = true;
    p->elasticityRange->start = 0.0;
    p->elasticityRange->end = 1.0;
    p->scaleRange->active = true;
    p->scaleRange->end->set(3, 2);
    // The step is a quarter of the lifespan, so each active range adds a quarter of its end minus
    // start to the present value. Velocity goes from 0 to 25 and -12.5, scale from 1 to 1 + 2 / 4
    // = 1.5 and 1 + 1 / 4 = 1.25.
    p->update(0.25);
    EXPECT_NEAR(p->get_delta(), 0.25, 1e-12);
    EXPECT_NEAR(p->percent, 0.25, 1e-12);
    EXPECT_NEAR(p->velocity->get_x(), 25, 1e-9);
    EXPECT_NEAR(p->velocity->get_y(), -12.5, 1e-9);
    // Update does not apply the start value: a quarter of 30 - 10 is added to 0, giving 5 and not
    // 15.
    EXPECT_NEAR(p->angularVelocity, 5, 1e-9);
    EXPECT_NEAR(p->elasticity, 0.25, 1e-9);
    EXPECT_NEAR(p->scale->get_x(), 1.5, 1e-9);
    EXPECT_NEAR(p->scale->get_y(), 1.25, 1e-9);
}

TEST_F(QdrParticleTest, InactiveOrFlatRangesLeaveTheirPropertiesAlone) {
    qdr::Ref<QdrParticle> p = launched(2);
    p->drag->set(7, 8);
    p->dragRange->end->set(100, 100); // inactive
    p->accelerationRange->active = true;
    p->accelerationRange->start->set(5, 5);
    p->accelerationRange->end->set(5, 5); // flat
    p->acceleration->set(1, 2);
    // Equal ends add nothing, so acceleration stays at 1, 2 and is not pulled to 5, 5.
    p->update(0.5);
    EXPECT_EQ(p->drag->get_x(), 7);
    EXPECT_EQ(p->drag->get_y(), 8);
    EXPECT_EQ(p->acceleration->get_x(), 1);
    EXPECT_EQ(p->acceleration->get_y(), 2);
}

TEST_F(QdrParticleTest, ColourRangeInterpolatesEachChannelAtItsAgeTruncated) {
    qdr::Ref<QdrParticle> p = launched(1);
    p->colorRange->active = true;
    p->colorRange->start = QdrColor(0xFFFF0000u);
    p->colorRange->end = QdrColor(0xFF0000FFu);
    p->update(0.5);
    // Colour is worked out from its two ends at the present percent, not added step by step: half
    // of 0xFF is 127.5, cut to 0x7F, in both red and blue.
    EXPECT_EQ(static_cast<std::uint32_t>(p->get_color()), 0xFF7F007Fu);
}

TEST_F(QdrParticleTest, ZeroLifespanNeverAgesNeverDiesAndKeepsItsPropertiesFinite) {
    // Not made by launched, which would switch the ranges off.
    qdr::Ref<QdrParticle> p = qdr::make<QdrParticle>();
    p->reset(0, 0);
    // Every range active with its defaults: a literal share of 1/0 would turn these into NaN.
    for (int i = 0; i < 10; ++i) {
        p->update(1.0 / 60);
    }
    EXPECT_TRUE(p->get_exists());
    EXPECT_EQ(p->age, 0);
    EXPECT_FALSE(std::isnan(p->angularVelocity));
    EXPECT_FALSE(std::isnan(p->get_angle()));
    EXPECT_FALSE(std::isnan(p->velocity->get_x()));
    EXPECT_FALSE(std::isnan(p->get_alpha()));
    EXPECT_FALSE(std::isnan(p->scale->get_x()));
}

TEST_F(QdrParticleTest, ResetRevivesAndRestartsAgeButKeepsMotionAndLooks) {
    qdr::Ref<QdrParticle> p = launched(5);
    p->update(1);
    p->acceleration->set(3, 4);
    p->drag->set(5, 6);
    p->angularVelocity = 90;
    p->scale->set(2, 2);
    p->velocity->set(9, 9);
    p->set_alpha(0.5);
    p->kill();
    p->set_visible(false);
    p->reset(10, 20);
    EXPECT_TRUE(p->get_exists() && p->get_alive() && p->get_visible());
    EXPECT_EQ(p->age, 0);
    EXPECT_EQ(p->lifespan, 5);
    EXPECT_EQ(p->get_x(), 10);
    EXPECT_EQ(p->get_y(), 20);
    EXPECT_EQ(p->velocity->get_x(), 0);
    EXPECT_EQ(p->acceleration->get_y(), 4);
    EXPECT_EQ(p->drag->get_x(), 5);
    EXPECT_EQ(p->angularVelocity, 90);
    EXPECT_EQ(p->scale->get_x(), 2);
    EXPECT_EQ(p->get_alpha(), 0.5);
}

TEST_F(QdrParticleTest, DestroyReturnsTheRangePointsAndLeavesItSafeToCall) {
    qdr::Ref<QdrParticle> p = qdr::make<QdrParticle>();
    // Counted after construction, so that what destroy gives back shows as growth. Velocity,
    // scale, drag and acceleration hold two points each, hence eight.
    const std::int32_t pooled = QdrPoint::get_pool().get_length();
    p->destroy();
    EXPECT_FALSE(p->velocityRange);
    EXPECT_FALSE(p->colorRange);
    EXPECT_FALSE(p->accelerationRange);
    // The eight range points went back, with the sprite's own.
    EXPECT_GE(QdrPoint::get_pool().get_length(), pooled + 8);
    p->destroy();
    // A lifespan above 0 takes update past the case of no lifespan, to where missing ranges would
    // matter.
    p->lifespan = 1;
    p->update(0.1);
    p->reset(0, 0);
}

} // namespace
