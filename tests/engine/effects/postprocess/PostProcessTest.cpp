// Post-processing passes over a game in a real offscreen window: captured, drawn through their shaders,
// chained, and rebuilt on a resize, all read back.
#include "engine/effects/postprocess/PostProcess.h"
#include "engine/QdrSprite.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/system/ui/QdrFocusLostScreen.h"
#include "engine/system/ui/QdrSoundTray.h"
#include "engine/util/QdrError.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/assets/Assets.h"
#include "platform/core/Trace.h"
#include "platform/events/FocusEvent.h"
#include "platform/render/GL.h"
#include "tests/support/WindowGameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Fragment shaders in the older dialect the passes are written in, and one in the core dialect.
const std::map<std::string, std::string> kShaders = {
    {"invert",
     "varying vec2 vTexCoord;\r\nuniform sampler2D uImage0;\r\nvoid main() {\r\n"
     "\tvec4 c = texture2D(uImage0, vTexCoord);\r\n\tgl_FragColor = vec4(1.0 - c.rgb, 1.0);\r\n}\r\n"},
    {"invert330", "#version 330 core\nin vec2 vTexCoord;\nuniform sampler2D uImage0;\nout vec4 colour;\n"
                  "void main() { colour = vec4(1.0 - texture(uImage0, vTexCoord).rgb, 1.0); }\n"},
    {"redOnly", "varying vec2 vTexCoord;\nuniform sampler2D uImage0;\n"
                "void main() { gl_FragColor = vec4(texture2D(uImage0, vTexCoord).r, 0.0, 0.0, 1.0); }\n"},
    {"copy", "varying vec2 vTexCoord;\nuniform sampler2D uImage0;\n"
             "void main() { gl_FragColor = texture2D(uImage0, vTexCoord); }\n"},
    {"amount", "varying vec2 vTexCoord;\nuniform sampler2D uImage0;\nuniform float uAmount;\n"
               "void main() { gl_FragColor = vec4(uAmount, texture2D(uImage0, vTexCoord).g, 0.0, 1.0); }\n"},
    {"time", "uniform float uTime;\nvoid main() { gl_FragColor = vec4(uTime, 0.0, 0.0, 1.0); }\n"},
    {"resolution", "varying vec2 vTexCoord;\nuniform sampler2D uImage0;\nuniform vec2 uResolution;\n"
                   "void main() { gl_FragColor = vec4(texture2D(uImage0, vTexCoord).r, uResolution / 255.0, "
                   "1.0); }\n"},
    {"broken", "void main() { gl_FragColor = undeclared; }\n"},
    {"unlinked", "vec4 declaredOnly();\nvoid main() { gl_FragColor = declaredOnly(); }\n"},
};

class ShaderLibrary : public platform::AssetLibrary {
public:
    bool exists(const std::string& id, std::optional<platform::AssetType>) override {
        return kShaders.contains(id);
    }
    std::optional<std::string> getText(const std::string& id) override {
        auto it = kShaders.find(id);
        return it == kShaders.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
};

class PostProcessTest : public WindowGameFixture<64, 48> {
protected:
    void SetUp() override {
        platform::Assets::registerLibrary("fx", qdr::make<ShaderLibrary>());
        previousTrace = platform::Trace::get_function();
        platform::Trace::set_function(
            [this](const std::string& value, const platform::PosInfos&) { traces.push_back(value); });
        WindowGameFixture::SetUp();
        traces.clear();
    }
    void TearDown() override {
        WindowGameFixture::TearDown();
        platform::Lib::stage().hostResized(kW, kH);
        platform::Trace::set_function(previousTrace);
        platform::Assets::unloadLibrary("fx");
    }

    static qdr::Ref<qdr::PostProcess> pass(const std::string& shader) {
        return qdr::make<qdr::PostProcess>("fx:" + shader);
    }
    void background(std::uint32_t argb) { QdrG::cameras->set_bgColor(static_cast<std::int32_t>(argb)); }
    qdr::Ref<QdrSprite> box(double x, double y, int w, int h, std::uint32_t argb) {
        qdr::Ref<QdrSprite> s = qdr::make<QdrSprite>(x, y);
        s->makeGraphic(w, h, static_cast<std::int32_t>(argb), true);
        game->get_state()->add(s);
        return s;
    }
    static bool near(std::uint32_t a, std::uint32_t b) {
        for (int shift : {0, 8, 16}) {
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 1) {
                return false;
            }
        }
        return true;
    }
    bool traced(const std::string& prefix) const {
        for (const std::string& t : traces) {
            if (t.starts_with(prefix)) {
                return true;
            }
        }
        return false;
    }

    platform::Trace::Function previousTrace;
    std::vector<std::string> traces;
};

TEST_F(PostProcessTest, TheSharedVertexShaderAndQuad) {
    const std::string& vs = qdr::PostProcess::VERTEX_SHADER;
    EXPECT_EQ(vs.size(), 214u);
    EXPECT_TRUE(vs.starts_with("\r\n"));
    for (std::size_t i = 0; i < vs.size(); ++i) {
        if (vs[i] == '\n') {
            EXPECT_EQ(vs[i - 1], '\r') << "at " << i;
        }
    }
    const std::vector<float> quad = qdr::PostProcess::get_vertices();
    EXPECT_EQ(quad, (std::vector<float>{-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1,
                                        1,  -1, 1, 0, 1, 1,  1, 1, -1, 1, 0, 1}));
}

