// Tile maps: a full-screen 1280 x 720 view of 16 x 16 tiles of a 1000 x 1000 map, drawn as whole game frames
// into an offscreen window (ms per frame, waiting for the GPU) and as the map's own draw into the camera's
// batch; and findPath across the whole map in the three diagonal modes. Each run checks its last frame (a
// quad for every wall in the window of cells drawn; the frame read back lit where the walls in view are) or
// its last path (from the start cell's middle to the end cell's).
#include "bench/QuadBench.h"
#include "engine/QdrCamera.h"
#include "engine/QdrG.h"
#include "engine/QdrGame.h"
#include "engine/QdrState.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "engine/tile/QdrTilemap.h"
#include "engine/tile/QdrTilemapBuffer.h"
#include "platform/display/BitmapData.h"
#include "platform/system/Application.h"
#include "platform/system/Lib.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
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

qdr::Ref<platform::BitmapData> sheet() {
    auto b = qdr::make<platform::BitmapData>(16 * 16, 16, true, 0);
    for (int k = 0; k < 16; ++k) {
        b->fillRect(platform::Rectangle(k * 16, 0, 16, 16),
                    static_cast<std::int32_t>(0xFF203040u + k * 0x0A0806));
    }
    return b;
}

qdr::Ref<QdrTilemap> makeMap() {
    qdr::Ref<QdrTilemap> map = qdr::make<QdrTilemap>();
    map->loadMapFromArray(level(), kSide, kSide, sheet(), 16, 16, QdrTilemapAutoTiling::AUTO);
    return map;
}

// The walls of the level in the window of cells the map last drew for a camera: it draws a quad for each.
int wallsInWindow(const std::vector<std::int32_t>& walls, const QdrTilemapBuffer& window) {
    const int c0 = static_cast<int>(window.x) / 16;
    const int r0 = static_cast<int>(window.y) / 16;
    int n = 0;
    for (int r = r0; r < r0 + window.rows; ++r) {
        for (int c = c0; c < c0 + window.columns; ++c) {
            n += walls[static_cast<std::size_t>(r) * kSide + static_cast<std::size_t>(c)] != 0;
        }
    }
    return n;
}

// Fails the run unless the camera's batch holds a quad for each wall in the window the map drew for it.
bool checkQuads(benchmark::State& state, const QdrTilemap& map, const QdrCamera& camera) {
    const int quads = quadbench::submittedQuads(camera);
    const int walls = map.get_buffers().empty() ? -1 : wallsInWindow(level(), *map.get_buffers()[0]);
    return benchmain::check(state, walls > 0 && quads == walls,
                            std::to_string(quads) + " quads submitted for " + std::to_string(walls) +
                                " walls");
}

// Fails the run unless the frame read back is lit (not the black of the camera's background) where the
// walls in view are at the camera's scroll, and dark elsewhere, to within 1% of the walls' pixels. Each
// quad is drawn a pixel wider and taller than its tile, so that neighbours leave no seam.
void checkFrame(benchmark::State& state, double scrollX, double scrollY) {
    const std::vector<std::int32_t> walls = level();
    std::vector<bool> due(static_cast<std::size_t>(kW) * kH, false);
    for (int r = static_cast<int>(scrollY) / 16; r * 16 < scrollY + kH; ++r) {
        for (int c = static_cast<int>(scrollX) / 16; c * 16 < scrollX + kW; ++c) {
            if (walls[static_cast<std::size_t>(r) * kSide + static_cast<std::size_t>(c)] == 0) {
                continue;
            }
            // The camera scrolls by whole pixels.
            const int x0 = c * 16 - static_cast<int>(std::floor(scrollX));
            const int y0 = r * 16 - static_cast<int>(std::floor(scrollY));
            for (int y = std::max(y0, 0); y < std::min(y0 + 17, kH); ++y) {
                for (int x = std::max(x0, 0); x < std::min(x0 + 17, kW); ++x) {
                    due[static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)] = true;
                }
            }
        }
    }
    const quadbench::Frame frame;
    std::size_t covered = 0;
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < due.size(); ++i) {
        covered += due[i];
        wrong += due[i] != ((frame.pixels[i] & 0xFFFFFFu) != 0);
    }
    benchmain::check(state, covered > 0 && wrong * 100 <= covered,
                     std::to_string(wrong) + " pixels differ from the " + std::to_string(covered) +
                         " the walls in view cover");
}

// Whole game frames: step, draw, render and read one pixel back (which waits for the GPU).
void BM_TilemapFullScreenFrame(benchmark::State& state) {
    app();
    QdrG::staticInit();
    double now = 1000;
    qdr::Ref<QdrGame> game = qdr::make<QdrGame>(0, 0, nullptr, 1, 60, 60, true);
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
    qdr::Ref<QdrTilemap> map = makeMap();
    game->get_state()->add(map);
    double scroll = 0;
    for (auto _ : state) {
        scroll = std::fmod(scroll + 37, kSide * 16 - kW);
        QdrG::camera->scroll->set(scroll, scroll / 2);
        frame();
    }
    if (checkQuads(state, *map, *QdrG::camera)) {
        checkFrame(state, scroll, scroll / 2);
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
    qdr::Ref<QdrCamera> camera = qdr::make<QdrCamera>(0, 0, kW, kH, 1);
    QdrG::cameras->add(camera);
    QdrG::camera = camera;
    qdr::Ref<QdrTilemap> map = makeMap();
    double scroll = 0;
    for (auto _ : state) {
        camera->clearDrawStack();
        scroll = std::fmod(scroll + 37, kSide * 16 - kW);
        camera->scroll->set(scroll, scroll / 2);
        map->draw();
    }
    checkQuads(state, *map, *camera);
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
    qdr::Ref<QdrTilemap> map = makeMap();
    std::optional<QdrBaseTilemap::Path> path;
    for (auto _ : state) {
        qdr::Ref<QdrPoint> start = QdrPoint::get(8, 8);
        qdr::Ref<QdrPoint> end = QdrPoint::get(kSide * 16 - 8, kSide * 16 - 8);
        path = map->findPath(*start, *end, true, false, static_cast<std::int32_t>(state.range(0)));
        benchmark::DoNotOptimize(path);
    }
    // The corners are open and the walls too few to close them off: a path runs between them.
    const std::size_t points = path ? path->size() : 0;
    auto at = [&](std::size_t i, double x, double y) {
        return (*path)[i]->get_x() == x && (*path)[i]->get_y() == y;
    };
    benchmain::check(state, points >= 2 && at(0, 8, 8) && at(points - 1, kSide * 16 - 8, kSide * 16 - 8),
                     "the path of " + std::to_string(points) + " points does not join the corners");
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
