/*
 * Drives tweens by hand through a manager and checks their values, flags and callback order.
 * Options from recording("x") write entries such as "x.start" and "x.complete" to the shared
 * journal, step() advances the manager by a time, optionally several times over, and listed()
 * tells whether the manager still holds a tween. Tweens made with manager->num() are listed at
 * once, while those built directly have to be started with tween() and reach the manager through a
 * chain. As the journal keeps growing, tests clear it before a phase they want to see alone.
 */
#include "engine/tweens/misc/NumTween.h"
#include "tests/support/TweenTestSupport.h"

#include <cmath>
#include <limits>

namespace {

using Journal = std::vector<std::string>;

class TweenBaseTest : public TweenFixture {};

} // namespace

TEST_F(TweenBaseTest, OneshotWithDelayRunsTheDocumentedSequence) {
    qdr::TweenOptions o = recording("t");
    o.startDelay = 0.5;
    qdr::Ref<qdr::NumTween> t = manager->num(0, 1, 1, o);
    struct Row {
        double scale;
        Journal events;
    };
    // One row per quarter second. At 0.5 the time only equals the delay, so there is an update but
    // no start; at 0.75 the scale is (0.75 - 0.5) / 1 = 0.25 and the start fires before the
    // update.
    const Row rows[] = {
        {0, {}},
        {0, {"t.update"}},
        {0.25, {"t.start", "t.update"}},
        {0.5, {"t.update"}},
        {0.75, {"t.update"}},
    };
    for (const Row& row : rows) {
        journal.clear();
        step(0.25);
        EXPECT_DOUBLE_EQ(t->scale, row.scale);
        EXPECT_EQ(journal, row.events);
    }
    journal.clear();
    // The sixth step reaches 1.5 s, the delay plus the duration. The run ends there, and its last
    // step reports a completion in place of an update.
    step(0.25);
    EXPECT_EQ(journal, (Journal{"t.complete"}));
    EXPECT_EQ(t->scale, 1);
    EXPECT_EQ(t->executions, 1);
    EXPECT_EQ(t->get_secondsSinceStart(), 1.5);
    EXPECT_FALSE(t->get_active());
    EXPECT_FALSE(listed(t));
    EXPECT_FALSE(t->onComplete); // destroyed
}

TEST_F(TweenBaseTest, RunInOneUpdateStartsAndCompletesWithoutUpdate) {
    for (bool back : {false, true}) {
        journal.clear();
        qdr::TweenOptions o = recording("t");
        o.type = QdrTween::ONESHOT | (back ? QdrTween::BACKWARD : 0);
        qdr::Ref<qdr::NumTween> t = manager->num(0, 1, 1, o);
        // Five seconds against a duration of one ends the run within a single step. The scale
        // still stops at its end, which is 0 for a backward run.
        step(5);
        EXPECT_EQ(journal, (Journal{"t.start", "t.complete"}));
        EXPECT_EQ(t->scale, back ? 0 : 1);
    }
}

TEST_F(TweenBaseTest, TypeValuesAreNormalised) {
    qdr::Ref<qdr::NumTween> t = manager->num(0, 1, 1);
    struct Case {
        std::int32_t in, out;
        bool backward;
    };
    // 16 is the backward bit. Zero turns into 8 and a bare 16 gains a mode to become 16 + 1 = 17,
    // while 20 = 16 + 4 and 2 already carry a mode and stay as they are.
    for (Case c : {Case{0, 8, false}, Case{16, 17, true}, Case{20, 20, true}, Case{2, 2, false}}) {
        EXPECT_EQ(t->set_type(c.in), c.out);
        EXPECT_EQ(t->get_type(), c.out);
        EXPECT_EQ(t->backward, c.backward);
    }
}

TEST_F(TweenBaseTest, DelaysAreAbsoluteAndPercentSetterReturnsTime) {
    qdr::TweenOptions o;
    o.startDelay = -0.5;
    o.loopDelay = -2;
    qdr::Ref<qdr::NumTween> t = manager->num(0, 1, 2, o);
    EXPECT_EQ(t->get_startDelay(), 0.5);
    EXPECT_EQ(t->get_loopDelay(), 2);
    // The returned time includes the start delay: 0.5 + 0.25 * 2 = 1.0 s. The getter takes the
    // delay off again, (1.0 - 0.5) / 2 = 0.25.
    EXPECT_EQ(t->set_percent(0.25), 1.0);
    EXPECT_EQ(t->get_percent(), 0.25);
}

