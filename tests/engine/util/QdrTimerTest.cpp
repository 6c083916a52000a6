/*
 * Drives timers by hand: each update is told how many seconds have passed, so no test waits on a
 * clock. Starting a timer puts it in its manager's list, and finishing, cancelling or a state
 * switch takes it out. Callbacks run inside update or completeAll and may cancel or pause their
 * own timer, which both calls must withstand. The fixture starts the engine before making the
 * manager and destroys the manager before shutdown.
 */
#include "engine/util/QdrTimer.h"
#include "engine/QdrG.h"
#include "engine/QdrState.h"
#include "engine/QdrSubState.h"
#include "engine/system/frontEnds/SignalFrontEnd.h"
#include "engine/util/QdrTimerManager.h"

#include <gtest/gtest.h>

namespace {

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        QdrG::staticInit();
        manager = qdr::make<QdrTimerManager>();
    }
    void TearDown() override {
        // The manager reacts to the engine's state signal, so it is destroyed while the engine is
        // still up.
        manager->destroy();
        manager = nullptr;
        QdrG::shutdown();
    }
    qdr::Ref<QdrTimer> timer() { return qdr::make<QdrTimer>(manager); }

    qdr::Ref<QdrTimerManager> manager;
};

} // namespace

TEST_F(TimerTest, DefaultStartRunsOneLoopOfOneSecond) {
    int calls = 0;
    qdr::Ref<QdrTimer> t = timer();
    t->start(1, [&calls](QdrTimer&) { ++calls; });
    manager->update(0.5);
    EXPECT_EQ(calls, 0);
    // Two halves reach the limit of 1 exactly, which already counts as a finished loop.
    manager->update(0.5);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(t->finished);
    EXPECT_FALSE(t->active);
    EXPECT_TRUE(manager->get_timers().empty());
}

TEST_F(TimerTest, LoopCountsAndSurplus) {
    struct Case {
        double time;
        int loops;
        double update;
        int loopsCounted;
        double counter;
        bool finished;
    };
    // In the first case 1.75 s holds three loops of 0.5 s with 0.25 s left over. In the second,
    // the timer stops after its two loops of 1 s, and the other 3 s of the update stay in the
    // counter.
    for (const Case& c : {Case{0.5, 0, 1.75, 3, 0.25, false}, Case{1, 2, 5, 2, 3, true}}) {
        int calls = 0;
        qdr::Ref<QdrTimer> t = timer();
        t->start(
            c.time, [&calls](QdrTimer&) { ++calls; }, c.loops);
        manager->update(c.update);
        EXPECT_EQ(t->get_elapsedLoops(), c.loopsCounted);
        EXPECT_DOUBLE_EQ(t->get_elapsedTime(), c.counter);
        EXPECT_EQ(t->finished, c.finished);
        // One update makes one callback however many loops it covers, so a callback that needs the
        // count must read the elapsed loops.
        EXPECT_EQ(calls, 1);
        t->cancel();
    }
}

TEST_F(TimerTest, ZeroTimeEndlessTimerCompletesOneLoopPerUpdate) {
    int calls = 0;
    qdr::Ref<QdrTimer> t = timer();
    t->start(
        0, [&calls](QdrTimer&) { ++calls; }, 0);
    // A loop of zero length uses up no time, so an endless timer could loop forever within one
    // update; it is held to one loop per call.
    manager->update(0.1);
    manager->update(0.1);
    EXPECT_EQ(t->get_elapsedLoops(), 2);
    EXPECT_EQ(calls, 2);
    // Dividing elapsed time by a length of zero would give NaN, so zero is expected instead.
    EXPECT_EQ(t->get_progress(), 0);
}

TEST_F(TimerTest, NegativeArgumentsAreTakenByAbsoluteValueAndResetRestarts) {
    qdr::Ref<QdrTimer> t = timer();
    t->start(-2, nullptr, -3);
    EXPECT_EQ(t->time, 2);
    EXPECT_EQ(t->loops, 3);
    manager->completeAll();
    EXPECT_TRUE(t->finished);
    // Reset starts the timer again with its stored length and puts it back in the list it left on
    // finishing.
    t->reset();
    EXPECT_TRUE(t->active);
    EXPECT_EQ(t->time, 2);
    EXPECT_EQ(t->get_elapsedLoops(), 0);
    EXPECT_EQ(manager->get_timers().size(), 1u);
}

