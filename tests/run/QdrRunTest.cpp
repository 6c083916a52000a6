// The run call in programs of its own (death tests: each start opens a window and runs its loop): its steps
// and hooks in order, the teardown after the loop, the frames and the read-back asked for from outside,
// and the start-ups that fail.
#include "run/QdrRun.h"

#include "catalogue/DefaultAssetLibrary.h"
#include "engine/QdrG.h"
#include "engine/QdrGame.h"
#include "engine/QdrState.h"
#include "platform/assets/Assets.h"
#include "platform/core/Error.h"
#include "platform/display/BitmapData.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Sprite.h"
#include "platform/system/Lib.h"
#include "tests/support/LoadedLibraries.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qdrtest {

class FirstState : public QdrState {
public:
    const QdrClass* get_qdrClass() const override { return QdrClass::of<FirstState>(); }
};

} // namespace qdrtest

namespace {

const unsigned char kNote[] = {'h', 'i'};
const unsigned long long kNoteSize = sizeof kNote;
const platform::EmbeddedRecord kTable[] = {
    {"__ASSET__:file___ASSET__assets_note_txt", "assets/note.txt", kNote, &kNoteSize},
};

qdr::RunOptions smallWindow() {
    qdr::RunOptions o;
    o.width = 160;
    o.height = 120;
    o.title = "run test";
    o.package = {"Quadrillo", "RunTest", "org.quadrillo.runtest", "0"};
    o.records = {kTable};
    // The GL driver stays mapped to the exit, where the leak check names what it leaves (tests/lsan.supp).
    o.stageReady = testsupport::pinLoadedLibraries;
    return o;
}

// Ends the child with 0 when `steps` are those expected, else prints them and ends it with 1.
[[noreturn]] void exitWith(const std::vector<std::string>& steps, const std::vector<std::string>& expected) {
    if (steps == expected) {
        std::exit(0);
    }
    for (const std::string& step : steps) {
        std::fprintf(stderr, "%s\n", step.c_str());
    }
    std::exit(1);
}

// Each hook runs at its step, with what the steps before it made in place; after the loop the display list,
// the facade and the loader are gone.
TEST(QdrRunDeathTest, TheHooksRunAtTheirStepsAndTheTeardownFollowsTheLoop) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto child = [] {
        setenv("QDR_RUN_FRAMES", "3", 1);
        std::vector<std::string> steps;
        qdr::RunOptions o = smallWindow();
        o.package.file = ""; // the title's
        o.beforeStart = [&steps] {
            const bool bare = !platform::EmbeddedResources::findByPath("assets/note.txt");
            steps.push_back(bare ? "beforeStart" : "beforeStart: the tables stand already");
        };
        o.assetsReady = [&steps] {
            const bool tables = platform::EmbeddedResources::findByPath("assets/note.txt") &&
                                platform::EmbeddedResources::findByPath("quadrillo/sounds/beep.ogg");
            const bool library = platform::Assets::getLibrary("default") != nullptr;
            steps.push_back(tables && library ? "assetsReady" : "assetsReady: no tables or no library");
        };
        o.registerClasses = [&steps] {
            steps.push_back(QdrClass::of<qdrtest::FirstState>() ? "registerClasses: after the first state"
                                                                : "registerClasses");
        };
        o.stageReady = [&steps] {
            testsupport::pinLoadedLibraries();
            const auto& root = platform::Lib::current();
            const bool game =
                root->get_numChildren() == 1 && QdrG::game && root->getChildAt(0).get() == QdrG::game.get();
            const QdrClass* first = QdrClass::of<qdrtest::FirstState>();
            const bool named = first && first->get_name() == "qdrtest::FirstState";
            steps.push_back(game && named ? "stageReady" : "stageReady: no game of the first state");
            if (platform::Lib::get_file() != "run test") {
                steps.push_back("the package's file is " + platform::Lib::get_file());
            }
        };
        o.startFailed = [&steps] { steps.push_back("startFailed"); };
        const int code = qdr::run<qdrtest::FirstState>(o);
        steps.push_back("ended " + std::to_string(code));
        if (platform::Lib::current()->get_numChildren() != 0 || QdrG::game ||
            qdr::DefaultAssetLibrary::hasWorkerThread()) {
            steps.push_back("not torn down");
        }
        exitWith(steps, {"beforeStart", "assetsReady", "registerClasses", "stageReady", "ended 0"});
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

// QDR_RUN_READBACK: the last of the frames, as the window showed it, in a PNG file: the background colour
// and what the root draws.
TEST(QdrRunDeathTest, TheLastFrameIsReadBackToAPngFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // No pid in the name: the child runs this test again in a program of its own.
    const std::string file = testing::TempDir() + "qdr-run-readback.png";
    std::filesystem::remove(file);
    const auto child = [&file] {
        setenv("QDR_RUN_FRAMES", "2", 1);
        setenv("QDR_RUN_READBACK", file.c_str(), 1);
        qdr::RunOptions o = smallWindow();
        o.background = 0x3366CC;
        o.root = [] {
            auto square = qdr::make<platform::Sprite>();
            square->get_graphics()->beginFill(0xFFCC00);
            square->get_graphics()->drawRect(40, 30, 20, 20);
            return qdr::Ref<platform::DisplayObject>(square);
        };
        std::exit(qdr::run(o));
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove(file);
    const qdr::Ref<platform::BitmapData> frame = platform::BitmapData::fromBytes(png);
    ASSERT_TRUE(frame) << png.size() << " bytes in " << file;
    EXPECT_EQ(frame->get_width(), 160);
    EXPECT_EQ(frame->get_height(), 120);
    EXPECT_EQ(frame->getPixel(5, 5), 0x3366CC);
    EXPECT_EQ(frame->getPixel(50, 40), 0xFFCC00);
}

// A start-up that fails has its hook run, then the error box: 255, the hook before the error's line.
TEST(QdrRunDeathTest, AFailedStartRunsItsHookBeforeTheErrorBox) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto child = [] {
        qdr::RunOptions o = smallWindow();
        o.assetsReady = [] { throw platform::Error("no assets today"); };
        o.startFailed = [] { std::fprintf(stderr, "startFailed\n"); };
        std::exit(qdr::run(o));
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(255), "startFailed\nError: no assets today");
}

// What is asked from outside and cannot be done stops the program with its reason, never a run that
// passes for one.
TEST(QdrRunDeathTest, OutsideOptionsThatCannotBeMetStopTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* frames;
        const char* readBack;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"many", nullptr, 255, "Error: QDR_RUN_FRAMES is a count of frames above 0, not \"many\""},
        {"0", nullptr, 255, "QDR_RUN_FRAMES is a count of frames above 0, not \"0\""},
        {"12x", nullptr, 255, "QDR_RUN_FRAMES is a count of frames above 0, not \"12x\""},
        {nullptr, "/tmp/x.png", 255, "QDR_RUN_READBACK names the file for the last of QDR_RUN_FRAMES frames"},
        {"1", "/nonexistent-folder/x.png", 1,
         "the last frame could not be written to /nonexistent-folder/x.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.frames ? c.frames : "-") + " " + (c.readBack ? c.readBack : "-"));
        const auto child = [&c] {
            if (c.frames) {
                setenv("QDR_RUN_FRAMES", c.frames, 1);
            }
            if (c.readBack) {
                setenv("QDR_RUN_READBACK", c.readBack, 1);
            }
            std::exit(qdr::run(smallWindow()));
        };
        EXPECT_EXIT(child(), ::testing::ExitedWithCode(c.status), c.says);
    }
}

} // namespace
