#include "catalogue/DefaultAssetLibrary.h"
#include "catalogue/ImageDecodeThread.h"
#include "engine/QdrG.h"
#include "engine/system/QdrSplash.h"
#include "game/ApplicationMain.h"
#include "game/Arrow.h"
#include "game/Cat.h"
#include "game/Credits.h"
#include "game/GraphicsCache.h"
#include "game/IntroState.h"
#include "game/MainState.h"
#include "platform/assets/Assets.h"
#include "platform/core/FramePoll.h"
#include "platform/display/BitmapData.h"
#include "platform/display/MovieClip.h"
#include "platform/media/SoundMixer.h"
#include "platform/system/Lib.h"
#include "tests/game/MainStateFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

qdr::Ref<qdr::DefaultAssetLibrary> startedLibrary() {
    return qdr::refCast<qdr::DefaultAssetLibrary>(platform::Assets::getLibrary("default"));
}

// The catalogue started as the program starts it: every picture the game gets is decoded ahead, and its first
// get takes it and gives what a library that decodes at the get gives, pixel for pixel.
TEST(ApplicationMainStartup, PicturesDecodedAheadEqualThoseDecodedAtTheGet) {
    ApplicationMain::startCatalogue();
    qdr::Ref<qdr::DefaultAssetLibrary> library = startedLibrary();
    ASSERT_TRUE(library);
    const std::size_t all = library->imagesAheadHeld();
    qdr::Ref<qdr::DefaultAssetLibrary> atTheGet = qdr::make<qdr::DefaultAssetLibrary>();
    const std::vector<std::string> ids = ApplicationMain::picturesAhead();
    EXPECT_GT(ids.size(), 20u);
    EXPECT_EQ(all, ids.size()) << "each an image of the catalogue, once";
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        qdr::Ref<platform::BitmapData> ahead = library->getBitmapData(id);
        qdr::Ref<platform::BitmapData> want = atTheGet->getBitmapData(id);
        ASSERT_TRUE(ahead);
        ASSERT_TRUE(want);
        EXPECT_GT(ahead->get_width(), 0);
        EXPECT_EQ(ahead->get_width(), want->get_width());
        EXPECT_EQ(ahead->get_height(), want->get_height());
        EXPECT_EQ(ahead->get_transparent(), want->get_transparent());
        EXPECT_TRUE(ahead->pixels() == want->pixels());
    }
    EXPECT_EQ(library->imagesAheadHeld(), 0u) << "every first get took its picture decoded ahead";
}

// Records the first get of each image id, in order.
class RecordingLibrary : public qdr::DefaultAssetLibrary {
public:
    qdr::Ref<platform::BitmapData> getBitmapData(const std::string& id) override {
        if (exists(id, platform::AssetType::IMAGE) && std::find(got.begin(), got.end(), id) == got.end()) {
            got.push_back(id);
        }
        return qdr::DefaultAssetLibrary::getBitmapData(id);
    }
    std::vector<std::string> got;
};

class StatePicturesTest : public MainStateFixture {};

// The pictures the intro and the main state say they get are those they get, in that order: a picture added
// to either state, or one that goes, changes what they get and fails here.
TEST_F(StatePicturesTest, AreThoseTheIntroAndTheMainStateGetInTheirOrder) {
    GraphicsCache::init(); // nothing kept from another test
    platform::Assets::get_cache().clear();
    qdr::Ref<RecordingLibrary> recording = qdr::make<RecordingLibrary>();
    platform::Assets::registerLibrary("default", recording);
    start(QdrClass::of<IntroState>());
    step();
    ASSERT_NE(dynamic_cast<IntroState*>(QdrG::get_state()), nullptr);
    stop();
    QdrG::shutdown();
    QdrG::staticInit();
    startMain();
    platform::Assets::registerLibrary("default", qdr::make<qdr::DefaultAssetLibrary>());
    std::vector<std::string> declared = IntroState::pictures();
    declared.insert(declared.end(), MainState::pictures().begin(), MainState::pictures().end());
    EXPECT_EQ(recording->got, declared);
}

// Set in the copy of this program that FirstFrame starts.
constexpr const char* kStartupWindowChild = "QDR_FIRST_FRAME_CHILD";

