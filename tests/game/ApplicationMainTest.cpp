#include "game/ApplicationMain.h"
#include "engine/QdrG.h"
#include "engine/QdrGame.h"
#include "engine/system/QdrSplash.h"
#include "engine/system/frontEnds/SignalFrontEnd.h"
#include "game/DocumentClass.h"
#include "game/IntroState.h"
#include "game/MainState.h"
#include "platform/core/FramePoll.h"
#include "platform/core/Trace.h"
#include "platform/display/LoaderInfo.h"
#include "platform/display/MovieClip.h"
#include "platform/media/SoundMixer.h"
#include "platform/net/SharedObject.h"
#include "platform/system/ErrorBox.h"
#include "platform/system/Lib.h"
#include "tests/game/GameAssetsSetUp.h"
#include "tests/support/LoadedLibraries.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

class ApplicationMainTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Lib::set_timerFunction([this] { return now; });
        setUpGameAssetsAndClasses();
        QdrG::staticInit();
    }
    void TearDown() override {
        platform::Lib::current()->removeChildren();
        if (QdrG::get_state()) {
            QdrG::get_state()->destroy();
        }
        QdrG::shutdown();
        platform::Lib::set_timerFunction(nullptr);
    }
    void frame(double ms) {
        now += ms;
        platform::Lib::stage().dispatchEnterFrame();
    }
    double now = 0;
};

} // namespace

TEST_F(ApplicationMainTest, StageReadyRunsThroughMainAndTheSplashIntoTheIntro) {
    ApplicationMain::onStageReady();
    ASSERT_EQ(platform::Lib::current()->get_numChildren(), 1);
    ASSERT_TRUE(QdrG::game);
    EXPECT_EQ(QdrG::width, platform::Lib::stage().get_stageWidth());
    EXPECT_EQ(QdrG::height, platform::Lib::stage().get_stageHeight());
    EXPECT_NE(dynamic_cast<QdrSplash*>(QdrG::get_state()), nullptr);
    frame(0);
    // The splash draws its logo, holds it and hands over after about 3.64 s.
    for (int i = 0; i < 400 && dynamic_cast<QdrSplash*>(QdrG::get_state()); ++i) {
        frame(17);
    }
    frame(17);
    EXPECT_NE(dynamic_cast<IntroState*>(QdrG::get_state()), nullptr);
    EXPECT_EQ(platform::Lib::stage().get_frameRate(), 60);
}

TEST_F(ApplicationMainTest, StageReadyGivesTheRootClipALoaderInfoOfItsOwn) {
    const qdr::Ref<platform::MovieClip>& root = platform::Lib::current();
    root->set_loaderInfo(nullptr);
    ApplicationMain::onStageReady();
    const qdr::Ref<platform::LoaderInfo> info = root->get_loaderInfo();
    ASSERT_TRUE(info);
    EXPECT_NE(platform::LoaderInfo::create(), info);
}

// A normal first start (no saved copy of the slot yet) has nothing to tell the user: from the splash
// through the intro into the menu nothing reaches the trace hook. The mixer is pumped with the frames, so
// the jingle ends on the test's clock; what opening a device says is the sound device tests' concern.
TEST_F(ApplicationMainTest, AFirstStartSaysNothing) {
    const std::string dir = testing::TempDir() + "qdr-first-start-" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    platform::SharedObject::set_baseDirectory(dir);
    platform::SoundMixer::set_manualMode(true);
    std::vector<std::string> said;
    platform::Trace::set_function([&](const std::string& v, const platform::PosInfos& at) {
        said.push_back(at.fileName + ":" + std::to_string(at.lineNumber) + ": " + v);
    });
    const auto step = [this] {
        platform::SoundMixer::pump(735);
        platform::SoundMixer::poll();
        frame(1000.0 / 60);
    };
    ApplicationMain::onStageReady();
    for (int i = 0; i < 3600 && !dynamic_cast<MainState*>(QdrG::get_state()); ++i) {
        step();
    }
    EXPECT_NE(dynamic_cast<MainState*>(QdrG::get_state()), nullptr);
    for (int i = 0; i < 1200; ++i) {
        step();
    }
    platform::Trace::set_function(nullptr);
    platform::SoundMixer::set_manualMode(false);
    platform::SharedObject::set_baseDirectory(std::nullopt);
    std::filesystem::remove_all(dir);
    EXPECT_TRUE(said.empty()) << said.size() << " lines, the first: " << said.front();
}

