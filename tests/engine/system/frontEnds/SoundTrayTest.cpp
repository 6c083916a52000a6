/*
 * Tests the volume tray, the volume keys and the focus-lost screen inside a running game. A change
 * on QdrG::sound or a released key shows the tray, which waits, slides out and only then writes
 * the settings to the slot's file. Some tests call the tray's update() directly with chosen
 * milliseconds, others let whole game frames drive it. The saved file is read back both here and
 * by a second copy of this program, for which the last test is the entry point.
 */
#include "engine/system/ui/QdrSoundTray.h"

#include "engine/QdrG.h"
#include "engine/QdrGame.h"
#include "engine/input/keyboard/QdrKey.h"
#include "engine/system/QdrAssets.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/system/scaleModes/BaseScaleMode.h"
#include "engine/system/ui/QdrFocusLostScreen.h"
#include "engine/util/QdrSave.h"
#include "platform/core/Trace.h"
#include "platform/display/Stage.h"
#include "platform/events/FocusEvent.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/net/SharedObject.h"
#include "platform/system/Lib.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/GameFixture.h"
#include "tests/support/SoundFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Set in the copy of this program that the save test starts.
constexpr const char* kChildDir = "QDR_TRAY_TEST_DIR";

class SoundTrayTest : public GameFixture {
protected:
    // The save directory and the asset library have to be in place before the game starts, since
    // starting it creates the tray and the front end. The 640 x 480 stage is the base of the
    // positions checked below.
    void SetUp() override {
        platform::SoundMixer::set_manualMode(true);
        platform::SoundMixer::stopAll();
        std::string tmpl = (fs::temp_directory_path() / "qdr-tray-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        platform::SharedObject::set_baseDirectory(dir.string());
        platform::Trace::set_function(
            [this](const std::string& v, const platform::PosInfos&) { traces.push_back(v); });
        library = qdr::make<soundfix::SoundLibrary>();
        platform::Assets::registerLibrary("default", library);
        GameFixture::SetUp();
        platform::Lib::stage().hostResized(640, 480);
        start();
        frame(20);
        tray = game->soundTray;
        ASSERT_NE(tray, nullptr);
    }
    void TearDown() override {
        // Drops the test's reference before the game that owns the tray is taken down.
        tray = nullptr;
        GameFixture::TearDown();
        platform::SoundMixer::stopAll();
        platform::Assets::shutdown();
        library = nullptr;
        platform::Trace::set_function(nullptr);
        platform::SharedObject::set_baseDirectory(std::nullopt);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // What the slot's file holds now.
    nlohmann::json savedSlot() {
        // A missing file gives an empty object, and the false argument makes malformed text a
        // discarded value instead of an exception. In both cases contains("volume") is false, so
        // "not saved yet" needs no separate check.
        std::ifstream in(dir / platform::SharedObject::fileNameFor("quadrillo"));
        return in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json::object();
    }
    // The child finds the directory through the environment variable and has none of this
    // process's memory, so a 0 proves that the values went through the file.
    int runChild() {
        return testsupport::runThisProgram("SoundTrayChild.ReadsTheSavedVolume", {{kChildDir, dir.string()}});
    }

    fs::path dir;
    std::vector<std::string> traces;
    qdr::Ref<soundfix::SoundLibrary> library;
    qdr::Ref<QdrSoundTray> tray;
};

TEST_F(SoundTrayTest, LayoutOfBackgroundTextAndBars) {
    // The 12 children are the background, the text and ten bars. The tray is 80 wide at scale 2,
    // so 160 on the stage and centred at x 240. It is 46 * 2 = 92 high and waits at y -92, just
    // above the top edge.
    ASSERT_EQ(tray->get_numChildren(), 12);
    EXPECT_FALSE(tray->get_visible());
    EXPECT_FALSE(tray->active);
    EXPECT_EQ(tray->get_scaleX(), 2);
    EXPECT_EQ(tray->get_x(), (640 - 160) * 0.5);
    // The union of the children (the text reaches 46 down) at scale 2.
    EXPECT_EQ(tray->get_height(), 92);
    EXPECT_EQ(tray->get_y(), -92);
    const auto& bars = tray->get_bars();
    ASSERT_EQ(bars.size(), 10u);
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(bars[k]->get_x(), 10 + 6 * k);
        EXPECT_EQ(bars[k]->get_y() + bars[k]->get_bitmapData()->get_height(), 15) << "bottoms on one line";
        EXPECT_EQ(bars[k]->get_bitmapData()->getPixel32(0, 0), 0xFFFFFFFFu);
    }
}

TEST_F(SoundTrayTest, LitBarsFollowTheVolume) {
    struct Case {
        double volume;
        bool muted;
        int lit;
    };
    // The number of lit bars is the volume times ten, rounded: 0.05 gives 0.5 and lights one bar,
    // 0.04 gives 0.4 and lights none. Muting puts out all ten even at full volume.
    for (Case c : {Case{0.7, false, 7}, Case{0.05, false, 1}, Case{0.04, false, 0}, Case{1, true, 0},
                   Case{1, false, 10}}) {
        SCOPED_TRACE(c.volume);
        QdrG::sound->set_volume(c.volume);
        QdrG::sound->muted = c.muted;
        tray->show(true);
        const auto& bars = tray->get_bars();
        for (int k = 0; k < 10; ++k) {
            EXPECT_EQ(bars[k]->get_alpha(), k < c.lit ? 1 : 0.5) << k;
        }
    }
}

TEST_F(SoundTrayTest, StaysOneSecondSlidesOutThenSavesOnce) {
    QdrG::sound->changeVolume(-0.3);
    EXPECT_TRUE(tray->active);
    EXPECT_TRUE(tray->get_visible());
    EXPECT_EQ(tray->get_y(), 0);
    // Four updates of 250 ms use up the one-second timer without moving the tray. The slide then
    // runs at 2 * 480 = 960 pixels per second, so 50 ms give -48. That is still short of -92,
    // where the tray is out of sight, so nothing is saved yet.
    for (int i = 0; i < 4; ++i) {
        tray->update(250);
        EXPECT_EQ(tray->get_y(), 0);
    }
    EXPECT_EQ(tray->get_timer(), 0);
    tray->update(50);
    EXPECT_EQ(tray->get_y(), -48) << "twice the game height per second";
    EXPECT_TRUE(tray->get_visible());
    EXPECT_FALSE(savedSlot().contains("volume"));

    // Brought back while sliding: a fresh second at the top, saved once when it finally leaves.
    QdrG::sound->toggleMuted();
    EXPECT_EQ(tray->get_y(), 0);
    EXPECT_EQ(tray->get_timer(), 1);
    for (int i = 0; i < 4; ++i) {
        tray->update(250);
    }
    EXPECT_FALSE(savedSlot().contains("volume"));
    // Moves 960 * 0.25 = 240 pixels at once, well past the hiding point, so this single update
    // slides the tray out, hides it and saves.
    tray->update(250);
    EXPECT_EQ(tray->get_y(), -240) << "half the game height in one 250 ms step";
    EXPECT_FALSE(tray->active);
    EXPECT_FALSE(tray->get_visible());
    nlohmann::json saved = savedSlot();
    EXPECT_NEAR(saved["volume"].get<double>(), 0.7, 1e-12);
    EXPECT_EQ(saved["mute"], true);
    EXPECT_EQ(runChild(), 0) << "another process reads the setting back";
}

// A slot the store cannot write is told once, naming the slot and the cause, not once per change.
TEST_F(SoundTrayTest, ASaveThatFailsIsToldOnce) {
    const fs::path slot = dir / platform::SharedObject::fileNameFor("quadrillo");
    // A directory in the file's place makes the write fail whatever rights the test runs with;
    // permission bits would not stop a superuser.
    fs::remove(slot);
    fs::create_directory(slot);
    traces.clear();
    for (double change : {-0.1, -0.1, 0.2}) {
        QdrG::sound->changeVolume(change);
        // Five updates are enough, four for the wait and one for the slide. The limit of 20 turns
        // a tray that never leaves into a failed assertion instead of an endless loop.
        for (int i = 0; i < 20 && tray->active; ++i) {
            tray->update(250);
        }
        ASSERT_FALSE(tray->active);
    }
    // Each show also warns that the library has no beep.
    std::vector<std::string> saves;
    std::copy_if(traces.begin(), traces.end(), std::back_inserter(saves),
                 [](const std::string& t) { return t.find("beep") == std::string::npos; });
    ASSERT_EQ(saves.size(), 1U) << ::testing::PrintToString(traces);
    EXPECT_NE(saves[0].find("\"quadrillo\""), std::string::npos) << saves[0];
    EXPECT_NE(saves[0].find("Is a directory"), std::string::npos) << saves[0];
    EXPECT_TRUE(fs::is_directory(slot));
}

TEST_F(SoundTrayTest, VolumeKeysActOnReleaseOncePerStep) {
    auto key = [](const char* type, int code) {
        platform::Lib::injectEvent(std::make_unique<platform::KeyboardEvent>(type, code, 0));
    };
    // The frame between the two events lets the game see the key held before it sees the release.
    auto tap = [&](int code) {
        key(platform::KeyboardEvent::KEY_DOWN, code);
        frame(1000.0 / 60);
        key(platform::KeyboardEvent::KEY_UP, code);
        frame(1000.0 / 60);
    };
    // The volume is already 1, so these steps are clamped and the exact comparison holds.
    for (int i = 0; i < 5; ++i) {
        tap(QdrKey::PLUS);
    }
    EXPECT_EQ(QdrG::sound->get_volume(), 1);
    key(platform::KeyboardEvent::KEY_DOWN, QdrKey::MINUS);
    for (int i = 0; i < 5; ++i) {
        frame(1000.0 / 60);
    }
    EXPECT_EQ(QdrG::sound->get_volume(), 1) << "holding changes nothing until release";
    key(platform::KeyboardEvent::KEY_UP, QdrKey::MINUS);
    frame(1000.0 / 60);
    tap(QdrKey::NUMPADMINUS);
    tap(QdrKey::MINUS);
    EXPECT_NEAR(QdrG::sound->get_volume(), 0.7, 1e-12);
    EXPECT_TRUE(tray->get_visible());

    tap(QdrKey::ZERO);
    EXPECT_TRUE(QdrG::sound->muted);
    // Both released in one step: only mute toggles.
    key(platform::KeyboardEvent::KEY_DOWN, QdrKey::NUMPADZERO);
    // If the minus release counted as well, the volume would drop to 0.6.
    key(platform::KeyboardEvent::KEY_DOWN, QdrKey::MINUS);
    frame(1000.0 / 60);
    key(platform::KeyboardEvent::KEY_UP, QdrKey::NUMPADZERO);
    key(platform::KeyboardEvent::KEY_UP, QdrKey::MINUS);
    frame(1000.0 / 60);
    EXPECT_FALSE(QdrG::sound->muted);
    EXPECT_NEAR(QdrG::sound->get_volume(), 0.7, 1e-12);
    tap(QdrKey::ZERO);
    tap(QdrKey::PLUS);
    EXPECT_FALSE(QdrG::sound->muted) << "a volume step unmutes";
    EXPECT_NEAR(QdrG::sound->get_volume(), 0.8, 1e-12);

    // The game object drives the tray every frame until it has slid out and saved.
    for (int i = 0; i < 200 && tray->active; ++i) {
        frame(1000.0 / 60);
    }
    EXPECT_FALSE(tray->active);
    EXPECT_NEAR(savedSlot()["volume"].get<double>(), 0.8, 1e-12);
    EXPECT_EQ(savedSlot()["mute"], false);

    QdrG::sound->soundTrayEnabled = false;
    tap(QdrKey::MINUS);
    EXPECT_NEAR(QdrG::sound->get_volume(), 0.7, 1e-12);
    EXPECT_FALSE(tray->active) << "keys still work, but the tray stays hidden";
}

TEST_F(SoundTrayTest, BeepsUnlessSilentAndKeepsTheBeepInTheList) {
    tray->show();
    EXPECT_EQ(QdrG::sound->list->length, 0) << "no beep among the assets: shown without a sound";
    library->sounds["quadrillo/sounds/beep.ogg"] = {platform::AssetType::SOUND,
                                                    soundfix::constantSound(3440)};
    tray->show();
    // A silent show adds no sound, so three shows leave two beeps. No frames are mixed in between:
    // the first beep is still playing and cannot be recycled for the second.
    tray->show(true);
    tray->show();
    ASSERT_EQ(QdrG::sound->list->length, 2);
    qdr::Ref<QdrSound> beep = (*QdrG::sound->list->get_members())[0];
    EXPECT_TRUE(beep->get_playing());
    EXPECT_FALSE(beep->autoDestroy);
}

TEST_F(SoundTrayTest, FocusLostScreenDimsAndCentresThePlayTriangle) {
    // The screen draws itself for the stage size while it is constructed, so the resize comes
    // first. Half of 641 x 481 is cut to whole pixels, (320, 240), so both sizes expect the same
    // triangle, reaching 80 pixels from that centre. The dimming rectangle still takes the full
    // odd size.
    for (auto [w, h] : {std::pair{640, 480}, std::pair{641, 481}}) {
        SCOPED_TRACE(w);
        platform::Lib::stage().hostResized(w, h);
        qdr::Ref<QdrFocusLostScreen> screen = qdr::make<QdrFocusLostScreen>();
        EXPECT_FALSE(screen->get_visible());
        const auto& cmds = screen->get_graphics()->get_commands();
        ASSERT_EQ(cmds.size(), 10u);
        EXPECT_EQ(cmds[1].op, platform::GraphicsOp::BeginFill);
        EXPECT_EQ(cmds[1].color, 0u);
        EXPECT_EQ(cmds[1].alpha, 0.5);
        EXPECT_EQ(cmds[2].op, platform::GraphicsOp::DrawRect);
        EXPECT_EQ(cmds[2].args[2], w);
        EXPECT_EQ(cmds[2].args[3], h);
        EXPECT_EQ(cmds[5].color, 0xFFFFFFu);
        EXPECT_EQ(cmds[5].alpha, 0.65);
        // The last point repeats the first and closes the outline.
        const double want[4][2] = {{240, 160}, {400, 240}, {240, 320}, {240, 160}};
        const std::size_t at[4] = {4, 6, 7, 8};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(cmds[at[i]].args[0], want[i][0]);
            EXPECT_EQ(cmds[at[i]].args[1], want[i][1]);
        }
        ASSERT_EQ(screen->get_numChildren(), 1);
        EXPECT_EQ(screen->getChildAt(0)->get_alpha(), 0.35);
    }
}