// Written in either dialect, an inverting pass turns a white camera black and a red box cyan, in place
// (the box is at the top left); removing the pass shows the frame as it is again.
TEST_F(PostProcessTest, AnInvertingPassTurnsAWhiteCameraBlack) {
    for (const char* shader : {"invert", "invert330"}) {
        SCOPED_TRACE(shader);
        background(0xFFFFFFFF);
        qdr::Ref<QdrSprite> red = box(0, 0, 16, 12, 0xFFFF0000);
        frame();
        ASSERT_EQ(rgb(40, 30), 0xFFFFFFu);
        qdr::Ref<qdr::PostProcess> p = QdrG::addPostProcess(pass(shader));
        EXPECT_EQ(p->renderTo, 0u);
        frame();
        for (auto [x, y] : {std::pair{40, 30}, {63, 47}, {0, 47}, {63, 0}, {20, 2}}) {
            EXPECT_EQ(rgb(x, y), 0x000000u) << x << "," << y;
        }
        EXPECT_EQ(rgb(8, 6), 0x00FFFFu);
        QdrG::removePostProcess(p);
        frame();
        EXPECT_EQ(rgb(40, 30), 0xFFFFFFu);
        EXPECT_EQ(rgb(8, 6), 0xFF0000u);
        red->kill();
    }
    EXPECT_TRUE(traces.empty()) << traces.front();
}

// The passes lie under the volume tray and the focus-lost screen: an inverting pass turns the camera
// black, and the tray's bars and background and then the screen are drawn over that, not inverted with it.
TEST_F(PostProcessTest, TheTrayAndTheFocusLostScreenLieAboveThePasses) {
    background(0xFFFFFFFF);
    QdrG::addPostProcess(pass("invert"));
    QdrG::sound->muted = false;
    QdrG::sound->set_volume(1);
    game->soundTray->show(true);
    frame();
    // Centred on a 64-pixel stage at twice its size, the tray starts at x -48; its fourth bar covers
    // x 8..15, y 22..29 (left of the screen's triangle), and its background alone shows at y 2.
    EXPECT_EQ(rgb(60, 40), 0x000000u) << "the camera, inverted";
    EXPECT_EQ(rgb(12, 26), 0xFFFFFFu) << "a lit bar";
    EXPECT_EQ(rgb(20, 2), 0x000000u) << "the tray's background over black";
    platform::FocusEvent in(platform::FocusEvent::FOCUS_IN);
    platform::FocusEvent out(platform::FocusEvent::FOCUS_OUT);
    platform::Lib::stage().dispatchEvent(in);
    platform::Lib::stage().dispatchEvent(out);
    frame();
    ASSERT_TRUE(game->get_focusLostScreen()->get_visible());
    EXPECT_TRUE(near(rgb(12, 26), 0x808080u)) << "the bar under the screen's dimming";
    platform::Lib::stage().dispatchEvent(in);
    EXPECT_TRUE(traces.empty()) << traces.front();
}

// Each pass draws into the next: invert then keep-red is not keep-red then invert. Only the first pass
// captures and has its time advanced; removing the last pass puts the new last one on the screen.
TEST_F(PostProcessTest, ATwoPassChainAppliesBothInOrder) {
    struct Case {
        const char* first;
        const char* second;
        std::uint32_t both;
        std::uint32_t firstAlone;
    };
    const Case cases[] = {
        {"invert", "redOnly", 0xCC0000, 0xCC9966},
        {"redOnly", "invert", 0xCCFFFF, 0x330000},
    };
    background(0xFF336699);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        qdr::Ref<qdr::PostProcess> a = QdrG::addPostProcess(pass(c.first));
        qdr::Ref<qdr::PostProcess> b = QdrG::addPostProcess(pass(c.second));
        EXPECT_EQ(a->renderTo, b->framebuffer);
        EXPECT_EQ(b->renderTo, 0u);
        frames(3);
        EXPECT_TRUE(near(rgb(32, 24), c.both)) << std::hex << rgb(32, 24);
        EXPECT_NEAR(a->time, 3.0 / 60, 1e-9);
        EXPECT_EQ(b->time, 0);
        QdrG::removePostProcess(b);
        EXPECT_EQ(a->renderTo, 0u);
        frame();
        EXPECT_TRUE(near(rgb(32, 24), c.firstAlone)) << std::hex << rgb(32, 24);
        QdrG::removePostProcess(a);
    }
}

TEST_F(PostProcessTest, TimeReachesTheFirstPassOnlyAndASecondOneSeesZero) {
    qdr::Ref<qdr::PostProcess> timed = QdrG::addPostProcess(pass("time"));
    frames(30);
    EXPECT_NEAR(static_cast<int>((rgb(5, 5) >> 16) & 0xFF), 128, 1);
    QdrG::removePostProcess(timed);
    QdrG::addPostProcess(pass("copy"));
    QdrG::addPostProcess(pass("time"));
    frames(30);
    EXPECT_EQ(rgb(5, 5), 0x000000u);
}

