/*
 * Looks up embedded pictures by resource name, decodes their bytes and checks the result against
 * tables of sizes and a few sampled pixels. The fixture registers the game's catalogue before each
 * test, because the lookup works on registered names. Each name then goes through decode, which
 * records a failure for a missing or undecodable picture and returns null or an empty result, so
 * the tests assert on it before they read a size or a pixel. Sizes are checked for both tables,
 * transparency on four pictures only.
 */
#include "game/EmbeddedCatalogue.h"
#include "platform/assets/EmbeddedResources.h"
#include "platform/display/BitmapData.h"
#include "tests/support/DecodeErrorText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using platform::BitmapData;
using platform::DecodeError;
using platform::EmbeddedResources;

// Both failures recorded here are non-fatal: the ASSERT macros return void and cannot stand in a
// function that returns a value. The caller must therefore test the result itself.
qdr::Ref<BitmapData> decode(const std::string& name) {
    auto info = EmbeddedResources::find(name);
    if (!info) {
        ADD_FAILURE() << name << " is not embedded";
        return nullptr;
    }
    std::optional<DecodeError> error;
    qdr::Ref<BitmapData> bmp = BitmapData::fromBytes(info->bytes, &error);
    EXPECT_TRUE(bmp) << name << ": " << error;
    return bmp;
}

std::uint32_t alphaAt(const BitmapData& b, int x, int y) {
    // The cast to unsigned makes the shift fill with zeros whatever the signedness of the pixel
    // value: 0xB0000000 gives 176, where a signed shift would give a negative number.
    return static_cast<std::uint32_t>(b.getPixel32(x, y)) >> 24;
}

class ArtDecodeTest : public ::testing::Test {
protected:
    void SetUp() override { qdr::EmbeddedCatalogue::registerResources(); }
};

// Every picture of the art set decodes through the platform to the size the game lays out with, whatever
// its kind (plain, interlaced or palette PNG, baseline or progressive JPEG), under its resource name.
TEST_F(ArtDecodeTest, EveryPictureDecodesToItsSize) {
    struct Case {
        const char* name;
        int w;
        int h;
    };
    // The tables hold only the tail of each name. With this prefix, assets_images_arrows_png
    // becomes __ASSET__:bitmap___ASSET__assets_images_arrows_png.
    const std::string cat = "__ASSET__:bitmap___ASSET__";
    const std::string eng = "__ASSET__:bitmap_quadrillo_";
    const Case cases[] = {
        {"assets_images_arrows_png", 194, 291},
        {"assets_images_arrow_boxes_png", 291, 388},
        {"assets_images_audience_png", 1055, 1103},
        {"assets_images_bg_jpg", 1280, 720},
        {"assets_images_bg_bottom_gradient_png", 1280, 720},
        {"assets_images_confetti_png", 120, 20},
        {"assets_images_faces_png", 388, 485},
        {"assets_images_gameover_png", 648, 118},
        {"assets_images_pvx_png", 1280, 720},
        {"assets_images_hand_png", 66, 66},
        {"assets_images_head_png", 194, 194},
        {"assets_images_hud_back_png", 1280, 720},
        {"assets_images_logo_png", 1024, 275},
        {"assets_images_made_in_zrb_png", 640, 640},
        {"assets_images_rating_png", 250, 50},
        {"assets_images_rating_pointer_png", 44, 51},
        {"assets_images_zumbri_vel_credits_demo_jpg", 686, 524},
        {"assets_images_strobe_blue_png", 3178, 740},
        {"assets_images_strobe_pink_png", 3178, 740},
        {"assets_images_strobe_yellow_png", 3178, 740},
        {"assets_images_torso_png", 194, 147},
        {"quadrillo_images_ui_button_png", 80, 60},
        {"quadrillo_images_logo_default_png", 16, 16},
    };
    for (const Case& c : cases) {
        // The size checks below print only numbers, so the trace is what tells which picture a
        // failure belongs to.
        SCOPED_TRACE(c.name);
        qdr::Ref<BitmapData> b = decode(cat + c.name);
        // A null picture ends the whole test, since the next lines dereference it. A wrong size is
        // only recorded and the loop goes on.
        ASSERT_TRUE(b);
        EXPECT_EQ(b->get_width(), c.w);
        EXPECT_EQ(b->get_height(), c.h);
    }
    // These names take the other prefix: tile_GraphicAuto is looked up as
    // __ASSET__:bitmap_quadrillo_tile_GraphicAuto.
    const Case engine[] = {
        {"tile_GraphicAuto", 128, 8},
        {"tile_GraphicAutoAlt", 128, 8},
        {"system_GraphicLogo", 100, 100},
        {"system_GraphicVirtualInput", 399, 183},
        {"system_debug_GraphicArrowLeft", 11, 11},
        {"system_debug_GraphicArrowRight", 11, 11},
        {"system_debug_GraphicBitmapLog", 11, 11},
        {"system_debug_GraphicCloseButton", 8, 8},
        {"system_debug_GraphicConsole", 11, 11},
        {"system_debug_GraphicInteractive", 11, 11},
        {"system_debug_GraphicLog", 11, 11},
        {"system_debug_GraphicStats", 11, 11},
        {"system_debug_GraphicWatch", 11, 11},
        {"system_debug__QdrDebugger_GraphicDrawDebug", 11, 11},
        {"system_debug__QdrDebugger_GraphicQuadrillo", 12, 12},
        {"system_debug__Window_GraphicWindowHandle", 10, 10},
        {"system_debug_interaction_tools_GraphicCursorCross", 11, 11},
        {"system_debug_interaction_tools_GraphicEraserTool", 11, 11},
        {"system_debug_interaction_tools_GraphicMoverTool", 11, 11},
        {"system_debug_stats__Stats_GraphicMaximizeButton", 10, 10},
        {"system_debug_stats__Stats_GraphicMinimizeButton", 10, 10},
    };
    for (const Case& c : engine) {
        SCOPED_TRACE(c.name);
        qdr::Ref<BitmapData> b = decode(eng + c.name);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->get_width(), c.w);
        EXPECT_EQ(b->get_height(), c.h);
    }
}

