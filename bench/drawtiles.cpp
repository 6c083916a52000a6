// Graphics.drawTiles through the platform (command list, display list walk, batching, streaming) against a
// bare GL loop that builds the same quads into one buffer and draws them with one call. Both draw the same
// records into the same 1280 x 720 offscreen window and wait for the GPU each frame. After its timed
// frames each run checks what it drew (N quads submitted, the middle of every quad lit in a read-back of
// the last frame) and fails otherwise. Prints ms per frame, the ratio platform / bare and the platform's
// CPU time per frame at 1,000, 10,000 and 50,000 quads.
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
using quadbench::check;
using quadbench::Frame;

// Each run makes its own sheet, so no run draws from what another left behind.
qdr::Ref<Tilesheet> makeSheet() {
    auto b = qdr::make<BitmapData>(64, 64, true, static_cast<std::int32_t>(0xFFFFFFFFu));
    b->fillRect(Rectangle(16, 16, 32, 32), static_cast<std::int32_t>(0xFFFF8040u));
    return qdr::make<Tilesheet>(b);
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

// Checks the last frame drawn: `quads` quads submitted and the middle of every quad inside the window lit.
bool checkFrame(benchmark::State& state, const std::vector<double>& data, int quads) {
    const int n = static_cast<int>(data.size() / kRecord);
    state.counters["quads"] = quads;
    if (!check(state, quads == n, std::to_string(quads) + " quads submitted for " + std::to_string(n))) {
        return false;
    }
    const Frame frame;
    int unlit = 0;
    for (int q = 0; q < n; ++q) {
        const double* r = data.data() + static_cast<std::size_t>(q) * kRecord;
        const double cx = r[0] + 4 * (r[6] + r[8]);
        const double cy = r[1] + 4 * (r[7] + r[9]);
        const bool inside = cx >= 0 && cy >= 0 && cx < quadbench::kWidth && cy < quadbench::kHeight;
        if (inside && !frame.litAt(static_cast<int>(std::floor(cx)), static_cast<int>(std::floor(cy)))) {
            ++unlit;
        }
    }
    return check(state, unlit == 0, std::to_string(unlit) + " of " + std::to_string(n) + " quads not drawn");
}

// Quads of live sheets in the drawTiles commands of `g`.
int submittedQuads(const Graphics& g) {
    int quads = 0;
    for (const GraphicsCommand& c : g.get_commands()) {
        if (c.op == GraphicsOp::DrawTiles && c.sheet && c.sheet->get_bitmapData() &&
            !c.sheet->get_bitmapData()->isDisposed()) {
            quads += static_cast<int>(g.tileData(c).size()) / Tilesheet::recordLength(c.flags);
        }
    }
    return quads;
}

void BM_PlatformDrawTiles(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Application& a = app();
    const std::vector<double> data = records(n);
    const qdr::Ref<Tilesheet> tiles = makeSheet();
    Lib::current()->removeChildren();
    auto canvas = qdr::make<Sprite>();
    Lib::current()->addChild(canvas);
    GLApi& gl = GLApi::get();
    for (auto _ : state) {
        // What a camera does every frame: clear its canvas, hand over its batch, then the stage draws.
        canvas->get_graphics()->clear();
        canvas->get_graphics()->drawTiles(tiles, data, false, kFlags, static_cast<int>(data.size()));
        a.renderStage();
        gl.Finish();
    }
    checkFrame(state, data, submittedQuads(*canvas->get_graphics()));
    Lib::current()->removeChildren();
    state.SetItemsProcessed(state.iterations() * n);
}

const BareGL& bare() {
    static const BareGL b = [] {
        app();
        return BareGL::tinted(*makeSheet()->get_bitmapData());
    }();
    return b;
}

void BM_BareGLQuads(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const BareGL& g = bare();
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
        g.drawFrame(v, n);
    }
    checkFrame(state, data, static_cast<int>(v.size() / 32));
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_PlatformDrawTiles)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareGLQuads)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    const quadbench::Results results = quadbench::runBenchmarks(argc, argv);
    std::printf("\n%8s %12s %11s %7s %15s %8s\n", "quads", "platform ms", "bare GL ms", "ratio",
                "platform CPU ms", "quads");
    for (const int n : {1000, 10000, 50000}) {
        const quadbench::Figures* platformRun = results.find("BM_PlatformDrawTiles", n);
        const quadbench::Figures* bareGL = results.find("BM_BareGLQuads", n);
        if (platformRun && bareGL) {
            std::printf("%8d %12.3f %11.3f %7.2f %15.3f %8.0f\n", n, platformRun->realTime, bareGL->realTime,
                        platformRun->realTime / bareGL->realTime, platformRun->cpuTime,
                        platformRun->counter("quads"));
        }
    }
    return quadbench::finish(results);
}
