// The engine's bunnymark: N sprites of one 26 x 37 picture in a typed group, each with its own velocity,
// bouncing off the edges of a 1280 x 720 offscreen window, drawn by the default camera. One frame is the
// group's update, the camera's batch building, the stage render and a GPU finish. Beside it a minimal GL
// loop moves the same untinted bunnies: 16 floats a quad (position and texture coordinates), nearest
// sampling, a fragment shader that only samples, one buffer upload and one draw call a frame.
//
// Every run checks what it drew after its timed frames: N quads submitted in the last frame, and a read-back
// of that frame lit at every bunny and about as much as the bunnies cover. A failed check fails the run
// and the program. Prints, at 1,000, 10,000 and 50,000 bunnies, ms per frame (update + draw + GPU
// finished) for the engine and the bare loop, their ratio, the engine's CPU time per frame without GL
// (update + batch building) and per sprite, the bare loop's CPU time per sprite without GL (update and
// vertex writing), the engine's CPU time over the bare loop's, and the verified quad count.
#include "bench/QuadBench.h"
#include "engine/QdrCamera.h"
#include "engine/QdrG.h"
#include "engine/QdrSprite.h"
#include "engine/graphics/tile/QdrTilesheet.h"
#include "engine/group/QdrTypedGroup.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "platform/display/BitmapData.h"
#include "platform/render/GLApi.h"
#include "platform/system/Application.h"
#include "platform/system/Lib.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace platform;

