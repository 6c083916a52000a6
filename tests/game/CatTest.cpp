#include "game/Cat.h"
#include "core/QdrNum.h"
#include "engine/QdrG.h"
#include "engine/group/QdrTypedGroup.h"
#include "engine/math/QdrRandom.h"
#include "engine/system/QdrSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/tweens/QdrTween.h"
#include "tests/game/ActorsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class CatTest : public ActorsFixture {
protected:
    void SetUp() override {
        ActorsFixture::SetUp();
        QdrG::random->set_initialSeed(20261215);
        audience = qdr::make<QdrTypedGroup<Cat>>(500);
        state().add(audience);
    }
    void TearDown() override {
        audience = nullptr;
        ActorsFixture::TearDown();
    }
    qdr::Ref<Cat> cat() {
        qdr::Ref<Cat> c = audience->recycle(QdrClass::of<Cat>());
        EXPECT_NE(c, nullptr);
        return c;
    }
    // Steps until the cat is at rest (or the step budget runs out); returns the steps taken.
    int settle(const qdr::Ref<Cat>& c, int budget = 100) {
        int n = 0;
        while (c->tween && n < budget) {
            step();
            ++n;
        }
        return n;
    }
    // Sounds the front end holds alive (a list that never had one counts -1): the mixer is never pumped here,
    // so none of them completes.
    static int sounds() { return std::max(0, QdrG::sound->list->countLiving()); }

    qdr::Ref<QdrTypedGroup<Cat>> audience;
};

TEST_F(CatTest, RisesFromTheBottomEdgeToBetweenAThirdAndFourFifthsInView) {
    const qdr::Ref<Cat> fresh = qdr::make<Cat>();
    EXPECT_FALSE(fresh->get_alive());
    EXPECT_FALSE(fresh->get_exists());
    EXPECT_EQ(fresh->tween, nullptr);

    const double W = QdrG::width;
    const double H = QdrG::height;
    int meows = 0;
    const int spawns = 200;
    for (int i = 0; i < spawns; ++i) {
        qdr::Ref<Cat> c = cat();
        const int before = sounds();
        c->spawn();
        const double w = c->get_width();
        const double h = c->get_height();
        EXPECT_GE(c->get_x(), qdr::toInt32(-w * 0.5));
        EXPECT_LE(c->get_x(), qdr::toInt32(W + w * 0.5));
        EXPECT_EQ(c->get_y(), H);
        EXPECT_TRUE(c->get_alive());
        ASSERT_NE(c->tween, nullptr);
        // The meow comes only with the step in which the rise starts, once its delay has passed.
        const qdr::Ref<QdrTween> rise = c->tween;
        bool moved = false;
        int steps = 0;
        while (c->tween && steps < 60) {
            const bool wasRunning = rise->get_running();
            const int heard = sounds();
            step();
            ++steps;
            if (sounds() != heard) {
                EXPECT_TRUE(!wasRunning && rise->get_running()) << "meow away from the rise's start";
                EXPECT_GT(rise->get_secondsSinceStart(), rise->get_startDelay());
                EXPECT_EQ(sounds(), heard + 1);
            }
            moved = moved || c->get_y() < H;
        }
        EXPECT_TRUE(moved);
        EXPECT_EQ(c->tween, nullptr);
        EXPECT_LE(steps, 50) << "up to 0.5 s of delay and 0.5 s of rise";
        EXPECT_GE(c->get_y(), H - 0.8 * h);
        EXPECT_LE(c->get_y(), H - 0.33 * h);
        meows += sounds() - before;
        c->kill();
    }
    // 15 in 100 on average: for 200 spawns, 30 expected; this allows more than four deviations.
    EXPECT_GT(meows, 5);
    EXPECT_LT(meows, 60);
}