TEST_F(TweenBaseTest, LoopingRestartsAtZeroAndWaitsItsLoopDelay) {
    qdr::TweenOptions o = recording("t");
    o.type = QdrTween::LOOPING;
    o.loopDelay = 0.5;
    qdr::Ref<qdr::NumTween> t = manager->num(0, 1, 1, o);
    step(0.5);
    step(0.75); // 1.25: run ends, the overshoot is not carried
    EXPECT_EQ(t->executions, 1);
    EXPECT_TRUE(t->get_active());
    EXPECT_EQ(t->get_secondsSinceStart(), 0);
    journal.clear();
    step(0.25); // inside the loop delay
    EXPECT_TRUE(journal.empty());
    step(0.5); // 0.75: 0.25 into the second run
    EXPECT_DOUBLE_EQ(t->scale, 0.25);
    EXPECT_EQ(journal, (Journal{"t.start", "t.update"}));
}

TEST_F(TweenBaseTest, PingpongAlternatesAndBackwardFlagSetsTheFirstDirection) {
    for (bool back : {false, true}) {
        qdr::TweenOptions o;
        o.type = QdrTween::PINGPONG | (back ? QdrTween::BACKWARD : 0);
        qdr::Ref<qdr::NumTween> t = manager->num(0, 10, 1, o);
        std::vector<double> values;
        for (int i = 0; i < 6; ++i) {
            step(0.5);
            values.push_back(t->value);
        }
        // Each run: 0.5 then the end; the direction flips after every run.
        const std::vector<double> forward{5, 10, 5, 0, 5, 10};
        const std::vector<double> reverse{5, 0, 5, 10, 5, 0};
        EXPECT_EQ(values, back ? reverse : forward);
        // Without this the endless tween of the first pass would go on running beside the second
        // one.
        t->cancel();
    }
}

TEST_F(TweenBaseTest, ZeroDurationStaysInactiveAndWaitZeroStopsAChain) {
    qdr::Ref<qdr::NumTween> zero = manager->num(0, 1, 0, recording("z"));
    // A duration of zero never activates the tween, so it neither starts nor completes, yet it
    // keeps its place in the manager's list.
    step(1, 3);
    EXPECT_FALSE(zero->get_active());
    EXPECT_TRUE(listed(zero));
    EXPECT_TRUE(journal.empty());

    qdr::Ref<qdr::NumTween> a = manager->num(0, 1, 0.5, recording("a"));
    qdr::Ref<qdr::NumTween> b = qdr::make<qdr::NumTween>(recording("b"), manager);
    b->tween(0, 1, 0.5, nullptr);
    // The zero wait is itself a link that never finishes, so the chain stops there and b is never
    // reached, even with time to spare.
    a->wait(0).then(b);
    step(1, 3);
    EXPECT_EQ(journal, (Journal{"a.start", "a.complete"}));
}

TEST_F(TweenBaseTest, ChainsRunInOrderAndCancelStartsTheNext) {
    qdr::Ref<qdr::NumTween> a = manager->num(0, 1, 1, recording("a"));
    qdr::Ref<qdr::NumTween> b = manager->num(0, 1, 1, recording("b"));
    qdr::Ref<qdr::NumTween> c = manager->num(0, 1, 1, recording("c"));
    a->then(b).then(c);
    // A queued tween is taken out of the manager, ended, until the chain reaches it.
    EXPECT_FALSE(listed(b));
    EXPECT_FALSE(b->get_active());
    EXPECT_TRUE(b->finished);
    // The step that ends a only activates b; b gets no time from it, so the journal has no b.start
    // yet.
    step(1);
    EXPECT_EQ(journal, (Journal{"a.start", "a.complete"}));
    EXPECT_TRUE(listed(b));
    EXPECT_TRUE(b->get_active());
    // The count covers what is still queued behind b, which is c alone.
    EXPECT_EQ(b->get_chainLength(), 1u);
    journal.clear();
    // Cancelling a running link moves the chain on at once, without waiting for a step, and leaves
    // no completion of b in the journal.
    b->cancel();
    EXPECT_TRUE(c->get_active());
    EXPECT_TRUE(listed(c));
    step(2);
    EXPECT_EQ(journal, (Journal{"c.start", "c.complete"}));
}