// A uniform set by name reaches the shader; setting it again changes the value under the same
// location; a name the program lacks raises the error and stores nothing.
TEST_F(PostProcessTest, SetUniformByNameAndItsErrorForAMissingName) {
    qdr::Ref<qdr::PostProcess> p = QdrG::addPostProcess(pass("amount"));
    p->setUniform("uAmount", 0.5);
    frame();
    EXPECT_TRUE(near(rgb(5, 5), 0x800000)) << std::hex << rgb(5, 5);
    const int id = p->uniforms.at("uAmount").id;
    p->setUniform("uAmount", 0.25);
    frame();
    EXPECT_TRUE(near(rgb(5, 5), 0x400000)) << std::hex << rgb(5, 5);
    EXPECT_EQ(p->uniforms.at("uAmount").id, id);
    for (const char* missing : {"uMissing", "", "uAmount "}) {
        try {
            p->setUniform(missing, 1);
            ADD_FAILURE() << "no error for " << missing;
        } catch (const QdrError& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("Uniform with name \"") + missing + "\" could not be found.");
        }
    }
    EXPECT_EQ(p->uniforms.size(), 1u);
}

// A resize remakes the target at the new stage size: an identity pass gives back exactly the frame drawn
// without it, and uResolution and the viewport follow the new size.
TEST_F(PostProcessTest, AResizeRebuildsTheTargetAtTheNewSize) {
    background(0xFFFFFFFF);
    box(4, 4, 10, 6, 0xFF00FF00);
    box(20, 14, 3, 9, 0xFF0000FF);
    auto withAndWithout = [this](int w, int h) {
        frame();
        const std::vector<std::uint32_t> plain = app().readPixels(0, 0, w, h);
        qdr::Ref<qdr::PostProcess> p = QdrG::addPostProcess(pass("copy"));
        frame();
        EXPECT_EQ(p->screenWidth, w);
        EXPECT_EQ(p->screenHeight, h);
        EXPECT_EQ(app().readPixels(0, 0, w, h), plain);
        return p;
    };
    qdr::Ref<qdr::PostProcess> copy = withAndWithout(kW, kH);
    qdr::Ref<qdr::PostProcess> res = QdrG::addPostProcess(pass("resolution"));
    frame();
    EXPECT_TRUE(near(rgb(kW - 1, kH - 1), 0xFF4030)) << std::hex << rgb(kW - 1, kH - 1);

    platform::Lib::stage().hostResized(32, 40);
    EXPECT_EQ(copy->screenWidth, 32);
    EXPECT_EQ(res->screenHeight, 40);
    frame();
    const std::vector<std::uint32_t> small = app().readPixels(0, 0, 32, 40);
    for (std::uint32_t argb : {small.front(), small.back()}) {
        EXPECT_EQ(argb & 0xFFFF, 0x2028u) << std::hex << argb;
    }
    QdrG::removePostProcess(res);
    QdrG::removePostProcess(copy);
    withAndWithout(32, 40);
}

// GL failures are traced, never raised: a shader that does not compile (an unknown asset compiles as an
// empty source) leaves an unlinked program, one that does not link traces the linker's report, and every
// such pass draws without harm. The compiler's report names the line, after the driver's own prefix
// ("ERROR: " in the browser). The browser's compiler already refuses a call of a function it never sees
// defined, which a desktop driver leaves to the linker.
TEST_F(PostProcessTest, BrokenShadersAreTracedAndDrawHarmlessly) {
    struct Case {
        const char* shader;
        std::vector<const char*> traced;
        std::vector<const char*> orAtCompile;
    };
    const Case cases[] = {
        {"broken", {"0:1"}, {"ERROR: 0:1"}},
        {"nothing", {"unknown shader asset fx:nothing"}, {}},
        {"unlinked", {"VALIDATE_STATUS: ", "ERROR: "}, {"ERROR: "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shader);
        traces.clear();
        qdr::Ref<qdr::PostProcess> p = QdrG::addPostProcess(pass(c.shader));
        EXPECT_FALSE(traces.empty());
        const auto all = [&](const std::vector<const char*>& expected) {
            return !expected.empty() &&
                   std::all_of(expected.begin(), expected.end(), [&](const char* t) { return traced(t); });
        };
        EXPECT_TRUE(all(c.traced) || (traces.size() == 1 && all(c.orAtCompile)))
            << testing::PrintToString(traces);

        EXPECT_EQ(platform::GL::getProgramParameter(p->postProcessShader->program, platform::GL::LINK_STATUS),
                  0);
        for (int location :
             {p->imageUniform, p->timeUniform, p->resolutionUniform, p->vertexSlot, p->texCoordSlot}) {
            EXPECT_EQ(location, -1);
        }
        EXPECT_THROW(p->setUniform("uTime", 1), QdrError);
        frame();
        QdrG::removePostProcess(p);
    }
}

} // namespace
