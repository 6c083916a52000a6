// Graphics.drawTiles through the platform (command list, display list walk, batching, streaming) against a
// bare GL loop that builds the same quads into one buffer and draws them with one call. Both draw the same
// records into the same 1280 x 720 offscreen window and wait for the GPU each frame. Prints ms per frame
// and the ratio platform / bare at 1,000, 10,000 and 50,000 quads.
#include "bench/QuadBench.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Sprite.h"
#include "platform/display/Tilesheet.h"
#include "platform/render/GLApi.h"
#include "platform/render/Renderer.h"
#include "platform/system/Application.h"
#include "platform/system/Lib.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr int kFlags = Tilesheet::TILE_TRANS_2x2 | Tilesheet::TILE_RECT | Tilesheet::TILE_ALPHA;
constexpr int kRecord = 11;

using quadbench::app;
using quadbench::BareGL;

Ref<Tilesheet>& sheet() {
    static Ref<Tilesheet> s = [] {
        auto b = qdr::make<BitmapData>(64, 64, true, static_cast<std::int32_t>(0xFFFFFFFFu));
        b->fillRect(Rectangle(16, 16, 32, 32), static_cast<std::int32_t>(0xFFFF8040u));
        return qdr::make<Tilesheet>(b);
    }();
    return s;
}

// Small rotated quads of 8 x 8 pixels spread over the window.
std::vector<double> records(int n) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> x(0, 1270), y(0, 710), a(0, 6.283);
    std::vector<double> d;
    d.reserve(static_cast<std::size_t>(n) * kRecord);
    for (int i = 0; i < n; ++i) {
        const double t = a(rng);
        d.insert(d.end(), {x(rng), y(rng), static_cast<double>(i % 8 * 8), 0, 8, 8, std::cos(t), std::sin(t),
                           -std::sin(t), std::cos(t), 0.8});
    }
    return d;
}

void BM_PlatformDrawTiles(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Application& a = app();
    const std::vector<double> data = records(n);
    Lib::current()->removeChildren();
    auto canvas = qdr::make<Sprite>();
    Lib::current()->addChild(canvas);
    GLApi& gl = GLApi::get();
    for (auto _ : state) {
        // What a camera does every frame: clear its canvas, hand over its batch, then the stage draws.
        canvas->get_graphics()->clear();
        canvas->get_graphics()->drawTiles(sheet(), data, false, kFlags, static_cast<int>(data.size()));
        a.renderStage();
        gl.Finish();
    }
    Lib::current()->removeChildren();
    state.SetItemsProcessed(state.iterations() * n);
}

BareGL& bare() {
    static BareGL b = [] {
        app();
        return BareGL::create(*sheet()->get_bitmapData());
    }();
    return b;
}

void BM_BareGLQuads(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BareGL& g = bare();
    GLApi& gl = GLApi::get();
    const std::vector<double> data = records(n);
    std::vector<float> v(static_cast<std::size_t>(n) * 32);
    for (auto _ : state) {
        for (int q = 0; q < n; ++q) {
            const double* r = data.data() + static_cast<std::size_t>(q) * kRecord;
            float* o = v.data() + static_cast<std::size_t>(q) * 32;
            const double us[4] = {0, 8, 8, 0};
            const double vs[4] = {0, 0, 8, 8};
            for (int k = 0; k < 4; ++k) {
                float* p = o + static_cast<std::ptrdiff_t>(k) * 8;
                p[0] = static_cast<float>(r[6] * us[k] + r[8] * vs[k] + r[0]);
                p[1] = static_cast<float>(r[7] * us[k] + r[9] * vs[k] + r[1]);
                p[2] = static_cast<float>((r[2] + us[k]) / 64);
                p[3] = static_cast<float>((r[3] + vs[k]) / 64);
                p[4] = p[5] = p[6] = 1;
                p[7] = static_cast<float>(r[10]);
            }
        }
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.Viewport(0, 0, 1280, 720);
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.Enable(GL_BLEND);
        gl.BlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
        gl.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        gl.UseProgram(g.program);
        gl.Uniform2f(g.view, 1280, 720);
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

BENCHMARK(BM_PlatformDrawTiles)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareGLQuads)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    quadbench::Results results = quadbench::runBenchmarks(argc, argv);
    auto& platformMs = results["BM_PlatformDrawTiles"];
    auto& bareMs = results["BM_BareGLQuads"];
    std::printf("\n%10s %14s %14s %8s\n", "quads", "platform ms", "bare GL ms", "ratio");
    for (const auto& [n, ms] : platformMs) {
        const auto it = bareMs.find(n);
        if (it != bareMs.end()) {
            std::printf("%10d %14.3f %14.3f %8.2f\n", n, ms, it->second, ms / it->second);
        }
    }
    benchmark::Shutdown();
    return 0;
}
