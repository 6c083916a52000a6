// The overlay's windows drawn into a real offscreen window with the program's own catalogue (the
// embedded "Debug Sans" font and the debugger icons) and read back.
#include "catalogue/DefaultAssetLibrary.h"
#include "catalogue/EmbeddedCatalogue.h"
#include "engine/QdrG.h"
#include "engine/system/debug/DebuggerUtil.h"
#include "engine/system/debug/Window.h"
#include "platform/assets/Assets.h"
#include "platform/system/Lib.h"
#include "platform/text/Font.h"
#include "tests/support/TestWindow.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kW = 320;
constexpr int kH = 160;

class DebugOverlayScreenshotTest : public testing::Test {
protected:
    void SetUp() override {
        EmbeddedCatalogue::registerResources();
        DefaultAssetLibrary::install();
        // As the program's stage-ready step does: making the default library registers the embedded fonts.
        platform::Assets::initialize();
        QdrG::staticInit();
        testWindow(kW, kH);
        platform::Lib::current()->removeChildren();
        platform::Lib::stage().set_color(0x0000FF);
    }
    void TearDown() override {
        platform::Lib::current()->removeChildren();
        QdrG::shutdown();
        platform::Assets::shutdown();
        DefaultAssetLibrary::stopLoader();
    }
    void shoot() {
        testWindow(kW, kH).renderStage();
        pixels = testWindow(kW, kH).readPixels(0, 0, kW, kH);
    }
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)] & 0xFFFFFF;
    }
    // Pixels in [x0, x1) x [y0, y1) whose three channels are all at least `level`.
    int brightIn(int x0, int y0, int x1, int y1, int level) const {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const std::uint32_t c = at(x, y);
                if (static_cast<int>((c >> 16) & 0xFF) >= level &&
                    static_cast<int>((c >> 8) & 0xFF) >= level && static_cast<int>(c & 0xFF) >= level) {
                    ++n;
                }
            }
        }
        return n;
    }

    std::vector<std::uint32_t> pixels;
};

TEST_F(DebugOverlayScreenshotTest, WindowBodyHeaderTitleAndCloseButtonAreDrawn) {
    ASSERT_NE(platform::Font::find("Debug Sans"), nullptr);
    Ref<Window> w =
        qdr::make<Window>("Debug Sans", DebuggerUtil::createIcon("quadrillo.system.debug.GraphicLog"), 200,
                          100, true, nullptr, true);
    ASSERT_NE(w->get_iconBitmap(), nullptr);
    ASSERT_NE(w->get_closeButton(), nullptr);
    EXPECT_EQ(w->get_closeButton()->get_width(), 8);
    EXPECT_EQ(w->get_handle()->get_width(), 10);
    w->reposition(20, 20);
    platform::Lib::current()->addChild(w);
    shoot();

    // Outside: the stage's blue.
    EXPECT_EQ(at(10, 10), 0x0000FFu);
    EXPECT_EQ(at(230, 60), 0x0000FFu);
    // Body: 0xDD5F5F5F over blue.
    const std::uint32_t body = at(120, 80);
    EXPECT_NEAR(static_cast<int>((body >> 16) & 0xFF), 0x52, 3) << std::hex << body;
    EXPECT_NEAR(static_cast<int>(body & 0xFF), 0x74, 3) << std::hex << body;
    // Header strip, right of the title: 0xBB000000 over blue.
    const std::uint32_t header = at(180, 27);
    EXPECT_EQ((header >> 16) & 0xFF, 0u) << std::hex << header;
    EXPECT_NEAR(static_cast<int>(header & 0xFF), 0x44, 3) << std::hex << header;
    // Shadow line under the body.
    EXPECT_EQ(at(120, 121), 0u);
    EXPECT_EQ(at(120, 123), 0x0000FFu);
    // The title's white glyphs, at alpha 0.8, in the header after the icon.
    EXPECT_GT(brightIn(38, 20, 130, 35, 0xA0), 20);
    EXPECT_EQ(brightIn(140, 20, 185, 35, 0xA0), 0);
    // The close button's cross near the right end of the header, and the grip in the lower-right corner.
    EXPECT_GT(brightIn(209, 23, 217, 31, 0xA0), 3);
    EXPECT_GT(brightIn(210, 110, 220, 120, 0x80), 3);

    // Resizing redraws at the new size.
    w->resize(120, 60);
    shoot();
    EXPECT_EQ(at(180, 60), 0x0000FFu);
    EXPECT_EQ(at(100, 81), 0u);
}

} // namespace
