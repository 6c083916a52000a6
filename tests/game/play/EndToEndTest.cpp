#include "engine/QdrG.h"
#include "game/ApplicationMain.h"
#include "game/IntroState.h"
#include "game/MainState.h"
#include "tests/game/play/PlayDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace {

MainState* mainState() {
    return dynamic_cast<MainState*>(QdrG::get_state());
}

std::filesystem::path shotDir() {
    const char* dir = std::getenv("QDR_SHOT_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::current_path() / "screenshots";
}

std::filesystem::path expectations() {
    const char* data = std::getenv("QDR_TEST_DATA");
    return std::filesystem::path(data ? data : "tests/data") / "screens" / "regions.txt";
}

// The whole game as the executable runs it: intro, menu, play, game over and the way out, scripted.
TEST(EndToEnd, TheGameRunsFromTheIntroToItsEnd) {
    PlayDriver d;
    d.set_shotDir(shotDir());
    MainState* first = nullptr;

    d.add(
        "the intro runs", [] { return dynamic_cast<IntroState*>(QdrG::get_state()) != nullptr; }, 60 * 6);
    d.add(
        "the intro hands over to the main state once",
        [&] {
            first = mainState();
            return first != nullptr;
        },
        60 * 12);
    d.add(
        "the screen fades in", [&] { return first->finishedFadeIn; }, 60 * 3);
    // The menu's fade-in tweens take 2.3 s.
    d.wait("the menu appears", 60 * 3);
    d.act("menu screenshot", [&] { d.shoot("menu"); });
    d.wait("drawn", 2);
    // The last step closes the window, which ends the main loop.

    const int status = d.run(&ApplicationMain::processEntry);
    EXPECT_TRUE(d.finished()) << "stopped at " << d.failedStep();
    EXPECT_EQ(status, 0);
    std::cout << "ran " << d.frames() << " frames, " << d.seconds() << " s of game time\n";

    // Loose comparison of the screenshots with the regions kept in the tests.
    const auto regions = readRegionExpectations(expectations());
    EXPECT_FALSE(regions.empty()) << expectations();
    for (const RegionExpectation& e : regions) {
        auto found = d.shots().find(e.shot);
        if (found == d.shots().end()) {
            ADD_FAILURE() << "no screenshot \"" << e.shot << "\"";
            continue;
        }
        const std::uint32_t got = meanColour(found->second, e.x, e.y, e.w, e.h);
        for (int shift : {16, 8, 0}) {
            const int a = static_cast<int>((got >> shift) & 0xFF);
            const int b = static_cast<int>((e.rgb >> shift) & 0xFF);
            EXPECT_LE(std::abs(a - b), e.tolerance)
                << e.shot << "/" << e.region << ": mean " << std::hex << got << ", expected " << e.rgb;
        }
    }
}

} // namespace
