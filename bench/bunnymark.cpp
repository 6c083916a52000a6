// The engine's bunnymark: N sprites of one 26 x 37 picture in a typed group, each with its own velocity,
// bouncing off the edges of a 1280 x 720 offscreen window, drawn by the default camera. One frame is the
// group's update, the camera's batch building, the stage render and a GPU finish. Beside it a bare GL loop
// moves the same quads in one buffer and draws them with one call. Prints ms per frame and the ratio
// engine / bare at 1,000, 10,000 and 50,000, and the engine's CPU time per frame without GL.
#include "engine/QdrCamera.h"
#include "engine/QdrG.h"
#include "engine/QdrSprite.h"
#include "engine/graphics/tile/QdrTilesheet.h"
#include "engine/group/QdrTypedGroup.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "platform/display/BitmapData.h"
#include "platform/render/GLApi.h"
#include "platform/render/Renderer.h"
#include "platform/system/Application.h"
#include "platform/system/Lib.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kBunnyW = 26;
constexpr int kBunnyH = 37;
constexpr double kStep = 1.0 / 60;

Application& app() {
    static Application& a = *[] {
        WindowSettings ws;
        ws.width = kWidth;
        ws.height = kHeight;
        ws.flags = WindowSettings::HARDWARE;
        return std::make_unique<Application>(ws).release();
    }();
    return a;
}

// A small picture with some structure, so sampling is not trivially uniform.
Ref<BitmapData>& picture() {
    static Ref<BitmapData> b = [] {
        auto bmp = qdr::make<BitmapData>(kBunnyW, kBunnyH, true, 0);
        bmp->fillRect(Rectangle(3, 2, 20, 33), static_cast<std::int32_t>(0xFFFFFFFFu));
        bmp->fillRect(Rectangle(8, 8, 10, 6), static_cast<std::int32_t>(0xFFFF80C0u));
        return bmp;
    }();
    return b;
}

struct Start {
    double x, y, vx, vy;
};

std::vector<Start> starts(int n) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> px(0, kWidth - kBunnyW), py(0, kHeight - kBunnyH), v(-240, 240);
    std::vector<Start> s(static_cast<std::size_t>(n));
    for (Start& b : s) {
        b = {px(rng), py(rng), v(rng), v(rng)};
    }
    return s;
}

// A sprite that turns back at the window's edges.
class Bunny : public QdrSprite {
public:
    void update(double elapsed) override {
        QdrSprite::update(elapsed);
        if (x < 0) {
            x = 0;
            velocity->set_x(-velocity->get_x());
        } else if (x > kWidth - kBunnyW) {
            x = kWidth - kBunnyW;
            velocity->set_x(-velocity->get_x());
        }
        if (y < 0) {
            y = 0;
            velocity->set_y(-velocity->get_y());
        } else if (y > kHeight - kBunnyH) {
            y = kHeight - kBunnyH;
            velocity->set_y(-velocity->get_y());
        }
    }
};

// The engine set up without a game object: the facade, one default camera on the stage, N bunnies.
struct Scene {
    Ref<QdrTypedGroup<Bunny>> group;

    explicit Scene(int n) {
        app();
        QdrG::staticInit();
        QdrG::initRenderMethod();
        QdrG::set_updateFramerate(60);
        QdrG::width = kWidth;
        QdrG::height = kHeight;
        QdrG::initialZoom = 1;
        QdrCamera::defaultZoom() = 1;
        QdrG::get_scaleMode()->scale->set(1, 1);
        QdrG::cameras->reset();
        Lib::current()->removeChildren();
        Lib::current()->addChild(QdrG::camera->flashSprite);
        group = qdr::make<QdrTypedGroup<Bunny>>();
        for (const Start& s : starts(n)) {
            Ref<Bunny> b = qdr::make<Bunny>(s.x, s.y);
            b->loadGraphic(picture());
            b->velocity->set(s.vx, s.vy);
            group->add(b);
        }
    }
    ~Scene() {
        group->destroy();
        group = nullptr;
        Lib::current()->removeChildren();
        QdrG::shutdown();
    }
    // What the game object does in one step and one draw.
    void updateAndBatch() {
        group->update(kStep);
        QdrG::cameras->update(kStep);
        QdrTilesheet::_DRAWCALLS = 0;
        QdrG::cameras->lock();
        group->draw();
        QdrG::cameras->render();
        QdrG::cameras->unlock();
    }
};

std::map<std::string, std::map<int, double>>& results() {
    static std::map<std::string, std::map<int, double>> r;
    return r;
}

void BM_EngineBunnymark(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scene scene(n);
    GLApi& gl = GLApi::get();
    for (auto _ : state) {
        scene.updateAndBatch();
        app().renderStage();
        gl.Finish();
    }
    state.counters["drawcalls"] = QdrTilesheet::_DRAWCALLS;
    state.SetItemsProcessed(state.iterations() * n);
}

