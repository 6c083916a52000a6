#include "game/ApplicationMain.h"
#include "tests/app/PlayDriver.h"
#include "tests/app/ScriptedGame.h"
#include "tests/support/LoadedLibraries.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

std::filesystem::path shotDir() {
    const char* dir = std::getenv("QDR_SHOT_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::current_path() / "screenshots";
}

std::filesystem::path expectations() {
    const char* data = std::getenv("QDR_TEST_DATA");
    return std::filesystem::path(data ? data : "tests/data") / "screens" / "regions.txt";
}

// The whole game as the executable runs it, scripted (tests/app/ScriptedGame.h), with the pictures it
// showed compared with the regions kept in the tests. QDR_FRAME_TIMES=<file> writes the run's frame
// times there (FrameTimes), for tools/web/page-figures.py to set beside the page's.
TEST(EndToEnd, TheGameRunsFromTheIntroThroughPlayAndGameOverToQuit) {
    PlayDriver d;
    d.set_shotDir(shotDir());
    d.set_onAttach(testsupport::pinLoadedLibraries);
    ScriptedGame script;
    script.addSteps(d);
    FrameTimes times;
    const char* timesFile = std::getenv("QDR_FRAME_TIMES");
    if (timesFile && *timesFile) {
        d.set_onFrameTimed([&times](const PlayDriver::FrameTime& t) { times.add(t); });
    }

    const int status = d.run([] { return ApplicationMain::processEntry(); });
    EXPECT_TRUE(d.finished()) << "stopped at " << d.currentStep();
    EXPECT_EQ(status, 0);
    ScriptedGame::checkPictures();
    std::cout << "ran " << d.frames() << " frames, " << d.seconds() << " s of game time\n";
    if (timesFile && *timesFile) {
        std::ofstream out(timesFile);
        for (const std::string& line : times.lines()) {
            out << line << "\n";
        }
    }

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