TEST_F(ApplicationMainTest, DocumentClassAnswersTheStageBeforeItIsOnTheList) {
    qdr::Ref<DocumentClass> doc = qdr::make<DocumentClass>();
    EXPECT_EQ(doc->get_stage(), &platform::Lib::stage());
}

// Memory that runs out while the game starts, in a frame's poll or in the game's step behind its error
// barrier, ends it as a start that fails: the error line, the box where one shows, 255, and no stack.
TEST(ApplicationMainDeathTest, MemoryRunningOutInAFrameEndsAsAFailedStart) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::vector<std::pair<const char*, std::function<void()>>> throwers = {
        {"a frame poll", [] { platform::FramePoll::add([] { throw std::bad_alloc(); }); }},
        {"the game's step", [] { QdrG::signals->preUpdate->add([] { throw std::bad_alloc(); }); }},
    };
    // Out without the exit's leak check: the GL driver, unloaded with the window, leaves allocations that
    // no suppression can name.
    for (const auto& [where, thrower] : throwers) {
        SCOPED_TRACE(where);
        EXPECT_EXIT(std::_Exit(ApplicationMain::processEntry(thrower)), ::testing::ExitedWithCode(255),
                    "^Error: out of memory\n$");
    }
}

// The box stands in for the one a player would close, so that a display that answers (a contributor's
// desktop) shows no test's box; the real box is checked under a virtual X server (FailedStart.py).
TEST(ApplicationMainDeathTest, StartUpErrorShowsTheBoxAndExitsWithMinusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
            platform::ErrorBox::set_standIn([](const std::string& message) {
                std::fprintf(stderr, "[box] %s\n", message.c_str());
                return true;
            });
            std::exit(ApplicationMain::processEntry());
        },
        ::testing::ExitedWithCode(255),
        "Error: SDL could not start: [^\n]*\n\\[box\\] SDL could not start: ");
}

// The game quits through its own exit path (the frame loop ended, then the process's exit with its static
// destructors and the sanitizers' checks) while a decode is under way, held inside by the hook for good:
// the thread is left to it, touching nothing the exit takes down, and the process ends with 0 and nothing on
// standard error (no sanitizer report).
TEST(ApplicationMainDeathTest, TheGameQuitsBesideADecodeHeldInProgress) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto quitBesideAHeldDecode = [] {
        std::unique_ptr<qdr::ImageDecodeThread> held;
        const int code = ApplicationMain::processEntry([&held] {
            testsupport::pinLoadedLibraries();
            qdr::EmbeddedCatalogue::registerResources();
            const std::optional<platform::ResourceInfo> picture =
                platform::EmbeddedResources::findByPath(MainState::BACKGROUND);
            if (!picture) {
                std::_Exit(3);
            }
            auto inside = std::make_shared<std::binary_semaphore>(0);
            auto never = std::make_shared<std::binary_semaphore>(0);
            held = std::make_unique<qdr::ImageDecodeThread>(
                std::vector<std::span<const std::uint8_t>>{picture->bytes},
                qdr::ImageDecodeThread::Options{.beforeDecode = [inside, never](std::size_t) {
                    inside->release();
                    never->acquire();
                }});
            inside->acquire();
            // Dropped as the game drops its decoder: the decode is left to the thread.
            held.reset();
            // The frame loop ends in its first frame.
            platform::FramePoll::add([] { platform::Lib::exit(); });
        });
        std::exit(code);
    };
    EXPECT_EXIT(quitBesideAHeldDecode(), ::testing::ExitedWithCode(0), "^$");
}
