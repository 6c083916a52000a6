// The overlay's windows drawn into a real offscreen window with the program's own catalogue (the
// embedded "Debug Sans" font and the debugger icons) and read back.
#include "catalogue/DefaultAssetLibrary.h"
#include "engine/QdrG.h"
#include "engine/system/debug/DebuggerUtil.h"
#include "engine/system/debug/Tooltip.h"
#include "engine/system/debug/TooltipOverlay.h"
#include "engine/system/debug/Window.h"
#include "engine/system/debug/interaction/Interaction.h"
#include "game/EmbeddedCatalogue.h"
#include "platform/assets/Assets.h"
#include "platform/system/Lib.h"
#include "platform/text/Font.h"
#include "platform/text/TextField.h"
#include "platform/text/TextFieldAutoSize.h"
#include "platform/text/TextFormat.h"
#include "platform/ui/MouseInput.h"
#include "tests/support/TestWindow.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kW = 320;
constexpr int kH = 160;

class DebugOverlayScreenshotTest : public testing::Test {
protected:
    void SetUp() override {
        qdr::EmbeddedCatalogue::registerResources();
        qdr::DefaultAssetLibrary::install();
        // As the program's stage-ready step does: making the default library registers the embedded fonts.
        platform::Assets::initialize();
        QdrG::staticInit();
        testWindow(kW, kH);
        platform::Lib::current()->removeChildren();
        platform::Lib::stage().set_color(0x0000FF);
    }
    void TearDown() override {
        qdr::Tooltip::reset();
        platform::Lib::current()->removeChildren();
        QdrG::shutdown();
        platform::Assets::shutdown();
        qdr::DefaultAssetLibrary::stopLoader();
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

    // Pixels in [x0, x1) x [y0, y1) that are neither `a` nor `b`.
    int otherThan(int x0, int y0, int x1, int y1, std::uint32_t a, std::uint32_t b) const {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                n += at(x, y) != a && at(x, y) != b ? 1 : 0;
            }
        }
        return n;
    }
    std::vector<std::uint32_t> region(int x0, int y0, int x1, int y1) const {
        std::vector<std::uint32_t> out;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                out.push_back(at(x, y));
            }
        }
        return out;
    }

    std::vector<std::uint32_t> pixels;
};

TEST_F(DebugOverlayScreenshotTest, WindowBodyHeaderTitleAndCloseButtonAreDrawn) {
    ASSERT_NE(platform::Font::find("Debug Sans"), nullptr);
    qdr::Ref<qdr::Window> w = qdr::make<qdr::Window>(
        "Debug Sans", qdr::DebuggerUtil::createIcon("quadrillo.system.debug.GraphicLog"), 200, 100, true,
        std::nullopt, true);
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

TEST_F(DebugOverlayScreenshotTest, TitleIsDrawnInDebugSans) {
    qdr::Ref<qdr::Window> w =
        qdr::make<qdr::Window>("Debug Sans", nullptr, 200, 100, true, std::nullopt, true);
    w->reposition(20, 20);
    platform::Lib::current()->addChild(w);
    const double titleX = w->get_title()->get_x();
    shoot();
    // The header rows only: below them the body differs from the stand-in's background.
    const std::vector<std::uint32_t> title = region(20, 20, 180, 35);
    ASSERT_GT(brightIn(20, 20, 180, 35, 0xA0), 20);

    // The same header strip with a text field in a named font at the title's place.
    auto drawn = [&](const char* font) {
        platform::Lib::current()->removeChildren();
        qdr::Ref<platform::Sprite> standIn = qdr::make<platform::Sprite>();
        standIn->set_x(20);
        standIn->set_y(20);
        standIn->addChild(qdr::DebuggerUtil::filledBitmap(200, 15, 0xBB000000u));
        qdr::Ref<platform::TextField> text = qdr::make<platform::TextField>();
        text->set_x(titleX);
        text->set_y(-1);
        text->set_embedFonts(true);
        text->set_selectable(false);
        text->set_autoSize(platform::TextFieldAutoSize::LEFT);
        text->set_defaultTextFormat(platform::TextFormat(std::string(font), 12.0, 0xFFFFFFu));
        text->set_alpha(0.8);
        text->set_text("Debug Sans");
        standIn->addChild(text);
        platform::Lib::current()->addChild(standIn);
        shoot();
        return region(20, 20, 180, 35);
    };
    EXPECT_EQ(drawn("Debug Sans"), title);
    // The comparison tells the fonts apart.
    ASSERT_NE(platform::Font::find("Pixel"), nullptr);
    EXPECT_NE(drawn("Pixel"), title);
}

TEST_F(DebugOverlayScreenshotTest, ToolsWindowButtonsAndAHoveredTooltipAreDrawn) {
    qdr::Ref<platform::Sprite> tips = qdr::make<platform::Sprite>();
    qdr::Tooltip::init(tips);
    qdr::Ref<qdr::Interaction> tools = qdr::make<qdr::Interaction>();
    platform::Lib::current()->addChild(tools);
    platform::Lib::current()->addChild(tips);
    ASSERT_EQ(tools->get_windowWidth(), 55);
    ASSERT_EQ(tools->get_windowHeight(), 35);
    ASSERT_EQ(qdr::Tooltip::get_tooltips().size(), 2U);
    qdr::Ref<qdr::TooltipOverlay> tip = qdr::Tooltip::get_tooltips()[0];

    // The pointer over the first tool's button (window point (10, 20), at (2, 100) on the stage).
    platform::MouseInput mouse(platform::Lib::stage());
    mouse.move(16, 124);
    ASSERT_TRUE(tip->get_visible());
    EXPECT_EQ(tip->get_x(), 26);
    EXPECT_EQ(tip->get_y(), 134);
    EXPECT_LE(tip->get_y() + tip->get_height(), kH);
    shoot();

    // Header and body of the tools window, right of the buttons and the tooltip.
    const std::uint32_t header = at(50, 104);
    EXPECT_EQ((header >> 16) & 0xFF, 0u) << std::hex << header;
    const std::uint32_t body = at(52, 118);
    EXPECT_NEAR(static_cast<int>((body >> 16) & 0xFF), 0x52, 3) << std::hex << body;
    // The "Tools" title after the icon, and the icon itself.
    EXPECT_GT(brightIn(18, 100, 50, 115, 0xA0), 10);
    EXPECT_GT(otherThan(7, 102, 18, 113, header, 0x0000FFu), 5);
    // The second tool's button icon on the body (the first is under the tooltip).
    EXPECT_GT(otherThan(32, 120, 40, 128, body, body), 3);
    // The tooltip: its dark box with "Pointer" in white.
    const int tx = static_cast<int>(tip->get_x());
    const int ty = static_cast<int>(tip->get_y());
    EXPECT_EQ(at(tx + 1, ty + 1), 0x3A3A3Au);
    EXPECT_GT(brightIn(tx, ty, tx + tip->get_boxWidth(), ty + tip->get_boxHeight(), 0xA0), 10);
    tools->destroy();
}

} // namespace