// The kinds a decoder most easily gets wrong keep their transparency once decoded.
TEST_F(ArtDecodeTest, InterlacedAndPalettePicturesKeepTheirAlpha) {
    qdr::Ref<BitmapData> grad = decode("__ASSET__:bitmap___ASSET__assets_images_bg_bottom_gradient_png");
    ASSERT_TRUE(grad);
    EXPECT_EQ(alphaAt(*grad, 600, 237), 0u);
    // The picture is 1280 by 720, so row 719 is the last one. It is sampled near the middle and at
    // both ends, columns 0 and 1279, which must agree.
    EXPECT_EQ(alphaAt(*grad, 639, 719), 128u);
    EXPECT_EQ(alphaAt(*grad, 0, 719), 176u);
    EXPECT_EQ(alphaAt(*grad, 1279, 719), 176u);

    qdr::Ref<BitmapData> zrb = decode("__ASSET__:bitmap___ASSET__assets_images_made_in_zrb_png");
    ASSERT_TRUE(zrb);
    EXPECT_EQ(alphaAt(*zrb, 0, 0), 0u);
    EXPECT_EQ(alphaAt(*zrb, 320, 320), 255u);

    qdr::Ref<BitmapData> tiles = decode("__ASSET__:bitmap_quadrillo_tile_GraphicAuto");
    ASSERT_TRUE(tiles);
    EXPECT_EQ(alphaAt(*tiles, 0, 0), 0u);        // tile 0: an isolated block with rounded corners
    // Tiles are 8 pixels wide in a strip of 128, so tile 15 starts at x 120 and is the last of 16.
    EXPECT_EQ(alphaAt(*tiles, 15 * 8, 0), 255u); // tile 15: solid interior

    qdr::Ref<BitmapData> cross =
        decode("__ASSET__:bitmap_quadrillo_system_debug_interaction_tools_GraphicCursorCross");
    ASSERT_TRUE(cross);
    // The whole pixel is compared here, so the colour must be white as well as opaque. Column 5 is
    // the middle of the 11 pixel width, and (4, 4) lies just off both centre lines.
    EXPECT_EQ(static_cast<std::uint32_t>(cross->getPixel32(5, 0)), 0xFFFFFFFFu);
    EXPECT_EQ(alphaAt(*cross, 4, 4), 0u);
}

} // namespace