TEST_F(TweenBaseTest, CancelChainStartsNoneAndSurvivesACycle) {
    qdr::Ref<qdr::NumTween> a = manager->num(0, 1, 1, recording("a"));
    qdr::Ref<qdr::NumTween> b = manager->num(0, 1, 1, recording("b"));
    a->then(b);
    a->cancelChain();
    step(2);
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(b->get_active());

    // Two persistent tweens chained to each other: each one's next tween is the other.
    qdr::TweenOptions o;
    o.type = QdrTween::PERSIST;
    qdr::Ref<qdr::NumTween> p = manager->num(0, 1, 1, o);
    qdr::Ref<qdr::NumTween> q = qdr::make<qdr::NumTween>(o, manager);
    q->tween(0, 1, 1, nullptr);
    p->then(q);
    step(1);
    // The link back is made only after p has finished, because then() ends the tween it is given
    // and would have stopped p in mid-run. The next step ends q and so starts p again, which
    // closes the ring.
    q->then(p);
    step(1);
    ASSERT_EQ(p->get_nextTweenInChain(), q);
    ASSERT_EQ(q->get_nextTweenInChain(), p);
    // Following the next links from p leads to q and back to p, so the walk has to stop by itself;
    // both tweens must be gone from the list afterwards.
    p->cancelChain();
    EXPECT_FALSE(listed(p));
    EXPECT_FALSE(listed(q));
}

TEST_F(TweenBaseTest, CancelInsideCallbacksIsSafe) {
    // Only the manager holds these tweens, so a use after free would show under the sanitizers.
    qdr::TweenOptions self;
    self.onComplete = [](QdrTween& t) { t.cancel(); };
    manager->num(0, 1, 1, self);
    // Cancels a tween that is already collected as finished in the same step (it finishes after b).
    QdrTween* victim = nullptr;
    qdr::TweenOptions other;
    // The pointer is captured by reference because the victim is created after this callback; it
    // must be set before the step that completes this tween.
    other.onComplete = [&victim](QdrTween&) { victim->cancel(); };
    manager->num(0, 1, 1, other);
    victim = manager->num(0, 1, 1, recording("v")).get();
    // Cancels itself from its own update.
    qdr::TweenOptions upd;
    upd.onUpdate = [](QdrTween& t) { t.cancel(); };
    // The duration of 2 keeps this tween unfinished after one second, so its update callback runs
    // and not its completion.
    manager->num(0, 1, 2, upd);
    step(1);
    EXPECT_TRUE(manager->get_tweens().empty());
    EXPECT_EQ(journal, (Journal{"v.start"})); // the victim's completion never fires
}

TEST_F(TweenBaseTest, ManagerFinishesInListOrderAfterTheWholePass) {
    qdr::Ref<qdr::NumTween> a = manager->num(0, 1, 1, recording("a"));
    qdr::Ref<qdr::NumTween> b = manager->num(0, 1, 1, recording("b"));
    step(1);
    // Completing a tween inside the pass would give a.start, a.complete, b.start, b.complete
    // instead. Finished tweens are collected first, so a completion callback sees the whole list
    // already advanced.
    EXPECT_EQ(journal, (Journal{"a.start", "b.start", "a.complete", "b.complete"}));
}