TEST_F(SoundTrayTest, FocusLossShowsTheScreenAndPausesTheSounds) {
    qdr::Ref<QdrSound> s = QdrG::sound->play(soundfix::constantSound(44100));
    platform::FocusEvent out(platform::FocusEvent::FOCUS_OUT);
    platform::Lib::stage().dispatchEvent(out);
    EXPECT_TRUE(game->get_focusLostScreen()->get_visible());
    EXPECT_FALSE(s->get_playing());
    platform::FocusEvent in(platform::FocusEvent::FOCUS_IN);
    // Dispatching runs the listeners at once, so the checks need no frame in between.
    platform::Lib::stage().dispatchEvent(in);
    EXPECT_FALSE(game->get_focusLostScreen()->get_visible());
    EXPECT_TRUE(s->get_playing());
}

// Runs only in the copy that SoundTrayTest starts: a fresh process reads the slot as the engine does.
TEST(SoundTrayChild, ReadsTheSavedVolume) {
    const char* childDir = std::getenv(kChildDir);
    // An ordinary run of the whole program also reaches this test, without the variable, and skips
    // it.
    if (childDir == nullptr) {
        GTEST_SKIP() << "started by SoundTrayTest only";
    }
    platform::SharedObject::set_baseDirectory(std::string(childDir));
    QdrG::staticInit();
    QdrG::save->bind("quadrillo");
    qdr::Ref<qdr::SoundFrontEnd> fe = qdr::make<qdr::SoundFrontEnd>();
    bool ok = std::abs(fe->get_volume() - 0.7) < 1e-12 && fe->muted;
    QdrG::shutdown();
    // The exit code is the only answer runChild() gets; 3 differs from the 1 that a failed gtest
    // run returns. std::exit does not destroy locals, so fe is never released here.
    std::exit(ok ? 0 : 3);
}

} // namespace
