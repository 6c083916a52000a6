// The engine's bunnymark: N sprites of one 26 x 37 picture in a typed group, each with its own velocity,
// bouncing off the edges of a 1280 x 720 offscreen window, drawn by the default camera. One frame is the
// group's update, the camera's batch building, the stage render and a GPU finish. Beside it a bare GL loop
// moves the same quads in one buffer and draws them with one call. Prints ms per frame and the ratio
// engine / bare at 1,000, 10,000 and 50,000, and the engine's CPU time per frame without GL.
#include "bench/QuadBench.h"
#include "engine/QdrCamera.h"
#include "engine/QdrG.h"
#include "engine/QdrSprite.h"
#include "engine/graphics/tile/QdrTilesheet.h"
#include "engine/group/QdrTypedGroup.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "engine/system/scaleModes/BaseScaleMode.h"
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

using quadbench::app;
using quadbench::BareGL;
using quadbench::kHeight;
using quadbench::kWidth;

constexpr int kBunnyW = 26;
constexpr int kBunnyH = 37;
constexpr double kStep = 1.0 / 60;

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

BareGL& bare() {
    static BareGL b = [] {
        app();
        return BareGL::create(*picture());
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

} // namespace

int main(int argc, char** argv) {
    quadbench::Results results = quadbench::runBenchmarks(argc, argv);
    auto& engine = results["BM_EngineBunnymark"];
    auto& bareMs = results["BM_BareGLBunnymark"];
    auto& cpu = results["BM_EngineCpuOnly"];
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
