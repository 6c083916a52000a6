/*
 * Tests a flicker that toggles an object's visibility at an interval, for a set time or until
 * stopped. A static call starts it and returns a record taken from a pool; the object is then the
 * key for asking whether it flickers and for stopping it. Game frames drive the record's timer,
 * which goes away with the state it was started in, while the tie between object and record lasts
 * until it is stopped. The tests count toggles and completions through the two callbacks and step
 * the game 1/60 s at a time.
 */
#include "engine/effects/QdrFlicker.h"
#include "engine/QdrG.h"
#include "engine/QdrObject.h"
#include "engine/QdrState.h"
#include "tests/support/GameFixture.h"

#include <vector>

namespace {

class FlickerState : public QdrState {
public:
    const QdrClass* get_qdrClass() const override { return QdrClass::of<FlickerState>(); }
};

class QdrFlickerTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // Registered first, since start is given the class and not an instance.
        QdrClass::define<FlickerState>("tests.FlickerState");
        start(QdrClass::of<FlickerState>());
        frame(0);
        object = qdr::make<QdrObject>(0, 0, 10, 10);
    }
    void TearDown() override {
        // A flicker can outlive its state, and its callbacks point back into this fixture, so it
        // is ended before the game is taken down.
        QdrFlicker::stopFlickering(object.get());
        GameFixture::TearDown();
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            frame(1000.0 / 60);
        }
    }
    // Progress callback counting toggles, completion callback counting completions.
    QdrFlicker::Callback countToggles() {
        return [this](QdrFlicker&) { ++toggles; };
    }
    QdrFlicker::Callback countCompletions() {
        return [this](QdrFlicker&) { ++completions; };
    }

    qdr::Ref<QdrObject> object;
    int toggles = 0;
    int completions = 0;
};

TEST_F(QdrFlickerTest, CompletedFlickerTogglesItsLoopsThenShowsTheEndVisibility) {
    struct Case {
        double duration;
        bool endVisibility;
        int toggles;
    };
    // 1 / 0.04 is 25 loops; a negative duration counts by its size.
    const Case cases[] = {{1, true, 25}, {-1, true, 25}, {0.2, false, 5}};
    for (const Case& c : cases) {
        toggles = 0;
        completions = 0;
        object->set_visible(true);
        QdrFlicker::flicker(object, c.duration, 0.04, c.endVisibility, true, countCompletions(),
                            countToggles());
        EXPECT_TRUE(QdrFlicker::isFlickering(object.get()));
        steps(120);
        EXPECT_EQ(toggles, c.toggles) << c.duration;
        EXPECT_EQ(completions, 1) << c.duration;
        // 25 and 5 flips are both odd and would leave a visible object hidden, so a visible end
        // comes from endVisibility being applied after the last one.
        EXPECT_EQ(object->get_visible(), c.endVisibility) << c.duration;
        EXPECT_FALSE(QdrFlicker::isFlickering(object.get()));
    }
}

TEST_F(QdrFlickerTest, ShortDurationFlickersUntilStoppedAndStopShowsTheObject) {
    // 0.01 / 0.04 is less than one loop. It counts as 0 loops, which means no end and not a run
    // that is over at once.
    qdr::Ref<QdrFlicker> f =
        QdrFlicker::flicker(object, 0.01, 0.04, false, true, countCompletions(), countToggles());
    steps(240);
    EXPECT_GT(toggles, 50);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(QdrFlicker::isFlickering(object.get()));
    QdrFlicker::stopFlickering(object.get());
    // Stopping shows the object whatever endVisibility says; false was passed here.
    EXPECT_TRUE(object->get_visible());
    EXPECT_FALSE(QdrFlicker::isFlickering(object.get()));
    EXPECT_FALSE(f->object);
    const int before = toggles;
    steps(10);
    EXPECT_EQ(toggles, before);
    EXPECT_EQ(completions, 0);
}

