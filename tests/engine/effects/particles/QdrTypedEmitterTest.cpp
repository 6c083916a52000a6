/*
 * Drives an emitter of plain particles by hand: a test sets the emitter's ranges, starts it, steps
 * it with chosen elapsed times and reads the members back. Launches from start are read only after
 * an update, while emitParticle launches one particle at once and returns it. Ranges whose bounds
 * are equal give fixed values, so many tests need no seed. The two seeded tests compare doubles
 * exactly and also check the generator's final state, so a change in the order or number of random
 * draws fails them.
 */
#include "engine/effects/particles/QdrTypedEmitter.h"
#include "engine/QdrG.h"
#include "engine/QdrObject.h"
#include "engine/effects/particles/QdrParticle.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRandom.h"
#include "platform/display/BitmapData.h"
#include "platform/geom/Rectangle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

namespace {

using Emitter = QdrTypedEmitter<QdrParticle>;

class QdrTypedEmitterTest : public ::testing::Test {
protected:
    // Runs before each test body, so a seed set on QdrG::random in one test is followed by a
    // shutdown and a new staticInit before the next.
    void SetUp() override { QdrG::staticInit(); }
    void TearDown() override { QdrG::shutdown(); }

    // The size serves as both width and height, so particles are square; tests on position depend
    // on it, since a launch offsets a particle by half its size.
    static qdr::Ref<Emitter> emitterOf(int count, int size = 8) {
        qdr::Ref<Emitter> e = qdr::make<Emitter>();
        e->makeParticles(size, size, QdrColor::WHITE, count);
        return e;
    }
    // Killed particles stay in the member list, so its length says nothing about launches; only
    // non-null members that exist are counted.
    static int existing(Emitter& e) {
        int n = 0;
        for (const qdr::Ref<QdrParticle>& p : *e.get_members()) {
            n += (p && p->get_exists()) ? 1 : 0;
        }
        return n;
    }
    // The elapsed time is per step, not in total: steps(e, 0.5, 5) advances 2.5 s.
    static void steps(Emitter& e, double elapsed, int count) {
        for (int i = 0; i < count; ++i) {
            e.update(elapsed);
        }
    }
    // The game's confetti: a strip of six 20 x 20 pieces, 100 particles from above the top-left corner.
    static qdr::Ref<Emitter> confetti() {
        // The width is 6 pieces times 20 pixels; the loop below must fill all six cells or some
        // pieces would be transparent.
        qdr::Ref<platform::BitmapData> strip = qdr::make<platform::BitmapData>(120, 20, true, 0);
        const std::uint32_t colours[] = {0xFF80C0FFu, 0xFF40FF40u, 0xFFFF80C0u,
                                         0xFF8040FFu, 0xFF40C0C0u, 0xFFFFFF40u};
        for (int i = 0; i < 6; ++i) {
            strip->fillRect(platform::Rectangle(i * 20, 0, 20, 20), static_cast<std::int32_t>(colours[i]));
        }
        qdr::Ref<Emitter> e = qdr::make<Emitter>();
        e->loadParticles(strip, 100, 16, true, true);
        e->x = -20;
        e->y = -20;
        e->speed->set(1000.0, 3000.0);
        // The arguments are start min, start max, end min, end max: the spin begins anywhere in
        // -100 to 100 and ends in -20 to 20.
        e->angularVelocity->set(-100.0, 100.0, -20.0, 20.0);
        // Four x, y pairs: start min, start max, end min, end max. Horizontal acceleration is thus
        // 0, while the vertical one starts at 500 to 1000 and ends at 1000 to 2000.
        e->acceleration->set(0, 500, 0, 1000, 0, 1000, 0, 2000);
        e->lifespan->set(100.0);
        // Starts at exactly 1 and ends at exactly 0, so with a life of 100 s the alpha at 50 s is
        // about 0.5.
        e->alpha->set(1.0, 1.0, 0.0, 0.0);
        e->launchMode = QdrEmitterMode::CIRCLE;
        // Positive y points down, so 10 to 80 degrees keeps both velocity components positive and
        // sends each piece to the lower right.
        e->launchAngle->set(10.0, 80.0);
        return e;
    }
};

TEST_F(QdrTypedEmitterTest, ConstructionSetsTheDefaultsAndLeavesTheEmitterDormant) {
    qdr::Ref<Emitter> e = qdr::make<Emitter>(5, 6, 10);
    EXPECT_FALSE(e->get_exists());
    EXPECT_EQ(e->x, 5);
    EXPECT_EQ(e->y, 6);
    EXPECT_EQ(e->get_maxSize(), 10);
    EXPECT_EQ(e->launchMode, QdrEmitterMode::CIRCLE);
    EXPECT_EQ(e->frequency, 0.1);
    EXPECT_EQ(*e->launchAngle->min, -180);
    EXPECT_EQ(*e->launchAngle->max, 180);
    // The explosion test times its wait by this default of 3 s.
    EXPECT_EQ(*e->lifespan->min, 3);
    EXPECT_EQ(*e->speed->end->max, 100);
    EXPECT_EQ(e->velocity->start->min->get_x(), -100);
    EXPECT_EQ(e->velocity->end->max->get_y(), 100);
    EXPECT_EQ(e->particleClass, QdrClass::of<QdrParticle>());
    EXPECT_EQ(e->allowCollisions, QdrObject::NONE);
}

TEST_F(QdrTypedEmitterTest, ExplosionLaunchesEveryMemberThenWaitsAndKillsAfterTheLongestLife) {
    qdr::Ref<Emitter> e = emitterOf(50);
    e->start();
    EXPECT_TRUE(e->get_exists() && e->emitting);
    e->update(0.1);
    EXPECT_EQ(existing(*e), 50);
    EXPECT_FALSE(e->emitting);
    EXPECT_TRUE(e->get_waitForKill());
    // 0.1 s of life so far; the default lifespan is 3 s, and the emitter waits for more than 3 s.
    steps(*e, 0.5, 5);
    // Five steps of 0.5 s make 2.6 s, still short of 3 s. The two steps that follow reach 3.1 and
    // 3.6 s, so the emitter and its particles must be gone by then.
    EXPECT_TRUE(e->get_exists());
    steps(*e, 0.5, 2);
    EXPECT_FALSE(e->get_exists());
    EXPECT_EQ(existing(*e), 0);
    // A later start brings it back.
    e->start();
    e->update(0.1);
    EXPECT_EQ(existing(*e), 50);
}

TEST_F(QdrTypedEmitterTest, ExplosionQuantityIsCappedAndAddsUpUntilTheEmissionFinishes) {
    struct Case {
        std::vector<int> starts;
        int launched;
    };
    // With 50 members: 10 launches 10, 80 is capped at 50, 0 means all of them, 5 and 7 given
    // before one update add up to 12, and a negative quantity acts like 0.
    const Case cases[] = {{{10}, 10}, {{80}, 50}, {{0}, 50}, {{5, 7}, 12}, {{-3}, 50}};
    for (const Case& c : cases) {
        qdr::Ref<Emitter> e = emitterOf(50);
        for (int q : c.starts) {
            e->start(true, 0.1, q);
        }
        e->update(1.0 / 60);
        EXPECT_EQ(existing(*e), c.launched) << c.starts[0];
        // The quantity returns to 0 once the emission finishes, so a later start does not add to
        // one already used up.
        EXPECT_EQ(e->get_quantity(), 0);
    }
}

TEST_F(QdrTypedEmitterTest, StreamLaunchesWhenTheTimerIsStrictlyPastTheFrequency) {
    qdr::Ref<Emitter> e = emitterOf(20);
    e->start(false, 0.25, 0);
    std::vector<int> counts;
    for (int i = 0; i < 6; ++i) {
        // A step of 0.125 is exact in binary, so the timer really lands on 0.25 and the strict
        // comparison is tested at equality.
        e->update(0.125);
        counts.push_back(existing(*e));
    }
    // The second step reaches 0.25 and launches nothing; the third reaches 0.375, launches one and
    // leaves 0.125; the fourth is at 0.25 again, and the fifth launches the second particle.
    EXPECT_EQ(counts, (std::vector<int>{0, 0, 1, 1, 2, 2}));

    qdr::Ref<Emitter> perStep = emitterOf(20);
    // A frequency of 0 gives one launch per update, and here the quantity of 3 ends the emission
    // at the third.
    perStep->start(false, 0, 3);
    steps(*perStep, 1.0 / 60, 2);
    EXPECT_EQ(existing(*perStep), 2);
    EXPECT_TRUE(perStep->emitting);
    perStep->update(1.0 / 60);
    EXPECT_EQ(existing(*perStep), 3);
    EXPECT_FALSE(perStep->emitting);
    perStep->update(1.0 / 60);
    EXPECT_EQ(existing(*perStep), 3);
}

TEST_F(QdrTypedEmitterTest, StreamLoopRunsUntilTheTimerIsUsedUpEvenPastItsQuantity) {
    qdr::Ref<Emitter> e = emitterOf(20);
    // The timer goes 0.55, 0.45, 0.35, 0.25, 0.15, launching each time, and stops at 0.05. The
    // quantity of 2 does not break that loop; it only ends the emission afterwards.
    e->start(false, 0.1, 2);
    e->update(0.55); // five launches fit in one step
    EXPECT_EQ(existing(*e), 5);
    EXPECT_FALSE(e->emitting);
}

TEST_F(QdrTypedEmitterTest, LaunchModesDrawVelocityFromAngleAndSpeedOrPerAxis) {
    qdr::Ref<Emitter> e = emitterOf(4);
    // A single value sets both bounds, so nothing is random here. The tolerance below absorbs the
    // rounding of the sine and cosine.
    e->launchAngle->set(90.0);
    e->speed->set(100.0);
    qdr::Ref<QdrParticle> p = e->emitParticle();
    EXPECT_NEAR(p->velocity->get_x(), 0, 1e-9);
    EXPECT_NEAR(p->velocity->get_y(), 100, 1e-9);

    e->launchMode = QdrEmitterMode::SQUARE;
    // One x, y pair fills all the corners of the range, so start equals end and the particle has
    // no velocity change to apply.
    e->velocity->set(30, -40);
    p = e->emitParticle();
    EXPECT_EQ(p->velocity->get_x(), 30);
    EXPECT_EQ(p->velocity->get_y(), -40);
    EXPECT_FALSE(p->velocityRange->active);

    // With the range switched off a launch gives velocity 0, not the 30, -40 still stored in it.
    e->velocity->active = false;
    p = e->emitParticle();
    EXPECT_EQ(p->velocity->get_x(), 0);
    EXPECT_FALSE(p->velocityRange->active);
}

TEST_F(QdrTypedEmitterTest, VelocityRangeFlagFollowsThisLaunchsValues) {
    qdr::Ref<Emitter> e = emitterOf(1);
    e->launchAngle->set(0.0);
    e->speed->set(100.0, 100.0, 200.0, 200.0);
    qdr::Ref<QdrParticle> p = e->emitParticle();
    // First launch already: start (100, 0), end (200, 0).
    EXPECT_TRUE(p->velocityRange->active);
    EXPECT_EQ(p->velocityRange->end->get_x(), 200);
    // Start and end speed are now both 50 along the same angle, so the flag must go off again.
    e->speed->set(50.0);
    p = e->emitParticle();
    EXPECT_FALSE(p->velocityRange->active);
}

TEST_F(QdrTypedEmitterTest, KeepScaleRatioCopiesEachXIntoY) {
    qdr::Ref<Emitter> e = emitterOf(1);
    e->keepScaleRatio = true;
    // Without the ratio the start y would lie in 5 to 6 and the start x in 1 to 2. These do not
    // overlap, so equal values can only come from the copy.
    e->scale->set(1, 5, 2, 6, 3, 7, 4, 8);
    qdr::Ref<QdrParticle> p = e->emitParticle();
    EXPECT_EQ(p->scaleRange->start->get_y(), p->scaleRange->start->get_x());
    EXPECT_EQ(p->scaleRange->end->get_y(), p->scaleRange->end->get_x());
    EXPECT_GE(p->scaleRange->start->get_x(), 1);
    EXPECT_LE(p->scaleRange->start->get_x(), 2);
    EXPECT_EQ(p->scale->get_y(), p->scale->get_x());
}

TEST_F(QdrTypedEmitterTest, ZeroSizeEmitterCentresEachParticleOnItsCorner) {
    qdr::Ref<Emitter> e = emitterOf(1, 8);
    qdr::Ref<QdrParticle> p = e->emitParticle();
    // The emitter is at 0, 0 and the particle is 8 pixels wide, so its corner lies half of that
    // back, at -4.
    EXPECT_EQ(p->get_x(), -4);
    EXPECT_EQ(p->get_y(), -4);
}

TEST_F(QdrTypedEmitterTest, FocusOnSizeSolidAndPosition) {
    qdr::Ref<Emitter> e = emitterOf(1);
    qdr::Ref<QdrObject> o = qdr::make<QdrObject>(90, 90, 20, 20);
    e->setSize(5, 4);
    e->focusOn(o.get());
    // The object's centre is 100, 100. Half of the width 5 is taken as the whole number 2, which
    // gives 98 rather than 97.5.
    EXPECT_EQ(e->x, 98);
    EXPECT_EQ(e->y, 98);
    e->focusOn(nullptr);
    EXPECT_EQ(e->x, 98);
    e->setPosition(3, 4);
    EXPECT_EQ(e->x, 3);
    EXPECT_EQ(e->y, 4);

    EXPECT_FALSE(e->get_solid());
    EXPECT_TRUE(e->set_solid(true));
    EXPECT_EQ(e->allowCollisions, 0x1111);
    e->allowCollisions = QdrObject::UP;
    // One colliding side is enough to count as solid; it need not be all four.
    EXPECT_TRUE(e->get_solid());
    // Launched particles take the emitter's collision sides.
    qdr::Ref<QdrParticle> p = e->emitParticle();
    EXPECT_EQ(p->get_allowCollisions(), QdrObject::UP);
}

TEST_F(QdrTypedEmitterTest, SpinFromAngleAndLifespanAndAZeroLifeGivesNoSpin) {
    qdr::Ref<Emitter> e = emitterOf(1);
    e->ignoreAngularVelocity = true;
    e->angle->set(0.0, 0.0, 90.0, 90.0);
    e->lifespan->set(3.0);
    qdr::Ref<QdrParticle> p = e->emitParticle();
    // The spin is the turn divided by the life: (90 - 0) / 3 = 30 degrees per second.
    EXPECT_DOUBLE_EQ(p->angularVelocity, 30);
    EXPECT_FALSE(p->angularVelocityRange->active);
    // Dividing by a life of 0 would give an infinite spin, so 0 is expected instead, and one
    // update must leave the angle a number.
    e->lifespan->set(0.0);
    p = e->emitParticle();
    EXPECT_EQ(p->angularVelocity, 0);
    p->update(0.1);
    EXPECT_FALSE(std::isnan(p->get_angle()));
}

TEST_F(QdrTypedEmitterTest, LaunchesTakeNoPointsFromThePool) {
    qdr::Ref<Emitter> e = emitterOf(10);
    e->emitParticle();
    // Read after a first launch, so one-off effects of that launch are not counted. A launch that
    // kept a point would shrink a filled pool, and one that returned too many would grow it.
    const std::int32_t pooled = QdrPoint::get_pool().get_length();
    for (int i = 0; i < 50; ++i) {
        e->emitParticle();
    }
    EXPECT_EQ(QdrPoint::get_pool().get_length(), pooled);
}

TEST_F(QdrTypedEmitterTest, SeededLaunchDrawsEveryValueInItsFixedOrder) {
    qdr::Ref<Emitter> e = emitterOf(3, 4);
    e->launchMode = QdrEmitterMode::SQUARE;
    // Pairs are start min, start max, end min, end max, so the start lies in x 1 to 3, y 2 to 4
    // and the end in x 5 to 7, y 6 to 8.
    e->velocity->set(1, 2, 3, 4, 5, 6, 7, 8);
    e->angularAcceleration->set(10.0, 20.0);
    e->angularVelocity->set(30.0, 40.0, 50.0, 60.0);
    e->angularDrag->set(70.0, 80.0);
    e->angle->set(1.0, 2.0);
    e->lifespan->set(4.0, 5.0);
    e->scale->set(1, 2, 3, 4, 5, 6, 7, 8);
    e->alpha->set(0.1, 0.2, 0.3, 0.4);
    // The start colours share alpha FF, so that channel takes no draw. The end colours have 80 and
    // FF, so theirs is drawn and comes out as A6.
    e->color->set(QdrColor(0xFF000000u), QdrColor(0xFF804020u), QdrColor(0x80102030u), QdrColor(0xFFFFFFFFu));
    e->drag->set(11, 12, 13, 14, 15, 16, 17, 18);
    e->acceleration->set(21, 22, 23, 24, 25, 26, 27, 28);
    e->elasticity->set(0.5, 0.6, 0.7, 0.8);
    e->setPosition(10, 20);
    e->setSize(30, 40);

    // Recorded from seed 12345, and checked against the generator's recurrence (s * 48271 mod 2^31 - 1,
    // min + s / (2^31 - 1) * (max - min)) drawn in this order: the velocity's four coordinates, the spin's
    // acceleration, start and end, the angular drag, the angle, the life, the scale's four coordinates,
    // the alphas, the two colours (red, green, blue, then alpha unless its bounds are equal), the drag's
    // and the acceleration's four coordinates, the elasticities, and the place inside the rectangle.
    const double vsx = 1.554980240089344, vsy = 3.451169352722899, vex = 6.3958252870458292,
                 vey = 7.8824309892404969;
    const double angAcc = 14.131408140124478;
    const double avs = 37.202331948653949, ave = 53.765493474791519;
    const double angDrag = 74.135521661553312;
    const double ang = 1.5766124839785567;
    const double life = 4.6612141289101983;
    const double ssx = 1.934433248329178, ssy = 2.0273300977551054, sex = 6.2511487366869805,
                 sey = 6.2006686172451211;
    const double as = 0.12374115196230875, ae = 0.30914637260564898;
    const QdrColor cs(0xFF051402u);
    const QdrColor ce(0xA6D4C3ACu);
    const double dsx = 11.538561072451325, dsy = 12.881528297849711, dex = 15.252465503407858,
                 dey = 16.762315000762378;
    const double csx = 22.707401800764448, csy = 23.992324700575473, cex = 26.505621478662651,
                 cey = 27.8543965247713;
    const double es = 0.57873236177430132, ee = 0.78983520729925261;
    const double px = 20.587462666718039, py = 43.213846861950046;
    const std::int32_t seedAfter = 1246283913;

    // Seeded only after all the setup, so draws made while building the emitter cannot shift the
    // sequence.
    QdrG::random->set_initialSeed(12345);
    qdr::Ref<QdrParticle> p = e->emitParticle();

    // The first draw turns 12345 into 595905495, about 0.27749 of the modulus, and 1 + 0.27749 * 2
    // gives 1.55498. The comparison is exact, so even a change in rounding shows.
    EXPECT_EQ(p->velocity->get_x(), vsx);
    EXPECT_EQ(p->velocity->get_y(), vsy);
    EXPECT_EQ(p->velocityRange->end->get_x(), vex);
    EXPECT_EQ(p->velocityRange->end->get_y(), vey);
    EXPECT_EQ(p->angularAcceleration, angAcc);
    EXPECT_EQ(*p->angularVelocityRange->start, avs);
    EXPECT_EQ(*p->angularVelocityRange->end, ave);
    EXPECT_EQ(p->angularVelocity, avs);
    EXPECT_EQ(p->angularDrag, angDrag);
    EXPECT_EQ(p->get_angle(), ang);
    EXPECT_EQ(p->lifespan, life);
    EXPECT_EQ(p->scale->get_x(), ssx);
    EXPECT_EQ(p->scale->get_y(), ssy);
    EXPECT_EQ(p->scaleRange->end->get_x(), sex);
    EXPECT_EQ(p->scaleRange->end->get_y(), sey);
    EXPECT_EQ(p->get_alpha(), as);
    EXPECT_EQ(*p->alphaRange->end, ae);
    EXPECT_EQ(p->get_color(), cs.get_value());
    EXPECT_EQ(p->colorRange->end->get_value(), ce.get_value());
    EXPECT_EQ(p->drag->get_x(), dsx);
    EXPECT_EQ(p->drag->get_y(), dsy);
    EXPECT_EQ(p->dragRange->end->get_x(), dex);
    EXPECT_EQ(p->dragRange->end->get_y(), dey);
    EXPECT_EQ(p->acceleration->get_x(), csx);
    EXPECT_EQ(p->acceleration->get_y(), csy);
    EXPECT_EQ(p->accelerationRange->end->get_x(), cex);
    EXPECT_EQ(p->accelerationRange->end->get_y(), cey);
    EXPECT_EQ(p->elasticity, es);
    EXPECT_EQ(*p->elasticityRange->end, ee);
    // The drawn place, within x 10 to 40 and y 20 to 60, is the particle's centre; half its 4
    // pixels come off.
    EXPECT_EQ(p->get_x(), px - 2);
    EXPECT_EQ(p->get_y(), py - 2);
    // Each start range lies apart from its end range or yields a different value under this seed,
    // so all eight flags must be on.
    EXPECT_TRUE(p->velocityRange->active && p->scaleRange->active && p->alphaRange->active &&
                p->colorRange->active && p->dragRange->active && p->accelerationRange->active &&
                p->elasticityRange->active && p->angularVelocityRange->active);
    // Nothing else was drawn.
    EXPECT_EQ(QdrG::random->get_currentSeed(), seedAfter);
}

TEST_F(QdrTypedEmitterTest, SeededConfettiLaunchDrawsAngleSpeedsSpinAndAccelerationOnly) {
    qdr::Ref<Emitter> e = confetti();
    // Recorded from seed 777 and checked against the generator's recurrence: the launch angle (10 to 80
    // degrees), the start and end speeds (1000 to 3000), the spin's start and end, then the two vertical
    // accelerations; the horizontal ones and the alphas are fixed and draw nothing. The velocities are
    // the speeds along the angle.
    const double vx = 1118.6193702771791, vy = 221.95065930531001;
    const double endVx = 1473.2292262640135, endVy = 292.31050951328257;
    const double avs = 56.392457502145533, ave = -15.936782786593206;
    const double ay0 = 694.47635449211873, ay1 = 1136.2153781280924;
    const std::int32_t seedAfter = 292520297;

    QdrG::random->set_initialSeed(777);
    qdr::Ref<QdrParticle> p = e->emitParticle();
    EXPECT_EQ(p->velocity->get_x(), vx);
    EXPECT_EQ(p->velocity->get_y(), vy);
    EXPECT_EQ(p->velocityRange->end->get_x(), endVx);
    EXPECT_EQ(p->velocityRange->end->get_y(), endVy);
    EXPECT_EQ(*p->angularVelocityRange->start, avs);
    EXPECT_EQ(*p->angularVelocityRange->end, ave);
    EXPECT_EQ(p->acceleration->get_x(), 0);
    EXPECT_EQ(p->acceleration->get_y(), ay0);
    EXPECT_EQ(p->accelerationRange->end->get_y(), ay1);
    EXPECT_EQ(p->lifespan, 100);
    EXPECT_EQ(p->get_alpha(), 1);
    // Neither alpha takes a draw, yet the range is active because 1 and 0 differ.
    EXPECT_TRUE(p->alphaRange->active);
    EXPECT_EQ(QdrG::random->get_currentSeed(), seedAfter);
}

TEST_F(QdrTypedEmitterTest, ConfettiBurstsTowardsTheLowerRightFadesAndRecyclesPiecesInFlight) {
    qdr::Ref<Emitter> e = confetti();
    ASSERT_EQ(e->length, 100);
    EXPECT_EQ(e->get_maxSize(), 100);
    std::set<std::int32_t> frames;
    for (const qdr::Ref<QdrParticle>& p : *e->get_members()) {
        frames.insert(p->animation->frameIndex);
        EXPECT_EQ(p->get_width(), 20);
    }
    // Asks for more than three of the six frames, not for all, so the test does not hang on which
    // frame each piece gets.
    EXPECT_GT(frames.size(), 3u);
    EXPECT_GE(*frames.begin(), 0);
    EXPECT_LE(*frames.rbegin(), 5);

    e->start(true, 0, 0);
    e->update(1.0 / 60);
    ASSERT_EQ(existing(*e), 100);
    for (const qdr::Ref<QdrParticle>& p : *e->get_members()) {
        const double speed = std::hypot(p->velocity->get_x(), p->velocity->get_y());
        EXPECT_GT(p->velocity->get_x(), 0);
        EXPECT_GT(p->velocity->get_y(), 0);
        EXPECT_GE(speed, 1000 - 1e-6);
        // The extra 50 leaves room for one step of acceleration: even 2000 / 60 adds only about
        // 33.
        EXPECT_LE(speed, 3000 + 50);
        // Launched centred on the corner, one step along.
        EXPECT_GT(p->get_x(), -30);
        // The limit is the emitter's -20 less half a 20-pixel piece; the first step has already
        // moved it further down and right.
        EXPECT_GT(p->get_y(), -30);
    }
    // Copies the references, not the particles, so the later comparison shows that the same pieces
    // return in the same order.
    const std::vector<qdr::Ref<QdrParticle>> firstBurst = *e->get_members();

    // Half the life: every piece at about half alpha.
    steps(*e, 1.0 / 60, 3000);
    for (const qdr::Ref<QdrParticle>& p : *e->get_members()) {
        // About 50 of the 100 s have passed, so alpha has gone halfway from 1 to 0.
        EXPECT_NEAR(p->get_alpha(), 0.5, 0.01);
    }

    // A second burst takes the same hundred pieces back to the corner, opaque and young again.
    e->start(true, 0, 0);
    e->update(1.0 / 60);
    EXPECT_EQ(*e->get_members(), firstBurst);
    EXPECT_EQ(e->length, 100);
    for (const qdr::Ref<QdrParticle>& p : *e->get_members()) {
        // An age of one step shows that the launch reset it from about 50 s.
        EXPECT_NEAR(p->age, 1.0 / 60, 1e-12);
        EXPECT_GT(p->get_alpha(), 0.99);
        // One step at the top speed covers at most 3000 / 60 = 50 pixels from -30, so 40 leaves a
        // margin.
        EXPECT_LT(p->get_x(), 40);
        EXPECT_LT(p->get_y(), 40);
    }
}

TEST_F(QdrTypedEmitterTest, EmptyOrDestroyedEmittersLaunchNothingAndStaySafe) {
    qdr::Ref<Emitter> empty = qdr::make<Emitter>();
    empty->start();
    empty->update(0.1);
    // An explosion launches members already there, so with none it adds none.
    EXPECT_EQ(empty->length, 0);
    // Unbounded and empty: a single launch makes a particle.
    EXPECT_TRUE(empty->emitParticle());
    EXPECT_EQ(empty->length, 1);

    qdr::Ref<Emitter> e = emitterOf(5);
    e->start();
    e->destroy();
    e->update(0.1);
    e->start();
    e->update(0.1);
    // Unlike the empty emitter above, a destroyed one makes no new particle.
    EXPECT_FALSE(e->emitParticle());
    e->destroy();
}

} // namespace
