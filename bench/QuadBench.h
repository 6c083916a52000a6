#pragma once

// Set-up shared by the benches that draw quads through the engine or platform and, beside that, through a
// bare GL loop: the 1280 x 720 offscreen window, the bare loops' programs, buffers and textures, the
// checks of what a frame drew (the engine's submitted quads, a read-back), and a reporter that keeps each
// run's figures for the table printed after the runs (over bench/BenchMain.h's, which remembers failed
// checks, so the program ends with status 1).
#include "bench/BenchMain.h"
#include "engine/QdrCamera.h"
#include "engine/QdrG.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/tile/QdrDrawTilesItem.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "platform/display/BitmapData.h"
#include "platform/render/GLApi.h"
#include "platform/system/Application.h"
#include "platform/system/Lib.h"
#include "tests/support/FacadeSetUp.h"
#include "tests/support/TestWindow.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quadbench {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// The bare loops' index buffer holds this many quads: the largest run.
constexpr std::uint32_t kMaxQuads = 50000;

// The program's one window (tests/support/TestWindow.h): offscreen unless another video driver is asked for.
inline platform::Application& app() {
    return testWindow(kWidth, kHeight);
}

// The engine without a game object in the program's window (opened at width x height if it is the first):
// the facade for a game of that size drawn unscaled, and one default camera whose sprite is the stage's
// only child.
inline void setUpEngine(int width, int height) {
    testWindow(width, height);
    setUpFacade(width, height);
    QdrG::cameras->reset();
    platform::Lib::current()->removeChildren();
    platform::Lib::current()->addChild(QdrG::camera->flashSprite);
}

// A bare GL program drawing textured quads given in window pixels, 4 vertices a quad, indexed from a fixed
// buffer, with nearest sampling and premultiplied blending: one buffer upload and one draw call a frame.
// The minimal kind has 4 floats a vertex (x, y, u, v) and a fragment shader that only samples; the
// tinted kind adds r, g, b, a multipliers for records that carry them.
struct BareGL {
    GLuint program = 0, vao = 0, vbo = 0, ibo = 0, texture = 0;
    GLint view = -1;
    int floatsPerVertex = 4;

    static GLuint shader(platform::GLApi& gl, GLenum type, const char* src) {
        GLuint s = gl.CreateShader(type);
        gl.ShaderSource(s, 1, &src, nullptr);
        gl.CompileShader(s);
        return s;
    }

    // The minimal kind's shaders: attributes 0 (x, y in window pixels) and 1 (u, v), the window's size in
    // uniform "v", the texture in "s".
    static constexpr const char* kMinimalVertexShader =
        "#version 330 core\nlayout(location=0) in vec2 p; layout(location=1) in vec2 t;"
        "uniform vec2 v; out vec2 vt;"
        "void main(){ vec2 q = p / v * 2.0 - 1.0; gl_Position = vec4(q.x, -q.y, 0, 1); vt = t; }";
    static constexpr const char* kMinimalFragmentShader =
        "#version 330 core\nuniform sampler2D s; in vec2 vt; out vec4 o;"
        "void main(){ o = texture(s, vt); }";

    static BareGL minimal(const platform::BitmapData& bmp) {
        return create(bmp, false, kMinimalVertexShader, kMinimalFragmentShader);
    }

    static BareGL tinted(const platform::BitmapData& bmp) {
        return create(
            bmp, true,
            "#version 330 core\nlayout(location=0) in vec2 p; layout(location=1) in vec2 t;"
            "layout(location=2) in vec4 c; uniform vec2 v; out vec2 vt; out vec4 vc;"
            "void main(){ vec2 q = p / v * 2.0 - 1.0; gl_Position = vec4(q.x, -q.y, 0, 1); vt = t; vc = c; }",
            "#version 330 core\nuniform sampler2D s; in vec2 vt; in vec4 vc; out vec4 o;"
            "void main(){ vec4 t = texture(s, vt); o = vec4(t.rgb * vc.rgb * vc.a, t.a * vc.a); }");
    }

    // Clears the window to black and draws the first `quads` quads of `v` (4 * floatsPerVertex floats
    // each), then waits for the GPU.
    void drawFrame(const std::vector<float>& v, int quads) const {
        platform::GLApi& gl = platform::GLApi::get();
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.Viewport(0, 0, kWidth, kHeight);
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.Enable(GL_BLEND);
        gl.BlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
        gl.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        gl.UseProgram(program);
        gl.Uniform2f(view, kWidth, kHeight);
        gl.BindVertexArray(vao);
        gl.BindSampler(0, 0);
        gl.BindTexture(GL_TEXTURE_2D, texture);
        gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
        const std::size_t floats =
            static_cast<std::size_t>(quads) * 4 * static_cast<std::size_t>(floatsPerVertex);
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(floats * sizeof(float)), v.data(),
                      GL_STREAM_DRAW);
        gl.DrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_INT, nullptr);
        gl.Finish();
    }