// The engine's own share: update and batch building, the canvas command list included, no GL.
void BM_EngineCpuOnly(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scene scene(n);
    for (auto _ : state) {
        scene.updateAndBatch();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

struct BareGL {
    GLuint program = 0, vao = 0, vbo = 0, ibo = 0, texture = 0;
    GLint view = -1;
};

GLuint shader(GLApi& gl, GLenum type, const char* src) {
    GLuint s = gl.CreateShader(type);
    gl.ShaderSource(s, 1, &src, nullptr);
    gl.CompileShader(s);
    return s;
}

BareGL& bare() {
    static BareGL b = [] {
        app();
        GLApi& gl = GLApi::get();
        BareGL g;
        const char* vs = "#version 330 core\nlayout(location=0) in vec2 p; layout(location=1) in vec2 t;"
                         "layout(location=2) in vec4 c; uniform vec2 v; out vec2 vt; out vec4 vc;"
                         "void main(){ vec2 q = p / v * 2.0 - 1.0; gl_Position = vec4(q.x, -q.y, 0, 1);"
                         " vt = t; vc = c; }";
        const char* fs =
            "#version 330 core\nuniform sampler2D s; in vec2 vt; in vec4 vc; out vec4 o;"
            "void main(){ vec4 t = texture(s, vt); o = vec4(t.rgb * vc.rgb * vc.a, t.a * vc.a); }";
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
        for (std::uint32_t q = 0; q < 50000; ++q) {
            idx.insert(idx.end(), {4 * q, 4 * q + 1, 4 * q + 2, 4 * q + 2, 4 * q + 3, 4 * q});
        }
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(),
                      GL_STATIC_DRAW);
        const GLsizei stride = 32;
        gl.EnableVertexAttribArray(0);
        gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
        gl.EnableVertexAttribArray(1);
        gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(8));
        gl.EnableVertexAttribArray(2);
        gl.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(16));
        const BitmapData& bmp = *picture();
        gl.GenTextures(1, &g.texture);
        gl.BindTexture(GL_TEXTURE_2D, g.texture);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, bmp.get_width(), bmp.get_height(), 0, GL_RGBA,
                      GL_UNSIGNED_BYTE, bmp.premultipliedRGBA().data());
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        return g;
    }();
    return b;
}

void BM_BareGLBunnymark(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BareGL& g = bare();
    GLApi& gl = GLApi::get();
    std::vector<Start> bunnies = starts(n);
    std::vector<float> v(static_cast<std::size_t>(n) * 32);
    const float us[4] = {0, kBunnyW, kBunnyW, 0};
    const float vs[4] = {0, 0, kBunnyH, kBunnyH};
    for (auto _ : state) {
        for (int q = 0; q < n; ++q) {
            Start& b = bunnies[static_cast<std::size_t>(q)];
            b.x += b.vx * kStep;
            b.y += b.vy * kStep;
            if (b.x < 0 || b.x > kWidth - kBunnyW) {
                b.x = b.x < 0 ? 0 : kWidth - kBunnyW;
                b.vx = -b.vx;
            }
            if (b.y < 0 || b.y > kHeight - kBunnyH) {
                b.y = b.y < 0 ? 0 : kHeight - kBunnyH;
                b.vy = -b.vy;
            }
            float* o = v.data() + static_cast<std::size_t>(q) * 32;
            for (int k = 0; k < 4; ++k) {
                float* p = o + static_cast<std::ptrdiff_t>(k) * 8;
                p[0] = static_cast<float>(b.x) + us[k];
                p[1] = static_cast<float>(b.y) + vs[k];
                p[2] = us[k] / kBunnyW;
                p[3] = vs[k] / kBunnyH;
                p[4] = p[5] = p[6] = p[7] = 1;
            }
        }
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.Viewport(0, 0, kWidth, kHeight);
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.Enable(GL_BLEND);
        gl.BlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
        gl.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        gl.UseProgram(g.program);
        gl.Uniform2f(g.view, kWidth, kHeight);
        gl.BindVertexArray(g.vao);
        gl.BindSampler(0, 0);
        gl.BindTexture(GL_TEXTURE_2D, g.texture);
        gl.BindBuffer(GL_ARRAY_BUFFER, g.vbo);
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * 4), v.data(), GL_STREAM_DRAW);
        gl.DrawElements(GL_TRIANGLES, n * 6, GL_UNSIGNED_INT, nullptr);
        gl.Finish();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_EngineBunnymark)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareGLBunnymark)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineCpuOnly)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Keeps the per-frame times so that the ratio can be printed after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations == 0) {
                continue;
            }
            const std::string name = r.benchmark_name();
            const auto slash = name.find('/');
            results()[name.substr(0, slash)][std::stoi(name.substr(slash + 1))] = r.GetAdjustedRealTime();
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    if (!SDL_getenv("SDL_VIDEODRIVER")) {
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& engine = results()["BM_EngineBunnymark"];
    auto& bareMs = results()["BM_BareGLBunnymark"];
    auto& cpu = results()["BM_EngineCpuOnly"];
    std::printf("\n%10s %14s %14s %8s %14s\n", "bunnies", "engine ms", "bare GL ms", "ratio",
                "engine CPU ms");
    for (const auto& [n, ms] : engine) {
        const auto it = bareMs.find(n);
        if (it != bareMs.end()) {
            const auto c = cpu.find(n);
            std::printf("%10d %14.3f %14.3f %8.2f %14.3f\n", n, ms, it->second, ms / it->second,
                        c != cpu.end() ? c->second : 0.0);
        }
    }
    benchmark::Shutdown();
    return 0;
}