TEST_F(TweenBaseTest, ClearDestroysInSwapOrderWithoutCallbacks) {
    std::vector<std::string> order;
    std::vector<qdr::Ref<qdr::NumTween>> ts;
    for (const char* n : {"a", "b", "c", "d"}) {
        qdr::Ref<qdr::NumTween> t = manager->num(0, 1, 1, recording(n));
        ts.push_back(t);
    }
    // Each first slot in turn gets the last tween: a, d, c, b.
    std::vector<QdrTween*> seen;
    // Removal fills the gap with the last entry, so the list goes from a b c d to d b c, then c b,
    // then b. Code that removes while walking by index has to allow for this.
    while (!manager->get_tweens().empty()) {
        seen.push_back(manager->get_tweens().front().get());
        manager->remove(manager->get_tweens().front());
    }
    EXPECT_EQ(seen, (std::vector<QdrTween*>{ts[0].get(), ts[3].get(), ts[2].get(), ts[1].get()}));
    for (const qdr::Ref<qdr::NumTween>& t : ts) {
        EXPECT_FALSE(t->get_active());
        EXPECT_FALSE(t->onComplete);
    }
    EXPECT_TRUE(journal.empty());
}

TEST_F(TweenBaseTest, CompleteAllLeavesLoopsAndInactiveTweensAlone) {
    qdr::Ref<qdr::NumTween> once = manager->num(0, 10, 5, recording("once"));
    qdr::TweenOptions loop;
    loop.type = QdrTween::PINGPONG | QdrTween::BACKWARD;
    qdr::Ref<qdr::NumTween> ping = manager->num(0, 10, 5, loop);
    // Moves the one-shot tween to its end value at once but leaves its completion to the manager's
    // next pass, so the journal holds only the start. The looping tween is passed over.
    manager->completeAll();
    EXPECT_EQ(once->value, 10);
    EXPECT_TRUE(once->finished);
    EXPECT_EQ(journal, (Journal{"once.start"}));
    EXPECT_FALSE(ping->finished);
    // The length of this step does not matter; it only gives the manager a pass in which to finish
    // the tween.
    step(0.01);
    EXPECT_EQ(journal, (Journal{"once.start", "once.complete"}));
    EXPECT_FALSE(listed(once));
}

TEST_F(TweenBaseTest, ListedTwiceAdvancesTwiceAndRemoveTakesOneEntry) {
    qdr::Ref<qdr::NumTween> t = manager->num(0, 10, 1);
    // num() has already listed the tween, so this makes a second entry and every step counts
    // double: 2 * 0.25 of the way to 10 is 5.
    manager->add(t);
    step(0.25);
    EXPECT_DOUBLE_EQ(t->value, 5);
    // With false the tween loses one entry but is not destroyed, and the other entry keeps it
    // running.
    manager->remove(t, false);
    EXPECT_EQ(manager->get_tweens().size(), 1u);
    int visits = 0;
    manager->forEach([&visits](QdrTween&) { ++visits; });
    EXPECT_EQ(visits, 1);

    qdr::Ref<qdr::NumTween> loose = qdr::make<qdr::NumTween>(recording("l"), nullptr);
    loose->tween(0, 1, 1, nullptr);
    // A tween this manager never listed is still destroyed by the default form of remove(), which
    // clears its callbacks.
    manager->remove(loose);
    EXPECT_FALSE(loose->get_active());
    EXPECT_FALSE(loose->onStart);
}

TEST_F(TweenBaseTest, EaseSeesUnclampedProgressButTheRunEndsExactly) {
    std::vector<double> seen;
    qdr::TweenOptions o;
    o.ease = [&seen](double t) {
        seen.push_back(t);
        return t * 2;
    };
    qdr::Ref<qdr::NumTween> t = manager->num(0, 1, 1, o);
    step(0.75);
    step(0.75);
    // The ease receives the raw progress of 1.5 and answers 3, yet the value lands on 1, so an
    // ease function must cope with inputs above 1.
    EXPECT_EQ(seen, (std::vector<double>{0.75, 1.5}));
    EXPECT_EQ(t->value, 1);
}

TEST_F(TweenBaseTest, UnknownTypeOnlyCountsAndStaysActive) {
    qdr::TweenOptions o = recording("t");
    // No mode matches this type, so nothing restarts or removes the tween when a run ends: each
    // step past the end adds to the executions until cancel() stops it.
    o.type = 3;
    qdr::Ref<qdr::NumTween> t = manager->num(0, 1, 1, o);
    step(1);
    step(1);
    EXPECT_EQ(t->executions, 2);
    EXPECT_TRUE(t->get_active());
    t->cancel();
}