private:
    static BareGL create(const platform::BitmapData& bmp, bool tint, const char* vs, const char* fs) {
        app();
        platform::GLApi& gl = platform::GLApi::get();
        BareGL g;
        g.floatsPerVertex = tint ? 8 : 4;
        g.program = gl.CreateProgram();
        gl.AttachShader(g.program, shader(gl, GL_VERTEX_SHADER, vs));
        gl.AttachShader(g.program, shader(gl, GL_FRAGMENT_SHADER, fs));
        gl.LinkProgram(g.program);
        g.view = gl.GetUniformLocation(g.program, "v");
        gl.GenVertexArrays(1, &g.vao);
        gl.BindVertexArray(g.vao);
        gl.GenBuffers(1, &g.vbo);
        gl.GenBuffers(1, &g.ibo);
        gl.BindBuffer(GL_ARRAY_BUFFER, g.vbo);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        std::vector<std::uint32_t> idx;
        for (std::uint32_t q = 0; q < kMaxQuads; ++q) {
            idx.insert(idx.end(), {4 * q, 4 * q + 1, 4 * q + 2, 4 * q + 2, 4 * q + 3, 4 * q});
        }
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(),
                      GL_STATIC_DRAW);
        const GLsizei stride = g.floatsPerVertex * 4;
        gl.EnableVertexAttribArray(0);
        gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
        gl.EnableVertexAttribArray(1);
        gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(8));
        if (tint) {
            gl.EnableVertexAttribArray(2);
            gl.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(16));
        }
        gl.GenTextures(1, &g.texture);
        gl.BindTexture(GL_TEXTURE_2D, g.texture);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, bmp.get_width(), bmp.get_height(), 0, GL_RGBA,
                      GL_UNSIGNED_BYTE, bmp.premultipliedRGBA().data());
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        return g;
    }
};

// The last frame drawn in the window (ARGB, top row first).
struct Frame {
    std::vector<std::uint32_t> pixels = app().readPixels(0, 0, kWidth, kHeight);

    // A pixel is lit when one of its colour channels is at least half on; the benches clear to black.
    static bool lit(std::uint32_t argb) {
        return ((argb >> 16) & 0xFFu) >= 0x80 || ((argb >> 8) & 0xFFu) >= 0x80 || (argb & 0xFFu) >= 0x80;
    }
    bool litAt(int x, int y) const {
        return x >= 0 && y >= 0 && x < kWidth && y < kHeight &&
               lit(pixels[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)]);
    }
    std::size_t litCount() const {
        return static_cast<std::size_t>(std::count_if(pixels.begin(), pixels.end(), lit));
    }
};

using benchmain::check;

// Quads of live pictures in the camera's batches of the last frame: what the engine submitted.
inline int submittedQuads(const QdrCamera& camera) {
    int quads = 0;
    for (qdr::Ref<QdrDrawBaseItem> item = camera.get_headOfDrawStack(); item; item = item->next) {
        if (item->type == QdrDrawItemType::TILES && item->graphics && item->graphics->bitmap &&
            !item->graphics->bitmap->isDisposed() && item->graphics->bitmap->get_width() > 0) {
            quads += static_cast<const QdrDrawTilesItem&>(*item).get_numTiles();
        }
    }
    return quads;
}

// One run's figures: wall and CPU time per frame (in the benchmark's unit) and its counters.
struct Figures {
    double realTime = 0;
    double cpuTime = 0;
    std::map<std::string, double> counters;
    double counter(const std::string& name) const {
        const auto it = counters.find(name);
        return it == counters.end() ? 0 : it->second;
    }
};

// Figures by benchmark name and argument (the median run when repeated), and the failed checks.
struct Results {
    std::map<std::string, std::map<int, Figures>> runs;
    std::vector<std::string> failures;
    const Figures* find(const std::string& name, int arg) const {
        const auto byName = runs.find(name);
        if (byName == runs.end()) {
            return nullptr;
        }
        const auto it = byName->second.find(arg);
        return it == byName->second.end() ? nullptr : &it->second;
    }
};

// Keeps every run's figures so that the table can be printed after the runs.
class TableReporter : public benchmain::CheckingReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        CheckingReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration || r.iterations == 0) {
                continue;
            }
            const std::string name = r.benchmark_name();
            const auto slash = name.find('/');
            Figures f;
            f.realTime = r.GetAdjustedRealTime();
            f.cpuTime = r.GetAdjustedCPUTime();
            for (const auto& [key, counter] : r.counters) {
                f.counters[key] = counter.value;
            }
            const int arg = slash == std::string::npos ? 0 : std::stoi(name.substr(slash + 1));
            samples[name.substr(0, slash)][arg].push_back(f);
        }
    }

    Results results() const {
        Results out;
        out.failures = failures();
        for (const auto& [name, byArg] : samples) {
            for (const auto& [arg, list] : byArg) {
                std::vector<Figures> sorted = list;
                std::sort(sorted.begin(), sorted.end(),
                          [](const Figures& a, const Figures& b) { return a.realTime < b.realTime; });
                out.runs[name][arg] = sorted[sorted.size() / 2];
            }
        }
        return out;
    }

private:
    std::map<std::string, std::map<int, std::vector<Figures>>> samples;
};

// Runs the benchmarks in the window.
inline Results runBenchmarks(int& argc, char** argv) {
    app();
    TableReporter reporter;
    benchmain::run(argc, argv, reporter);
    return reporter.results();
}

// Prints the failed checks; the program's exit status.
inline int finish(const Results& results) {
    return benchmain::finish(results.failures);
}

} // namespace quadbench
