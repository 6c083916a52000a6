// The splash's last logo frame and the focus-lost screen drawn in a real offscreen window, read back and
// compared loosely against small expected pictures kept beside the tests; the volume tray and the
// focus-lost screen read back above whatever the cameras draw.
#include "engine/QdrCamera.h"
#include "engine/QdrSprite.h"
#include "engine/system/QdrSplash.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/system/ui/QdrFocusLostScreen.h"
#include "engine/system/ui/QdrSoundTray.h"
#include "platform/events/FocusEvent.h"
#include "platform/media/SoundMixer.h"
#include "tests/support/DirectoryAssetLibrary.h"
#include "tests/support/TextFixture.h"
#include "tests/support/WindowGameFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

class FirstState : public QdrState {};

constexpr int kSize = 200;
constexpr int kStep = 4; // one sample every 4 pixels: a 50 x 50 picture

struct Swatch {
    char letter;
    std::uint32_t rgb;
};

// The colours these screens are made of; a pixel far from all of them reads as '?'.
constexpr std::array<Swatch, 10> kSwatches = {{
    {'k', 0x000000},
    {'W', 0xFFFFFF},
    {'G', 0x00B922},
    {'Y', 0xFFC132},
    {'R', 0xF5274E},
    {'B', 0x3641FF},
    {'L', 0x04CDFB},
    {'r', 0xFF0000}, // the game behind the focus-lost screen
    {'d', 0x800000}, // that red dimmed by half
    {'p', 0xD2A6A6}, // the play triangle over the dimmed red
}};

char classify(std::uint32_t rgb) {
    const int r = static_cast<int>((rgb >> 16) & 0xFF);
    const int g = static_cast<int>((rgb >> 8) & 0xFF);
    const int b = static_cast<int>(rgb & 0xFF);
    char best = '?';
    int bestDistance = 40 * 40 * 3;
    for (const Swatch& s : kSwatches) {
        const int dr = r - static_cast<int>((s.rgb >> 16) & 0xFF);
        const int dg = g - static_cast<int>((s.rgb >> 8) & 0xFF);
        const int db = b - static_cast<int>(s.rgb & 0xFF);
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = s.letter;
        }
    }
    return best;
}

std::vector<std::string> readPicture(const std::string& name) {
    std::ifstream in(DirectoryAssetLibrary::repositoryRoot() + "/tests/data/screens/" + name);
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') {
            rows.push_back(line);
        }
    }
    return rows;
}

class ScreensRenderTest : public WindowGameFixture<kSize, kSize> {
protected:
    void SetUp() override {
        registerEngineFonts();
        platform::SoundMixer::set_manualMode(true);
        QdrClass::define<FirstState>("quadrillo.test.ScreensFirstState");
        WindowGameFixture::SetUp();
    }
    void TearDown() override {
        WindowGameFixture::TearDown();
        platform::SoundMixer::stopAll();
        platform::SoundMixer::set_manualMode(false);
    }
    // A fresh game that shows the splash before its first state.
    void startWithSplash() {
        stop();
        QdrG::shutdown();
        QdrSplash::nextState() = nullptr;
        QdrG::staticInit();
        start(QdrClass::of<FirstState>(), 60, 60, false);
        frame();
    }
    std::vector<std::string> sampled() const {
        std::vector<std::string> rows;
        for (int y = kStep / 2; y < kSize; y += kStep) {
            std::string row;
            for (int x = kStep / 2; x < kSize; x += kStep) {
                row += classify(rgb(x, y));
            }
            rows.push_back(row);
        }
        return rows;
    }
    // '?' in the expected picture matches anything; at most `slack` of the other samples may differ.
    void expectLike(const std::string& name, double slack = 0.03) const {
        const std::vector<std::string> want = readPicture(name);
        const std::vector<std::string> got = sampled();
        std::ostringstream shown;
        for (const std::string& row : got) {
            shown << row << '\n';
        }
        ASSERT_EQ(want.size(), got.size()) << name << " as drawn:\n" << shown.str();
        int compared = 0;
        int differing = 0;
        for (std::size_t y = 0; y < got.size(); ++y) {
            ASSERT_EQ(want[y].size(), got[y].size()) << name << " row " << y;
            for (std::size_t x = 0; x < got[y].size(); ++x) {
                if (want[y][x] == '?') {
                    continue;
                }
                ++compared;
                differing += want[y][x] != got[y][x] ? 1 : 0;
            }
        }
        EXPECT_LE(differing, slack * compared)
            << name << ": " << differing << " of " << compared << " samples differ; as drawn:\n"
            << shown.str();
    }
};

TEST_F(ScreensRenderTest, SplashLastLogoFrame) {
    platform::Lib::stage().hostResized(kSize, kSize);
    startWithSplash();
    auto* splash = dynamic_cast<QdrSplash*>(QdrG::get_state());
    ASSERT_NE(splash, nullptr);
    for (int i = 0; i < 120 && splash->get_curPart() < 5; ++i) {
        frame();
    }
    ASSERT_EQ(splash->get_curPart(), 5);
    expectLike("splash-logo.txt");
    // The centre of each part, straight from the logo's geometry (centre at (100, 80)).
    EXPECT_EQ(classify(rgb(100, 80)), 'G');
    EXPECT_EQ(classify(rgb(55, 35)), 'Y');
    EXPECT_EQ(classify(rgb(145, 35)), 'R');
    EXPECT_EQ(classify(rgb(55, 125)), 'B');
    EXPECT_EQ(classify(rgb(145, 125)), 'L');
    EXPECT_EQ(classify(rgb(10, 10)), 'k') << "the background is black";
}

