// Display objects that draw themselves with GL, in a real offscreen window: where the renderer calls them,
// in what state, and where the drawing around them lands.
#include "platform/display/DirectRenderer.h"
#include "platform/core/Trace.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/filters/ShaderFilter.h"
#include "platform/render/GLApi.h"
#include "platform/render/Renderer.h"
#include "platform/system/Application.h"
#include "platform/system/Lib.h"
#include "tests/support/TestWindow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr int kSize = 64;

Application& app() {
    return testWindow(kSize, kSize);
}

qdr::Ref<Shape> rect(double x, double y, double w, double h, std::uint32_t rgb) {
    qdr::Ref<Shape> s = qdr::make<Shape>();
    s->get_graphics()->beginFill(rgb);
    s->get_graphics()->drawRect(x, y, w, h);
    return s;
}

// An RGBA texture of the window's size behind a framebuffer.
struct Target {
    GLuint fbo = 0;
    GLuint texture = 0;
    Target() {
        GLApi& gl = GLApi::get();
        gl.GenTextures(1, &texture);
        gl.BindTexture(GL_TEXTURE_2D, texture);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl.GenFramebuffers(1, &fbo);
        gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    ~Target() {
        GLApi& gl = GLApi::get();
        gl.DeleteFramebuffers(1, &fbo);
        gl.DeleteTextures(1, &texture);
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    // The RGB at stage pixel (x, y) (GL rows count from the bottom).
    std::uint32_t rgb(int x, int y) const {
        GLApi& gl = GLApi::get();
        GLint bound = 0;
        gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
        gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
        std::uint8_t p[4] = {};
        gl.ReadPixels(x, kSize - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
        return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
};

GLint boundFramebuffer() {
    GLint v = -1;
    GLApi::get().GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &v);
    return v;
}

class DirectRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        Lib::current()->removeChildren();
        app().stage().set_color(0x000080);
    }
    void TearDown() override { Lib::current()->removeChildren(); }

    void frame() {
        app().renderStage();
        pixels = app().readPixels(0, 0, kSize, kSize);
    }
    std::uint32_t rgb(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)] & 0xFFFFFF;
    }

    std::vector<std::uint32_t> pixels;
};

