// The scripted game of tests/app/ScriptedGame.h played in the browser's page: the real game's entry, the
// browser's frame loop, the script's input through the platform's event feed (keys, a virtual pad) on
// simulated time that a frame at a time moves on by the game's frame period. The browser's loop outlives
// main, so the outcome is told on the console once the game ends its loop: every check that failed, the
// play's verdicts and score, the frame times of each phase (FrameTimes) and, last, a line
// "play page: passed" or "play page: failed" that tools/web/play.py waits for.
#include "core/QdrAssert.h"
#include "game/ApplicationMain.h"
#include "tests/app/FrameTimes.h"
#include "tests/app/PlayDriver.h"
#include "tests/app/ScriptedGame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <string>

namespace {

// Outlive main: the browser runs the frames after it has gone.
struct PageRun {
    PlayDriver driver;
    ScriptedGame script;
    FrameTimes times;
    std::size_t decodedAtGet = 0;
    bool reported = false;

    // The frame that just ended: when it began on the page's clock (performance.now(), which steady_clock
    // follows here), for tools/web/page-figures.py to match with what the page's WebGL calls did in it.
    void timed(const PlayDriver::FrameTime& t) {
        const double nowMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        qdr::Ref<qdr::DefaultAssetLibrary> lib = scriptedGameLibrary();
        const std::size_t decoded = lib ? lib->imagesDecodedAtGet() : 0;
        times.add(t, nowMs - t.sinceLastMs, decoded - decodedAtGet);
        decodedAtGet = decoded;
    }

    void report() {
        if (reported) {
            return;
        }
        reported = true;
        EXPECT_TRUE(driver.finished()) << "stopped at " << driver.currentStep();
        ScriptedGame::checkPictures();
        std::string verdicts;
        for (const Player::Track* t : script.player.order) {
            verdicts += t->verdict;
        }
        std::printf("play page: verdicts %s score %d\n", verdicts.c_str(),
                    script.first ? static_cast<int>(script.first->scoreValue) : -1);
        std::printf("play page: ran %llu frames, %.1f s of game time\n",
                    static_cast<unsigned long long>(driver.frames()), driver.seconds());
        for (const std::string& line : times.lines()) {
            std::printf("play page: %s\n", line.c_str());
        }
        // Outside a test GoogleTest keeps the failures in its ad hoc result (and prints each as it comes).
        const bool failed = testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed();
        std::printf("play page: %s\n", failed ? "failed" : "passed");
        std::fflush(stdout);
    }
};

PageRun& pageRun() {
    static PageRun run;
    return run;
}

} // namespace

int main() {
    std::setlocale(LC_ALL, "C");
    qdr::setAssertHandler(&qdr::throwingAssertHandler);
    PageRun& run = pageRun();
    run.script.addSteps(run.driver);
    run.driver.set_framePeriod(1.0 / ApplicationMain::FRAME_RATE);
    run.driver.set_onFrameTimed([](const PlayDriver::FrameTime& t) { pageRun().timed(t); });
    run.driver.set_onEnd([] { pageRun().report(); });
    const int status = run.driver.run([] { return ApplicationMain::processEntry(); });
    // Reached when the game could not start its loop: the browser's loop never returns here.
    EXPECT_EQ(status, 0) << "the game did not start";
    run.report();
    return status;
}