// The game's start-up in a real offscreen window of the program's size, on a test clock, with the frame
// loop's steps done by hand: the mixer pumped, the frame polls, the frame event, the draw.
class StartupWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv(kStartupWindowChild)) {
            GTEST_SKIP() << "started by FirstFrame only";
        }
        testWindow(ApplicationMain::WINDOW_WIDTH, ApplicationMain::WINDOW_HEIGHT);
        platform::Lib::current()->removeChildren();
        platform::Lib::set_timerFunction([this] { return now; });
        platform::SoundMixer::set_manualMode(true);
    }
    void TearDown() override {
        if (!std::getenv(kStartupWindowChild)) {
            return;
        }
        if (auto library = startedLibrary()) {
            library->dropImagesAhead();
        }
        platform::Lib::current()->removeChildren();
        QdrG::shutdown();
        platform::Lib::set_timerFunction(nullptr);
        platform::SoundMixer::set_manualMode(false);
    }
    // One frame; with `read`, the frame's pixels read back.
    void frame(bool read) {
        now += 1000.0 / 60;
        platform::SoundMixer::pump(735);
        platform::FramePoll::runAll();
        platform::Lib::stage().dispatchEnterFrame();
        platform::Application& app =
            testWindow(ApplicationMain::WINDOW_WIDTH, ApplicationMain::WINDOW_HEIGHT);
        app.renderStage();
        if (read) {
            pixels = app.readPixels(0, 0, ApplicationMain::WINDOW_WIDTH, ApplicationMain::WINDOW_HEIGHT);
        }
    }
    // processEntry's start-up in this program's window, the run call's steps one after the other: the
    // catalogue held at `held`, the frame polls opening `opened` after the first frame.
    static qdr::Ref<qdr::DefaultAssetLibrary>
    startGame(std::shared_ptr<qdr::ImageDecodeThread::Gate> held,
              std::shared_ptr<qdr::ImageDecodeThread::Gate> opened) {
        const qdr::RunOptions options = ApplicationMain::runOptions(std::move(held), std::move(opened));
        qdr::startAssets(options);
        qdr::startEngine(options);
        qdr::startStage(options);
        return startedLibrary();
    }
    bool anyLit() const {
        return std::any_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return (p & 0xFFFFFF) != 0; });
    }

    double now = 0;
    std::vector<std::uint32_t> pixels;
};

// With the decoding held back, the splash draws its frames; the intro's gets decode its own pictures and
// nothing else; once the decoding goes on, the frames' uploads bring every other picture up, and from the
// main state's first frame only what the credits and play take waits for them.
TEST_F(StartupWindowTest, TheSplashDrawsWhileTheDecodingIsHeldAndTheIntroDecodesOnlyItsOwn) {
    const auto gate = std::make_shared<qdr::ImageDecodeThread::Gate>();
    qdr::Ref<qdr::DefaultAssetLibrary> library = startGame(gate, nullptr);
    ASSERT_TRUE(library);
    const std::size_t all = library->imagesAheadHeld();
    ASSERT_GT(all, 20u);
    int splashFrames = 0;
    int litFrames = 0;
    for (int i = 0; i < 600 && dynamic_cast<QdrSplash*>(QdrG::get_state()); ++i) {
        frame(true);
        ++splashFrames;
        litFrames += anyLit() ? 1 : 0;
        if (dynamic_cast<QdrSplash*>(QdrG::get_state())) {
            ASSERT_EQ(library->imagesAheadDecoded(), 0u) << "frame " << i;
        }
    }
    EXPECT_GT(splashFrames, 100);
    EXPECT_GT(litFrames, splashFrames / 2) << "the splash drew";
    ASSERT_NE(dynamic_cast<IntroState*>(QdrG::get_state()), nullptr);
    const std::size_t intro = 2; // made-in-zrb.png, pvx.png
    EXPECT_EQ(library->imagesAheadDecoded(), intro);
    EXPECT_EQ(library->imagesAheadHeld(), all - intro);
    frame(true);
    EXPECT_TRUE(anyLit()) << "the intro drew";
    gate->open();
    // The game's clock stands while the pool decodes, so the intro does not end meanwhile.
    while (library->imagesAheadDecoded() < all) {
        std::this_thread::yield();
    }
    for (std::size_t i = 0; i < all && library->imagesAheadToUpload() > 0; ++i) {
        frame(false);
    }
    EXPECT_EQ(library->imagesAheadToUpload(), 0u);
    EXPECT_EQ(library->imagesAheadDecoded(), all);
    EXPECT_EQ(library->imagesAheadHeld(), all - intro) << "uploaded, they wait for their gets";
    for (int i = 0; i < 3600 && !dynamic_cast<MainState*>(QdrG::get_state()); ++i) {
        frame(false);
    }
    ASSERT_NE(dynamic_cast<MainState*>(QdrG::get_state()), nullptr);
    frame(false);
    EXPECT_EQ(library->imagesAheadHeld(),
              Credits::pictures().size() + Arrow::pictures().size() + Cat::pictures().size());
    EXPECT_EQ(library->imagesDecodedAtGet(), intro) << "the main state's were decoded ahead";
}

// As the game starts: the decoding waits for the first frame drawn and goes on after it.
TEST_F(StartupWindowTest, TheDecodingBeginsOnceTheFirstFrameIsDrawn) {
    const auto afterFirstFrame = std::make_shared<qdr::ImageDecodeThread::Gate>();
    qdr::Ref<qdr::DefaultAssetLibrary> library = startGame(afterFirstFrame, afterFirstFrame);
    ASSERT_TRUE(library);
    const std::size_t all = library->imagesAheadHeld();
    frame(false);
    EXPECT_EQ(library->imagesAheadDecoded(), 0u);
    frame(false);
    // Only an open gate lets them decode; the game's clock stands meanwhile. The deadline only ends a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (library->imagesAheadDecoded() < all && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_EQ(library->imagesAheadDecoded(), all);
}

// The window checks above, in a copy of this program of their own.
TEST(FirstFrame, DrawsWhileTheCatalogueDecodes) {
    EXPECT_EQ(testsupport::runThisProgram("StartupWindowTest.*", {{kStartupWindowChild, "1"}}), 0);
}

} // namespace
