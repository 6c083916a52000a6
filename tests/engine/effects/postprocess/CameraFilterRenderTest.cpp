// A shader filter on a camera, in a real offscreen window: the camera's whole drawing goes through it.
#include "engine/QdrCamera.h"
#include "engine/QdrSprite.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "platform/filters/ShaderFilter.h"
#include "tests/support/WindowGameFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using CameraFilterRenderTest = WindowGameFixture<64, 48>;

// The shader subtracts colour from alpha, so at full alpha red (1, 0, 0) becomes cyan and white
// becomes black, while alpha itself is kept.
TEST_F(CameraFilterRenderTest, AShaderFilterOnTheCameraInvertsWhatItDraws) {
    QdrG::cameras->set_bgColor(static_cast<std::int32_t>(0xFFFFFFFFu));
    qdr::Ref<QdrSprite> red = qdr::make<QdrSprite>(4, 4);
    // Covers x 4 to 15 and y 4 to 13, so 8, 8 reads the box and 40, 30 the background.
    red->makeGraphic(12, 10, static_cast<std::int32_t>(0xFFFF0000u), true);
    game->get_state()->add(red);
    QdrG::camera->setFilters(std::vector<qdr::Ref<platform::BitmapFilter>>{qdr::make<platform::ShaderFilter>(
        "varying vec2 vTexCoord;\nuniform sampler2D uImage0;\n"
        "void main() { vec4 c = texture2D(uImage0, vTexCoord); gl_FragColor = vec4(c.a - c.rgb, c.a); }\n")});
    frame();
    EXPECT_EQ(rgb(8, 8), 0x00FFFFu);
    EXPECT_EQ(rgb(40, 30), 0x000000u);
    // The filter stays set; only the switch changes, and the next frame shows the plain colours.
    QdrG::camera->filtersEnabled = false;
    frame();
    EXPECT_EQ(rgb(8, 8), 0xFF0000u);
    EXPECT_EQ(rgb(40, 30), 0xFFFFFFu);
}

} // namespace