TEST_F(CatTest, AHopGoesUpAndComesBackAndBlocksOtherHops) {
    qdr::Ref<Cat> c = cat();
    c->spawn();
    step();
    // Ignored while rising.
    c->bounce(15);
    qdr::Ref<QdrTween> rise = c->tween;
    EXPECT_EQ(c->tween, rise);
    settle(c);
    const double rest = c->get_y();

    c->bounce(15);
    EXPECT_EQ(c->tmpY, rest);
    qdr::Ref<QdrTween> up = c->tween;
    ASSERT_NE(up, nullptr);
    double top = rest;
    int steps = 0;
    bool turned = false;
    while (c->tween && steps < 60) {
        step();
        ++steps;
        top = std::min(top, c->get_y());
        if (c->tween && c->tween != up && !turned) {
            turned = true;
            EXPECT_DOUBLE_EQ(c->get_y(), rest - 15);
            c->bounce(40); // ignored in the second half too
        }
        if (steps == 2 && c->tween == up) {
            c->bounce(40); // ignored in the first half
        }
    }
    EXPECT_TRUE(turned);
    EXPECT_LE(steps, 25) << "a hop lasts up to 0.5 s";
    EXPECT_DOUBLE_EQ(top, rest - 15);
    EXPECT_DOUBLE_EQ(c->get_y(), rest);
    EXPECT_EQ(c->tween, nullptr);

    // A hop of 0 pixels still runs and blocks others meanwhile.
    c->bounce(0);
    qdr::Ref<QdrTween> zero = c->tween;
    ASSERT_NE(zero, nullptr);
    step();
    c->bounce(30);
    settle(c);
    EXPECT_DOUBLE_EQ(c->get_y(), rest);
}

TEST_F(CatTest, LeavingCancelsAHopSinksFromThereAndDies) {
    qdr::Ref<Cat> c = cat();
    c->spawn();
    settle(c);
    c->bounce(15);
    qdr::Ref<QdrTween> hop = c->tween;
    step(8); // past any start delay and partway up
    const double from = c->get_y();
    c->leave();
    EXPECT_FALSE(c->get_alive());
    EXPECT_TRUE(c->get_exists());
    EXPECT_FALSE(listed(hop));
    EXPECT_EQ(audience->countLiving(), 0);
    EXPECT_EQ(c->get_y(), from);
    // It is still updated and drawn while it sinks; hops are refused meanwhile.
    c->bounce(15);
    int steps = 0;
    double lowest = from;
    while (c->get_exists() && steps < 60) {
        step();
        ++steps;
        lowest = std::max(lowest, c->get_y());
    }
    EXPECT_FALSE(c->get_exists());
    EXPECT_LE(steps, 51);
    EXPECT_EQ(lowest, QdrG::height);
    EXPECT_EQ(c->tween, nullptr);
    // The group hands the dead cat out again, and it rises anew.
    c->spawn();
    EXPECT_TRUE(c->get_alive());
    EXPECT_EQ(c->get_y(), QdrG::height);
}

TEST_F(CatTest, KillingCancelsTheRunningTweenSoNoCallbackComesLater) {
    struct Case {
        const char* what;
        int settleFirst; // 0: kill during the rise, 1: during a hop, 2: while leaving
    };
    const Case cases[] = {{"rise", 0}, {"hop", 1}, {"leave", 2}};
    for (const Case& k : cases) {
        qdr::Ref<Cat> c = cat();
        c->spawn();
        if (k.settleFirst > 0) {
            settle(c);
            if (k.settleFirst == 1) {
                c->bounce(15);
            } else {
                c->leave();
            }
        }
        step(2);
        qdr::Ref<QdrTween> running = c->tween;
        ASSERT_NE(running, nullptr) << k.what;
        c->kill();
        EXPECT_EQ(c->tween, nullptr) << k.what;
        EXPECT_FALSE(listed(running)) << k.what;
        const double y = c->get_y();
        step(60);
        EXPECT_FALSE(c->get_exists()) << k.what;
        EXPECT_EQ(c->get_y(), y) << k.what;
        EXPECT_EQ(c->tween, nullptr) << k.what;
    }
}

TEST_F(CatTest, ASpawnOfAMovingCatReplacesItsTween) {
    qdr::Ref<Cat> c = cat();
    c->spawn();
    step(3);
    qdr::Ref<QdrTween> first = c->tween;
    c->spawn();
    EXPECT_FALSE(listed(first));
    EXPECT_TRUE(listed(c->tween));
    settle(c);
    EXPECT_LE(c->get_y(), QdrG::height - 0.33 * c->get_height());
}

} // namespace
