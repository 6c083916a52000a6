// Text sprites drawn by the cameras into a real offscreen window and read back.
#include "engine/QdrCamera.h"
#include "engine/QdrG.h"
#include "engine/QdrGame.h"
#include "engine/QdrState.h"
#include "engine/text/QdrText.h"
#include "platform/system/Lib.h"
#include "tests/support/GameFixture.h"
#include "tests/support/TestWindow.h"
#include "tests/support/TextFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kW = 320;
constexpr int kH = 120;

class QdrTextRenderTest : public GameFixture {
protected:
    void SetUp() override {
        registerEngineFonts();
        testWindow(kW, kH);
        platform::Lib::current()->removeChildren();
        GameFixture::SetUp();
        start();
        step(); // the first step creates the state and the default camera
    }
    // One game frame of 1/60 s, then the stage is drawn and read back.
    void step() {
        frame(1000.0 / 60);
        testWindow(kW, kH).renderStage();
        pixels = testWindow(kW, kH).readPixels(0, 0, kW, kH);
    }
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)] & 0xFFFFFF;
    }

    std::vector<std::uint32_t> pixels;
};

int channel(std::uint32_t rgb, int shift) {
    return static_cast<int>((rgb >> shift) & 0xFF);
}

TEST_F(QdrTextRenderTest, TextDrawsThroughTheCameraAtItsPositionAndAlpha) {
    qdr::Ref<QdrText> t = qdr::make<QdrText>(20, 30, 0, std::string("00000000"), 48);
    t->setBorderStyle(QdrTextBorderStyle::OUTLINE, 0xFF808080u, 4);
    game->get_state()->add(t);
    step();
    // Bitmap (8, 8) is inside the first stroke, (4, 4) on its border; the sprite's corner is empty.
    EXPECT_EQ(at(28, 38), 0xFFFFFFu);
    EXPECT_EQ(at(24, 34), 0x808080u);
    EXPECT_EQ(at(20, 30), 0u);
    EXPECT_EQ(at(10, 38), 0u);

    t->set_alpha(0.5);
    step();
    EXPECT_NEAR(channel(at(28, 38), 16), 128, 4);
    EXPECT_NEAR(channel(at(28, 38), 0), 128, 4);

    // A new text shows in the next frame, through a new bitmap.
    t->set_alpha(1);
    t->set_text("1");
    t->set_color(0xFF0000);
    step();
    EXPECT_EQ(at(28, 38) & 0xFF, 0u) << std::hex << at(28, 38);
    bool red = false;
    for (int x = 20; x < 60 && !red; ++x) {
        for (int y = 30; y < 90 && !red; ++y) {
            red = at(x, y) == 0xFF0000u;
        }
    }
    EXPECT_TRUE(red);
}

} // namespace
