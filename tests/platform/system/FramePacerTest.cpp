#include "platform/system/FramePacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using platform::FramePacer;

namespace {

// Runs a simulated loop from t0 for `seconds`: the clock advances by `step` between polls, and each
// dispatched frame costs `work` (plus `stall` once, one second in). Returns the frames dispatched.
int simulate(FramePacer& p, double seconds, double step, double work, double stall = 0, double t0 = 0) {
    int frames = 0;
    bool stalled = false;
    for (double t = t0; t < t0 + seconds;) {
        if (p.due(t)) {
            p.frameDispatched(t);
            ++frames;
            t += work;
            if (stall > 0 && !stalled && t >= t0 + 1) {
                t += stall;
                stalled = true;
            }
        } else {
            t += std::min(step, p.untilNext(t));
        }
    }
    return frames;
}

TEST(FramePacerTest, KeepsTheRateWhateverThePollingAndWorkCost) {
    struct Case {
        double fps;
        double step;
        double work;
        int frames;
    };
    const Case cases[] = {
        {60, 0.0001, 0.002, 300}, {60, 0.001, 0.010, 300},
        {60, 0.007, 0.0, 300}, // 144 Hz vsync-like polling
        {10, 0.001, 0.005, 50},   {30, 0.0005, 0.030, 150},
    };
    for (const Case& c : cases) {
        FramePacer p(c.fps);
        EXPECT_NEAR(simulate(p, 5.0, c.step, c.work), c.frames, 1) << c.fps << " fps, step " << c.step;
    }
}

TEST(FramePacerTest, LateFramesDoNotAccumulateDrift) {
    // Every frame starts 12 ms after its deadline: the deadlines stay on the grid.
    FramePacer p(60);
    int frames = 0;
    double t = 0;
    while (t < 5.0) {
        if (p.due(t)) {
            p.frameDispatched(t);
            ++frames;
            t += p.untilNext(t) + 0.012;
        } else {
            t += p.untilNext(t);
        }
    }
    EXPECT_NEAR(frames, 300, 1);
}

TEST(FramePacerTest, AShortStallIsCaughtUpALongOneIsDropped) {
    FramePacer shortStall(60);
    EXPECT_NEAR(simulate(shortStall, 5.0, 0.001, 0.001, 0.050), 300, 1);
    FramePacer longStall(60);
    // Half a second lost: those frames are not replayed in a burst.
    EXPECT_NEAR(simulate(longStall, 5.0, 0.001, 0.001, 0.5), 270, 2);
}

TEST(FramePacerTest, TheLastDeadlineIsTheFramesPlaceOnTheGridUntilAStallDropsIt) {
    FramePacer p(10);
    p.frameDispatched(1.0);
    EXPECT_DOUBLE_EQ(p.lastDeadline(), 1.0);
    p.frameDispatched(1.13); // late, caught up: still its own deadline
    EXPECT_DOUBLE_EQ(p.lastDeadline(), 1.1);
    p.frameDispatched(1.25);
    EXPECT_DOUBLE_EQ(p.lastDeadline(), 1.2);
    p.frameDispatched(4.0); // more than the lag allowance: the grid restarts here
    EXPECT_DOUBLE_EQ(p.lastDeadline(), 4.0);
    EXPECT_NEAR(p.untilNext(4.0), 0.1, 1e-9);
}

TEST(FramePacerTest, ChangingTheRateTakesEffectFromTheLastFrame) {
    FramePacer p(60);
    EXPECT_NEAR(simulate(p, 1.0, 0.001, 0.001), 60, 1);
    p.set_frameRate(10);
    EXPECT_NEAR(simulate(p, 5.0, 0.001, 0.001, 0, 1.0), 50, 1);
    p.set_frameRate(60);
    EXPECT_NEAR(simulate(p, 1.0, 0.001, 0.001, 0, 6.0), 60, 1);
}

TEST(FramePacerTest, IgnoresRatesThatAreNotPositiveNumbers) {
    FramePacer p(60);
    for (double bad : {0.0, -5.0, static_cast<double>(NAN), static_cast<double>(INFINITY)}) {
        p.set_frameRate(bad);
        EXPECT_EQ(p.get_frameRate(), 60);
    }
}

} // namespace
