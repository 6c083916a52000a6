// Tile maps: a full-screen 1280 x 720 view of 16 x 16 tiles of a 1000 x 1000 map, drawn as whole game frames
// into an offscreen window (ms per frame, waiting for the GPU) and as the map's own draw into the camera's
// batch; and findPath across the whole map in the three diagonal modes.
#include "bench/QuadBench.h"
#include "engine/QdrCamera.h"
#include "engine/QdrG.h"
#include "engine/QdrGame.h"
#include "engine/QdrState.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "engine/tile/QdrTilemap.h"
#include "platform/display/BitmapData.h"
#include "platform/system/Application.h"
#include "platform/system/Lib.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kSide = 1000;
using quadbench::app;
constexpr int kW = quadbench::kWidth;
constexpr int kH = quadbench::kHeight;

// Scattered walls (about one cell in seven), auto-tiled; the corners stay open.
std::vector<std::int32_t> level() {
    std::vector<std::int32_t> data(static_cast<std::size_t>(kSide) * kSide, 0);
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < data.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        data[i] = (seed >> 24) % 7 == 0 ? 1 : 0;
    }
    data.front() = 0;
    data.back() = 0;
    return data;
}

Ref<platform::BitmapData> sheet() {
    auto b = qdr::make<platform::BitmapData>(16 * 16, 16, true, 0);
    for (int k = 0; k < 16; ++k) {
        b->fillRect(platform::Rectangle(k * 16, 0, 16, 16),
                    static_cast<std::int32_t>(0xFF203040u + k * 0x0A0806));
    }
    return b;
}

Ref<QdrTilemap> makeMap() {
    Ref<QdrTilemap> map = qdr::make<QdrTilemap>();
    map->loadMapFromArray(level(), kSide, kSide, sheet(), 16, 16, QdrTilemapAutoTiling::AUTO);
    return map;
}

// Whole game frames: step, draw, render and read one pixel back (which waits for the GPU).
void BM_TilemapFullScreenFrame(benchmark::State& state) {
    app();
    QdrG::staticInit();
    double now = 1000;
    Ref<QdrGame> game = qdr::make<QdrGame>(0, 0, nullptr, 1, 60, 60, true);
    game->getTimer = [&] { return now; };
    platform::Lib::current()->addChild(game);
    auto frame = [&] {
        now += 1000.0 / 60;
        platform::Event e(platform::Event::ENTER_FRAME);
        game->onEnterFrame(e);
        app().renderStage();
        benchmark::DoNotOptimize(app().readPixels(0, 0, 1, 1));
    };
    frame();
    Ref<QdrTilemap> map = makeMap();
    game->get_state()->add(map);
    double scroll = 0;
    for (auto _ : state) {
        scroll = std::fmod(scroll + 37, kSide * 16 - kW);
        QdrG::camera->scroll->set(scroll, scroll / 2);
        frame();
    }
    state.counters["quads"] =
        static_cast<double>(map->get_buffers()[0]->columns * map->get_buffers()[0]->rows);
    platform::Lib::current()->removeChild(game);
    game->get_state()->destroy();
    game = nullptr;
    map = nullptr;
    QdrG::shutdown();
}
BENCHMARK(BM_TilemapFullScreenFrame)->Unit(benchmark::kMillisecond);

// The map's own work per frame: the window of tiles into the camera's batch, without rendering.
void BM_TilemapDrawIntoBatch(benchmark::State& state) {
    QdrG::staticInit();
    QdrG::initRenderMethod();
    QdrCamera::defaultZoom() = 1;
    Ref<QdrCamera> camera = qdr::make<QdrCamera>(0, 0, kW, kH, 1);
    QdrG::cameras->add(camera);
    QdrG::camera = camera;
    Ref<QdrTilemap> map = makeMap();
    double scroll = 0;
    for (auto _ : state) {
        camera->clearDrawStack();
        scroll = std::fmod(scroll + 37, kSide * 16 - kW);
        camera->scroll->set(scroll, scroll / 2);
        map->draw();
    }
    map->destroy();
    map = nullptr;
    camera = nullptr;
    QdrCamera::defaultZoom() = 0;
    QdrG::shutdown();
}
BENCHMARK(BM_TilemapDrawIntoBatch)->Unit(benchmark::kMicrosecond);

// findPath from the top-left to the bottom-right cell of the 1000 x 1000 map, per diagonal mode.
void BM_TilemapFindPathAcross(benchmark::State& state) {
    QdrG::staticInit();
    QdrG::initRenderMethod();
    Ref<QdrTilemap> map = makeMap();
    std::size_t points = 0;
    for (auto _ : state) {
        Ref<QdrPoint> start = QdrPoint::get(8, 8);
        Ref<QdrPoint> end = QdrPoint::get(kSide * 16 - 8, kSide * 16 - 8);
        std::optional<QdrBaseTilemap::Path> path =
            map->findPath(*start, *end, true, false, static_cast<std::int32_t>(state.range(0)));
        // The result is read, so the search cannot be dropped.
        points = path.has_value() ? path->size() : 0;
    }
    state.counters["points"] = static_cast<double>(points);
    map->destroy();
    map = nullptr;
    QdrG::shutdown();
}
BENCHMARK(BM_TilemapFindPathAcross)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return benchmain::runAll(argc, argv);
}