namespace {

using quadbench::app;
using quadbench::BareGL;
using quadbench::check;
using quadbench::Frame;
using quadbench::kHeight;
using quadbench::kWidth;

constexpr int kBunnyW = 26;
constexpr int kBunnyH = 37;
constexpr double kStep = 1.0 / 60;
// The opaque body of the picture; the rest is transparent.
constexpr int kBodyX = 3, kBodyY = 2, kBodyW = 20, kBodyH = 33;

// A small picture with some structure, so sampling is not trivially uniform. Each user makes its own: the
// engine disposes a picture when the last sprite using its graphic goes.
Ref<BitmapData> makePicture() {
    auto bmp = qdr::make<BitmapData>(kBunnyW, kBunnyH, true, 0);
    bmp->fillRect(Rectangle(kBodyX, kBodyY, kBodyW, kBodyH), static_cast<std::int32_t>(0xFFFFFFFFu));
    bmp->fillRect(Rectangle(8, 8, 10, 6), static_cast<std::int32_t>(0xFFFF80C0u));
    return bmp;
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

struct Place {
    double x, y;
};

// Checks the last frame drawn against the bunnies' places: `quads` quads submitted, every bunny's middle
// lit, and the lit area within 10 % of the area the bunnies' bodies cover.
bool checkFrame(benchmark::State& state, const std::vector<Place>& bunnies, int quads) {
    const int n = static_cast<int>(bunnies.size());
    state.counters["quads"] = quads;
    if (!check(state, quads == n,
               std::to_string(quads) + " quads submitted for " + std::to_string(n) + " bunnies")) {
        return false;
    }
    const Frame frame;
    std::vector<bool> covered(static_cast<std::size_t>(kWidth) * kHeight, false);
    int unlit = 0;
    for (const Place& b : bunnies) {
        if (!frame.litAt(static_cast<int>(b.x) + kBunnyW / 2, static_cast<int>(b.y) + kBunnyH / 2)) {
            ++unlit;
        }
        // Pixels whose centres fall on the body.
        const int x0 = static_cast<int>(std::ceil(b.x + kBodyX - 0.5));
        const int y0 = static_cast<int>(std::ceil(b.y + kBodyY - 0.5));
        for (int y = std::max(y0, 0); y < std::min(y0 + kBodyH, kHeight); ++y) {
            for (int x = std::max(x0, 0); x < std::min(x0 + kBodyW, kWidth); ++x) {
                covered[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)] = true;
            }
        }
    }
    const double expected = static_cast<double>(std::count(covered.begin(), covered.end(), true));
    const double lit = static_cast<double>(frame.litCount());
    state.counters["lit_pixels"] = lit;
    return check(state, unlit == 0,
                 std::to_string(unlit) + " of " + std::to_string(n) + " bunnies not drawn") &&
           check(state, std::abs(lit - expected) <= 0.1 * expected,
                 std::to_string(static_cast<long>(lit)) + " pixels lit where the bunnies cover " +
                     std::to_string(static_cast<long>(expected)));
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

// The engine set up without a game object: the facade, one default camera on the stage, N bunnies drawn
// from the scene's own picture.
struct Scene {
    Ref<QdrTypedGroup<Bunny>> group;

    explicit Scene(int n) {
        quadbench::setUpEngine(kWidth, kHeight);
        group = qdr::make<QdrTypedGroup<Bunny>>();
        const Ref<BitmapData> picture = makePicture();
        for (const Start& s : starts(n)) {
            Ref<Bunny> b = qdr::make<Bunny>(s.x, s.y);
            b->loadGraphic(picture);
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
    // What the game object does in one step and one draw; out of line, so a profiler can count it alone.
    [[gnu::noinline]] void updateAndBatch() {
        group->update(kStep);
        QdrG::cameras->update(kStep);
        QdrTilesheet::_DRAWCALLS = 0;
        QdrG::cameras->lock();
        group->draw();
        QdrG::cameras->render();
        QdrG::cameras->unlock();
    }
    std::vector<Place> places() const {
        std::vector<Place> out;
        auto* members = group->get_members();
        if (!members) {
            return out;
        }
        for (std::size_t i = 0; i < members->size(); ++i) {
            out.push_back({(*members)[i]->get_x(), (*members)[i]->get_y()});
        }
        return out;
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
    checkFrame(state, scene.places(), quadbench::submittedQuads(*QdrG::camera));
    state.SetItemsProcessed(state.iterations() * n);
}

// The engine's own share: update and batch building, the canvas command list included, no GL. The last
// frame is drawn after the timed ones, for the check.
void BM_EngineCpuOnly(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scene scene(n);
    for (auto _ : state) {
        scene.updateAndBatch();
    }
    app().renderStage();
    GLApi::get().Finish();
    checkFrame(state, scene.places(), quadbench::submittedQuads(*QdrG::camera));
    state.SetItemsProcessed(state.iterations() * n);
}

const BareGL& bare() {
    static const BareGL b = [] {
        app();
        return BareGL::minimal(*makePicture());
    }();
    return b;
}

// The bare loop's frame without GL: moves the bunnies, turns them back at the edges and writes 16 floats a
// quad (x, y, u, v for each corner) into `v`.
void bareStep(std::vector<Start>& bunnies, std::vector<float>& v) {
    const float us[4] = {0, kBunnyW, kBunnyW, 0};
    const float vs[4] = {0, 0, kBunnyH, kBunnyH};
    const std::size_t n = bunnies.size();
    for (std::size_t q = 0; q < n; ++q) {
        Start& b = bunnies[q];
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
        float* o = v.data() + q * 16;
        for (int k = 0; k < 4; ++k) {
            float* p = o + static_cast<std::ptrdiff_t>(k) * 4;
            p[0] = static_cast<float>(b.x) + us[k];
            p[1] = static_cast<float>(b.y) + vs[k];
            p[2] = us[k] / kBunnyW;
            p[3] = vs[k] / kBunnyH;
        }
    }
}

std::vector<Place> placesOf(const std::vector<Start>& bunnies) {
    std::vector<Place> places;
    for (const Start& b : bunnies) {
        places.push_back({b.x, b.y});
    }
    return places;
}

void BM_BareGLBunnymark(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const BareGL& g = bare();
    std::vector<Start> bunnies = starts(n);
    std::vector<float> v(static_cast<std::size_t>(n) * 16);
    for (auto _ : state) {
        bareStep(bunnies, v);
        g.drawFrame(v, n);
    }
    checkFrame(state, placesOf(bunnies), static_cast<int>(v.size() / 16));
    state.SetItemsProcessed(state.iterations() * n);
}

// The bare loop's CPU share, the limit BM_EngineCpuOnly is held against: the same update and vertex
// writing, no GL. The last frame is drawn after the timed ones, for the check.
void BM_BareCpuOnly(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<Start> bunnies = starts(n);
    std::vector<float> v(static_cast<std::size_t>(n) * 16);
    for (auto _ : state) {
        bareStep(bunnies, v);
        benchmark::DoNotOptimize(v.data());
        benchmark::ClobberMemory();
    }
    bare().drawFrame(v, n);
    checkFrame(state, placesOf(bunnies), static_cast<int>(v.size() / 16));
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_EngineBunnymark)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareGLBunnymark)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineCpuOnly)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareCpuOnly)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    const quadbench::Results results = quadbench::runBenchmarks(argc, argv);
    std::printf("\n%8s %11s %11s %7s %15s %14s %14s %11s %8s\n", "bunnies", "engine ms", "bare GL ms",
                "ratio", "engine CPU ms", "CPU ns/sprite", "bare ns/sprite", "engine/bare", "quads");
    for (const int n : {1000, 10000, 50000}) {
        const quadbench::Figures* engine = results.find("BM_EngineBunnymark", n);
        const quadbench::Figures* bareGL = results.find("BM_BareGLBunnymark", n);
        const quadbench::Figures* cpu = results.find("BM_EngineCpuOnly", n);
        const quadbench::Figures* bareCpu = results.find("BM_BareCpuOnly", n);
        if (!engine && !cpu) {
            continue;
        }
        const double engineMs = engine ? engine->realTime : NAN;
        const double bareMs = bareGL ? bareGL->realTime : NAN;
        const double cpuMs = cpu ? cpu->cpuTime : NAN;
        const double bareCpuMs = bareCpu ? bareCpu->cpuTime : NAN;
        std::printf("%8d %11.3f %11.3f %7.2f %15.3f %14.1f %14.2f %11.1f %8.0f\n", n, engineMs, bareMs,
                    engineMs / bareMs, cpuMs, cpuMs * 1e6 / n, bareCpuMs * 1e6 / n, cpuMs / bareCpuMs,
                    engine ? engine->counter("quads") : (cpu ? cpu->counter("quads") : NAN));
    }
    return quadbench::finish(results);
}