TEST_F(ScreensRenderTest, FocusLostScreenDimsTheGameBehindThePlayTriangle) {
    platform::Lib::stage().hostResized(kSize, kSize);
    qdr::Ref<QdrSprite> red = qdr::make<QdrSprite>(0, 0);
    red->makeGraphic(kSize, kSize, static_cast<std::int32_t>(0xFFFF0000u), true);
    game->get_state()->add(red);
    frame();
    EXPECT_EQ(classify(rgb(100, 100)), 'r');
    platform::Stage& stage = platform::Lib::stage();
    platform::FocusEvent in(platform::FocusEvent::FOCUS_IN);
    platform::FocusEvent out(platform::FocusEvent::FOCUS_OUT);
    stage.dispatchEvent(in);
    stage.dispatchEvent(out);
    ASSERT_TRUE(game->get_focusLostScreen()->get_visible());
    frame();
    expectLike("focus-lost.txt");
    EXPECT_EQ(classify(rgb(100, 100)), 'p') << "the triangle sits in the middle";
    EXPECT_EQ(classify(rgb(150, 180)), 'd') << "the game shows dimmed by half";
    stage.dispatchEvent(in);
    frame();
    EXPECT_EQ(classify(rgb(100, 100)), 'r') << "regaining focus lifts the screen";
}

// Each channel of `got` within `tolerance` of `want`.
::testing::AssertionResult near(std::uint32_t got, std::uint32_t want, int tolerance = 3) {
    for (int shift : {16, 8, 0}) {
        const int a = static_cast<int>((got >> shift) & 0xFF);
        const int b = static_cast<int>((want >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "%06X is not near %06X", got, want);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

// What a layer of black at `alpha` leaves of `rgb`.
std::uint32_t halved(std::uint32_t rgb, double alpha = 0.5) {
    std::uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const double c = static_cast<double>((rgb >> shift) & 0xFF) * (1 - alpha);
        out |= static_cast<std::uint32_t>(c + 0.5) << shift;
    }
    return out;
}

// A camera made to cover the whole window with opaque green, each way a camera can: its background (a
// solid rectangle over the whole clip, which the renderer replays as a clear), a sprite as large as the
// window (a tile draw), and a second camera added once the tray and the screen are already on the game.
TEST_F(ScreensRenderTest, TrayAndFocusLostScreenLieAboveTheCameras) {
    constexpr std::uint32_t kGreen = 0x00FF00;
    struct Case {
        const char* name;
        std::function<void(QdrGame&)> fill;
    };
    const Case cases[] = {
        {"camera background",
         [](QdrGame&) { QdrG::camera->bgColor = static_cast<std::int32_t>(0xFF000000u | kGreen); }},
        {"sprite",
         [](QdrGame& g) {
             qdr::Ref<QdrSprite> green = qdr::make<QdrSprite>(0, 0);
             green->makeGraphic(kSize, kSize, static_cast<std::int32_t>(0xFF000000u | kGreen), true);
             g.get_state()->add(green);
         }},
        {"camera added later",
         [](QdrGame&) {
             qdr::Ref<QdrCamera> late = qdr::make<QdrCamera>(0, 0, kSize, kSize, 1);
             late->bgColor = static_cast<std::int32_t>(0xFF000000u | kGreen);
             QdrG::cameras->add(late);
         }},
    };
    platform::Lib::stage().hostResized(kSize, kSize);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stop();
        QdrG::shutdown();
        QdrG::staticInit();
        start();
        frame();
        c.fill(*game);
        QdrG::sound->muted = false;
        QdrG::sound->set_volume(1);
        game->soundTray->show(true);
        frame();
        // The tray is centred at the top, twice its size: x from 20, its last bar over x 148..155,
        // y 10..29.
        ASSERT_TRUE(game->soundTray->get_visible());
        EXPECT_TRUE(near(rgb(100, 150), kGreen)) << "the camera fills the window";
        EXPECT_TRUE(near(rgb(151, 20), 0xFFFFFF)) << "a lit bar covers the camera";
        EXPECT_TRUE(near(rgb(24, 4), halved(kGreen, 0x7F / 255.0))) << "the tray's background dims it";

        platform::Stage& stage = platform::Lib::stage();
        platform::FocusEvent in(platform::FocusEvent::FOCUS_IN);
        platform::FocusEvent out(platform::FocusEvent::FOCUS_OUT);
        stage.dispatchEvent(in);
        stage.dispatchEvent(out);
        frame();
        ASSERT_TRUE(game->get_focusLostScreen()->get_visible());
        EXPECT_TRUE(near(rgb(100, 150), halved(kGreen))) << "the screen dims the camera";
        EXPECT_TRUE(near(rgb(151, 20), halved(0xFFFFFF))) << "and the tray below it";
        EXPECT_TRUE(near(rgb(24, 4), halved(halved(kGreen, 0x7F / 255.0))));
        stage.dispatchEvent(in);
    }
}

} // namespace