TEST_F(QdrFlickerTest, RestartKeepsOrReplacesTheRunningFlicker) {
    qdr::Ref<QdrFlicker> first = QdrFlicker::flicker(object, 1, 0.04, true, true, countCompletions());
    steps(3);
    // Without a forced restart the call returns the running record and ignores the new settings.
    EXPECT_EQ(QdrFlicker::flicker(object, 5, 0.5, false, false), first);
    EXPECT_EQ(first->duration, 1);
    object->set_visible(false);
    qdr::Ref<QdrFlicker> second = QdrFlicker::flicker(object, 0.5, 0.1);
    EXPECT_EQ(second, first); // the pool hands the same record back
    EXPECT_EQ(second->duration, 0.5);
    // Replacing a flicker shows the object again, although it was hidden by hand just before.
    EXPECT_TRUE(object->get_visible());
    steps(120);
    EXPECT_EQ(completions, 0); // the first run's completion is gone with it
    EXPECT_FALSE(QdrFlicker::isFlickering(object.get()));
}

TEST_F(QdrFlickerTest, IntervalOfZeroTogglesOncePerStepAlsoBeforeTheFirstStep) {
    QdrG::elapsed = 0; // as in a first state's create, before any step
    qdr::Ref<QdrFlicker> f =
        QdrFlicker::flicker(object, 0.1, 0, true, true, countCompletions(), countToggles());
    // A zero interval becomes one step of 1/60 s and cannot come from elapsed, which is 0 here.
    // The 0.1 s run is then six loops.
    EXPECT_EQ(f->interval, 1000.0 / 60 / 1000);
    steps(4); // the first frame after start-up runs no step
    EXPECT_EQ(toggles, 3);
    steps(10);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(toggles, 6); // one a step until the 0.1 s run completes
}

TEST_F(QdrFlickerTest, CallbacksThatStopOrRestartTheirOwnFlickerLeaveEveryRecordIntact) {
    // Stopped from its own progress callback: no completion, no further toggles.
    QdrFlicker::flicker(object, 1, 0.04, false, true, countCompletions(), [this](QdrFlicker& f) {
        ++toggles;
        QdrFlicker::stopFlickering(f.object.get());
    });
    steps(60);
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(object->get_visible());

    // Completion starts a new flicker on the same object: the new one runs on.
    toggles = 0;
    QdrFlicker::flicker(object, 0.08, 0.04, true, true, [this](QdrFlicker& f) {
        ++completions;
        // The record still knows its object while its completion callback runs. Duration 0 makes
        // the new flicker endless, and it is the only one that counts toggles.
        QdrFlicker::flicker(f.object, 0, 0.04, true, true, nullptr, countToggles());
    });
    steps(20);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(QdrFlicker::isFlickering(object.get()));
    EXPECT_GT(toggles, 3);
}

TEST_F(QdrFlickerTest, NullAndUnknownObjectsAreIgnored) {
    EXPECT_FALSE(QdrFlicker::flicker(nullptr));
    EXPECT_FALSE(QdrFlicker::isFlickering(nullptr));
    EXPECT_FALSE(QdrFlicker::isFlickering(object.get()));
    QdrFlicker::stopFlickering(nullptr);
    QdrFlicker::stopFlickering(object.get());
    EXPECT_TRUE(object->get_visible());
}

TEST_F(QdrFlickerTest, StateSwitchLeavesTheFlickerBoundUntilStopped) {
    QdrFlicker::flicker(object, 1, 0.04, false, true, countCompletions(), countToggles());
    steps(5);
    QdrG::switchState(qdr::make<FlickerState>());
    steps(60);
    // Sixty steps let the switch take place before the count is read.
    const int afterSwitch = toggles;
    steps(10);
    EXPECT_EQ(toggles, afterSwitch); // its timer is gone with the old state
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(QdrFlicker::isFlickering(object.get()));
    QdrFlicker::stopFlickering(object.get());
    EXPECT_FALSE(QdrFlicker::isFlickering(object.get()));
    EXPECT_TRUE(object->get_visible());
}

} // namespace