// Called between what lies below and what lies above, with the context in its default state, and the
// list goes on drawing with the renderer's own state whatever the callback left behind.
TEST_F(DirectRendererTest, RendersInListOrderWithTheContextCurrentAndDefaultState) {
    GLApi& gl = GLApi::get();
    qdr::Ref<DirectRenderer> direct = qdr::make<DirectRenderer>();
    int calls = 0;
    Rectangle area;
    std::uint8_t below[4] = {};
    GLint program = -1, viewport[4] = {}, framebuffer = -1;
    GLboolean blend = GL_TRUE;
    direct->set_render([&](const Rectangle& r) {
        ++calls;
        area = r;
        gl.GetIntegerv(GL_CURRENT_PROGRAM, &program);
        gl.GetIntegerv(GL_VIEWPORT, viewport);
        framebuffer = boundFramebuffer();
        GLint b = 0;
        gl.GetIntegerv(GL_BLEND, &b);
        blend = b != 0 ? GL_TRUE : GL_FALSE;
        gl.ReadPixels(kSize / 2, kSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, below);
        // Green over the bottom-left quadrant, through a scissor left switched on.
        gl.Enable(GL_SCISSOR_TEST);
        gl.Scissor(0, 0, kSize / 2, kSize / 2);
        gl.ClearColor(0, 1, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.Enable(GL_BLEND);
    });
    // Moving, scaling or fading the object changes nothing of its drawing.
    direct->set_x(20);
    direct->set_scaleX(3);
    direct->set_alpha(0.5);
    Lib::current()->addChild(rect(0, 0, kSize, kSize, 0xFF0000));
    Lib::current()->addChild(direct);
    Lib::current()->addChild(rect(0, 0, kSize / 2, kSize / 2, 0x0000FF));
    frame();

    EXPECT_EQ(calls, 1);
    EXPECT_EQ(area.width, kSize);
    EXPECT_EQ(area.height, kSize);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(blend, GL_FALSE);
    EXPECT_EQ(framebuffer, 0);
    EXPECT_EQ(viewport[2], kSize);
    EXPECT_EQ(viewport[3], kSize);
    EXPECT_EQ(below[0], 255); // the red below was drawn first
    EXPECT_EQ(below[2], 0);
    EXPECT_EQ(rgb(5, 5), 0x0000FFu);         // above, drawn after, outside the callback's scissor
    EXPECT_EQ(rgb(5, kSize - 5), 0x00FF00u); // the callback's own drawing
    EXPECT_EQ(rgb(kSize - 5, 5), 0xFF0000u); // below, untouched
    EXPECT_EQ(boundFramebuffer(), 0);
}

// Under a scroll rectangle that clips with a scissor, the callback draws within the clip, and the scissor
// is the renderer's again afterwards.
TEST_F(DirectRendererTest, UnderAnAxisAlignedScrollRectTheScissorHoldsTheClip) {
    GLApi& gl = GLApi::get();
    qdr::Ref<DirectRenderer> direct = qdr::make<DirectRenderer>();
    GLint scissor[4] = {};
    direct->set_render([&](const Rectangle&) {
        gl.GetIntegerv(GL_SCISSOR_BOX, scissor);
        gl.ClearColor(0, 1, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    });
    qdr::Ref<Sprite> view = qdr::make<Sprite>();
    view->set_x(8);
    view->set_y(4);
    view->set_scrollRect(Rectangle(0, 0, 20, 10));
    view->addChild(direct);
    Lib::current()->addChild(view);
    Lib::current()->addChild(rect(40, 40, 8, 8, 0xFF0000));
    frame();
    EXPECT_EQ(scissor[0], 8);
    EXPECT_EQ(scissor[1], kSize - 14);
    EXPECT_EQ(scissor[2], 20);
    EXPECT_EQ(scissor[3], 10);
    EXPECT_EQ(rgb(8, 4), 0x00FF00u);
    EXPECT_EQ(rgb(27, 13), 0x00FF00u);
    EXPECT_EQ(rgb(28, 13), 0x000080u);
    EXPECT_EQ(rgb(8, 14), 0x000080u);
    EXPECT_EQ(rgb(44, 44), 0xFF0000u); // drawn after, outside any clip
}

TEST_F(DirectRendererTest, InvisibleOrEmptyOnesAreNotCalled) {
    int calls = 0;
    qdr::Ref<DirectRenderer> hidden = qdr::make<DirectRenderer>();
    hidden->set_render([&](const Rectangle&) { ++calls; });
    hidden->set_visible(false);
    Lib::current()->addChild(hidden);
    Lib::current()->addChild(qdr::make<DirectRenderer>());
    Lib::current()->addChild(rect(0, 0, 8, 8, 0x00FF00));
    frame();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(rgb(2, 2), 0x00FF00u);
    EXPECT_EQ(rgb(20, 20), 0x000080u);
}

// A frame that starts with a framebuffer bound is drawn into it (a pass capturing the frame), the screen
// showing only the stage colour; a callback that leaves another framebuffer bound takes the drawing above
// it there. Either way the frame ends with the screen bound.
TEST_F(DirectRendererTest, DrawingGoesToTheFramebufferBoundAtTheStartAndAfterACallback) {
    GLApi& gl = GLApi::get();
    Target capture;
    Lib::current()->addChild(rect(0, 0, kSize, kSize / 2, 0x00FF00));
    gl.BindFramebuffer(GL_FRAMEBUFFER, capture.fbo);
    frame();
    EXPECT_EQ(capture.rgb(5, 5), 0x00FF00u);
    EXPECT_EQ(capture.rgb(5, kSize - 5), 0x000080u);
    EXPECT_EQ(rgb(5, 5), 0x000080u);
    EXPECT_EQ(boundFramebuffer(), 0);

    Target redirected;
    qdr::Ref<DirectRenderer> direct = qdr::make<DirectRenderer>();
    direct->set_render([&](const Rectangle&) {
        gl.BindFramebuffer(GL_FRAMEBUFFER, redirected.fbo);
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    });
    Lib::current()->removeChildren();
    Lib::current()->addChild(rect(0, 0, kSize, kSize, 0xFF0000));
    Lib::current()->addChild(direct);
    Lib::current()->addChild(rect(0, 0, 8, 8, 0x00FF00));
    frame();
    EXPECT_EQ(rgb(2, 2), 0xFF0000u);
    EXPECT_EQ(redirected.rgb(2, 2), 0x00FF00u);
    EXPECT_EQ(redirected.rgb(20, 20), 0x000000u);
    EXPECT_EQ(boundFramebuffer(), 0);
}

// Shader filters: the object's drawing, alone on a transparent target, goes through each filter in list
// order and blends onto what lies below; kinds the renderer does not draw and broken shaders leave the
// drawing unfiltered (the latter reported).
TEST_F(DirectRendererTest, ShaderFiltersDrawTheObjectThroughTheirShadersInOrder) {
    const std::string invert =
        "varying vec2 vTexCoord;\nuniform sampler2D uImage0;\nvoid main() {\n"
        "  vec4 c = texture2D(uImage0, vTexCoord);\n  gl_FragColor = vec4(c.a - c.rgb, c.a);\n}\n";
    const std::string greenOnly =
        "varying vec2 vTexCoord;\nuniform sampler2D uImage0;\nvoid main() {\n"
        "  vec4 c = texture2D(uImage0, vTexCoord);\n  gl_FragColor = vec4(0.0, c.g, 0.0, c.a);\n}\n";
    auto filter = [](const std::string& src) -> qdr::Ref<BitmapFilter> {
        return qdr::make<ShaderFilter>(src);
    };
    struct Case {
        const char* name;
        std::vector<qdr::Ref<BitmapFilter>> filters;
        std::uint32_t inside;
    };
    const Case cases[] = {
        {"invert", {filter(invert)}, 0x00FFFF},
        {"invert, then green only", {filter(invert), filter(greenOnly)}, 0x00FF00},
        {"green only, then invert", {filter(greenOnly), filter(invert)}, 0xFFFFFF},
        {"not a shader filter", {qdr::make<BitmapFilter>()}, 0xFF0000},
        {"does not compile", {filter("void main() { gl_FragColor = nothing; }")}, 0xFF0000},
    };
    std::vector<std::string> warnings;
    const Trace::Function previous = Trace::get_function();
    Trace::set_function([&](const std::string& v, const PosInfos&) { warnings.push_back(v); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        warnings.clear();
        Lib::current()->removeChildren();
        qdr::Ref<Sprite> filtered = qdr::make<Sprite>();
        filtered->set_x(8);
        filtered->set_y(8);
        filtered->addChild(rect(0, 0, 16, 12, 0xFF0000));
        filtered->set_filters(c.filters);
        Lib::current()->addChild(rect(0, 40, kSize, 24, 0x0000FF));
        Lib::current()->addChild(filtered);
        frame();
        EXPECT_EQ(rgb(10, 10), c.inside);
        EXPECT_EQ(rgb(30, 30), 0x000080u); // transparent around the drawing: the stage shows
        EXPECT_EQ(rgb(30, 50), 0x0000FFu); // what lies below is not filtered
        EXPECT_EQ(rgb(23, 19), c.inside);  // the drawing stays in place
        EXPECT_EQ(rgb(25, 21), 0x000080u);
        EXPECT_EQ(warnings.size(), std::string(c.name) == "does not compile" ? 1u : 0u);
        frame(); // a broken shader is reported once
        EXPECT_LE(warnings.size(), 1u);
    }
    Trace::set_function(previous);
}

} // namespace