TEST_F(TimerTest, CancelFromItsOwnCallbackStopsFurtherLoops) {
    int calls = 0;
    qdr::Ref<QdrTimer> t = timer();
    t->start(
        1,
        [&calls](QdrTimer& self) {
            if (++calls == 2) {
                self.cancel();
            }
        },
        5);
    for (int i = 0; i < 5; ++i) {
        manager->update(1);
    }
    EXPECT_EQ(calls, 2);
}

TEST_F(TimerTest, CompleteAllRunsRemainingLoopsAndLeavesEndlessOnesAlone) {
    int counted = 0;
    int endless = 0;
    qdr::Ref<QdrTimer> a = timer();
    a->start(
        1, [&counted](QdrTimer&) { ++counted; }, 3);
    qdr::Ref<QdrTimer> b = timer();
    b->start(
        1, [&endless](QdrTimer&) { ++endless; }, 0);
    manager->update(1);
    // The first update ran one loop of each timer. This call runs the two that the first timer has
    // left and skips the endless one, which has no last loop to reach.
    manager->completeAll();
    EXPECT_EQ(counted, 3);
    EXPECT_TRUE(a->finished);
    EXPECT_EQ(endless, 1);
    b->cancel();
}

TEST_F(TimerTest, CompleteAllEndsWhenACallbackPausesItsTimer) {
    int calls = 0;
    qdr::Ref<QdrTimer> t = timer();
    t->start(
        1,
        [&calls](QdrTimer& self) {
            ++calls;
            self.active = false;
        },
        5);
    // The callback pauses the timer without finishing it, so waiting for the finished flag alone
    // would never end.
    manager->completeAll();
    EXPECT_EQ(calls, 1);
    t->cancel();
}

TEST_F(TimerTest, StateSwitchClearsTheListAndATimerStartedAgainRuns) {
    qdr::Ref<QdrTimerManager> global = qdr::make<QdrTimerManager>();
    int calls = 0;
    qdr::Ref<QdrTimer> t = qdr::make<QdrTimer>(global);
    t->start(1, [&calls](QdrTimer&) { ++calls; });
    // The list and the timer's own flag must be cleared together, so that a later start can list
    // the timer again.
    QdrG::signals->stateSwitched->dispatch();
    EXPECT_TRUE(global->get_timers().empty());
    EXPECT_FALSE(t->get_inManager());
    t->start(1, [&calls](QdrTimer&) { ++calls; });
    global->update(1);
    EXPECT_EQ(calls, 1);
    // TearDown handles just the fixture's manager, so this one is destroyed here.
    global->destroy();
}

TEST_F(TimerTest, ATimerDroppedByItsOwnerStaysValidWhileListed) {
    int calls = 0;
    {
        // The inner scope drops the test's reference; the manager's list then keeps the timer
        // alive until it fires.
        qdr::Ref<QdrTimer> t = timer();
        t->start(1, [&calls](QdrTimer&) { ++calls; });
    }
    manager->update(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(TimerTest, SwapRemovalMovesTheLastTimer) {
    qdr::Ref<QdrTimer> a = timer();
    qdr::Ref<QdrTimer> b = timer();
    qdr::Ref<QdrTimer> c = timer();
    a->start();
    b->start();
    c->start();
    // Removal moves the last entry into the gap, turning a, b, c into c, b. The list doesn't keep
    // the order in which timers were started.
    a->cancel();
    ASSERT_EQ(manager->get_timers().size(), 2u);
    EXPECT_EQ(manager->get_timers()[0], c);
    EXPECT_EQ(manager->get_timers()[1], b);
    b->cancel();
    c->cancel();
}

// Objects that one Ref holds run the calls that keep themselves alive and are left with that one reference.
TEST_F(TimerTest, ObjectsSurviveTheirOwnCalls) {
    qdr::Ref<QdrTimerManager> local = qdr::make<QdrTimerManager>();
    local->update(0.1);
    // A count of one shows that the temporary reference held during the call was released and the
    // owner's was not.
    EXPECT_EQ(local->refCount(), 1u);

    // This timer has no manager, so the test calls its update directly.
    qdr::Ref<QdrTimer> loose = qdr::make<QdrTimer>();
    loose->start(0.1);
    loose->update(0.2);
    EXPECT_TRUE(loose->finished);
    EXPECT_EQ(loose->refCount(), 1u);

    qdr::Ref<QdrState> state = qdr::make<QdrState>();
    state->tryUpdate(0.1);
    state->openSubState(qdr::make<QdrSubState>());
    state->tryUpdate(0.1);
    EXPECT_EQ(state->refCount(), 1u);
    state->destroy();
}
