// One frame of play with the full scene: the puppet, 100 arrows with their glows in flight, the full
// audience of a rating of 100, the strobes lit and both confetti bursts in the air, in a 1280 x 720
// offscreen window. A frame is the engine step (input, tweens, physics, sounds, the state's update) and the
// draw that builds the cameras' batches; with GL it also renders the stage and waits for the GPU. Prints the
// CPU time of a frame without GL (target: under 4 ms in the Release build) and the time of a frame with GL
// (target: under 8 ms, so the game holds 60 frames a second on the software rasteriser). The GL run reads
// back its last frame and fails when nothing was drawn. The game's start-up runs first as it ships (the
// catalogue decoded ahead, the window, the frames' uploads until every picture is up), so that play runs on
// the memory the game leaves it.
#include "bench/PlayBench.h"
#include "bench/QuadBench.h"
#include "catalogue/DefaultAssetLibrary.h"
#include "engine/QdrG.h"
#include "engine/QdrGame.h"
#include "engine/group/QdrTypedGroup.h"
#include "game/ApplicationMain.h"
#include "game/Arrow.h"
#include "game/ArrowGlow.h"
#include "game/Cat.h"
#include "game/MainState.h"
#include "platform/assets/Assets.h"
#include "platform/core/FramePoll.h"
#include "platform/events/Event.h"
#include "platform/media/SoundMixer.h"
#include "platform/render/GLApi.h"
#include "platform/system/Lib.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <set>
#include <string>

namespace {

using quadbench::app;

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The game started into play with the full scene on screen, on a test clock.
class PlayScene {
public:
    PlayScene() {
        playbench::setUp();
        game = qdr::make<QdrGame>(quadbench::kWidth, quadbench::kHeight, QdrClass::of<MainState>(), 1, 60, 60,
                                  true);
        game->getTimer = [this] { return now; };
        platform::Lib::current()->addChild(game);
        auto step = [this] { frame(); };
        main = playbench::startPlay(step);
        if (!main) {
            return;
        }
        const double H = QdrG::height;
        // A full meter: the audience grows to its size one cat per frame, the strobes shine.
        for (int i = 0; i < 200; ++i) {
            main->ratingValue = 100;
            frame();
        }
        for (int i = 0; i < 100; ++i) {
            main->spawnArrow(i % 2);
        }
        // Spread over the screen rather than in one row.
        if (auto* arrows = main->arrowGroup->get_members()) {
            for (std::size_t i = 0; i < arrows->size(); ++i) {
                if (Arrow* a = (*arrows)[i].get()) {
                    a->set_y(-96 + static_cast<double>(i) * (H + 96) / 100);
                }
            }
        }
        main->ratingValue = 100;
        main->goodButton(0, 0);
        main->goodButton(0, 1);
    }
    ~PlayScene() {
        playbench::stopGame(game);
        playbench::tearDown();
    }
    PlayScene(const PlayScene&) = delete;
    PlayScene& operator=(const PlayScene&) = delete;

    void frame() {
        now += 1000.0 / 60;
        platform::Event e(platform::Event::ENTER_FRAME);
        game->onEnterFrame(e);
    }
    // Held in flight: an arrow leaving the bottom comes back in at the top.
    void keepInFlight() {
        const double H = QdrG::height;
        main->ratingValue = 100;
        auto* arrows = main->arrowGroup->get_members();
        if (!arrows) {
            return;
        }
        for (std::size_t i = 0; i < arrows->size(); ++i) {
            Arrow* a = (*arrows)[i].get();
            if (a && a->get_y() > H) {
                a->set_y(a->get_y() - (H + 96));
            }
        }
    }
    void count(benchmark::State& state) const {
        state.counters["arrows"] = main->arrowGroup->countLiving();
        state.counters["glows"] = main->arrowGlows->countLiving();
        state.counters["cats"] = main->audienceGroup->countLiving();
    }

    qdr::Ref<QdrGame> game;
    MainState* main = nullptr;
    double now = 0;
};

void BM_PlayFrameFullScene(benchmark::State& state) {
    PlayScene scene;
    if (!scene.main) {
        state.SkipWithError("no main state");
        return;
    }
    double cpu = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.keepInFlight();
        state.ResumeTiming();
        const double t0 = threadCpuMs();
        scene.frame();
        cpu += threadCpuMs() - t0;
        ++frames;
    }
    const double perFrame = frames ? cpu / static_cast<double>(frames) : 0;
    state.counters["cpu_ms_per_frame"] = perFrame;
    scene.count(state);
    std::printf("frame of play, full scene (%d arrows, %d glows, %d cats): %.3f ms CPU (target under 4 ms)\n",
                scene.main->arrowGroup->countLiving(), scene.main->arrowGlows->countLiving(),
                scene.main->audienceGroup->countLiving(), perFrame);
}
BENCHMARK(BM_PlayFrameFullScene)->Unit(benchmark::kMillisecond);

void BM_PlayFrameWithGL(benchmark::State& state) {
    PlayScene scene;
    if (!scene.main) {
        state.SkipWithError("no main state");
        return;
    }
    platform::GLApi& gl = platform::GLApi::get();
    // The first frames upload every texture and build the vector caches: not what a frame of play costs.
    for (int i = 0; i < 10; ++i) {
        scene.keepInFlight();
        scene.frame();
        app().renderStage();
        gl.Finish();
    }
    for (auto _ : state) {
        state.PauseTiming();
        scene.keepInFlight();
        state.ResumeTiming();
        scene.frame();
        app().renderStage();
        gl.Finish();
    }
    scene.count(state);
    // The scene draws the puppet, arrows, cats and lights: a frame of a handful of colours drew nothing.
    const quadbench::Frame frame;
    const std::set<std::uint32_t> colours(frame.pixels.begin(), frame.pixels.end());
    state.counters["colours"] = static_cast<double>(colours.size());
    quadbench::check(state, colours.size() > 64,
                     "the last frame has only " + std::to_string(colours.size()) + " colours");
}
BENCHMARK(BM_PlayFrameWithGL)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    ApplicationMain::startCatalogue();
    app(); // the window next: the stage the game is put on is the window's
    ApplicationMain::uploadCatalogueAhead();
    // The frames' polls, as the splash's frames run them, until the pictures are up.
    auto library = qdr::refCast<qdr::DefaultAssetLibrary>(platform::Assets::getLibrary("default"));
    while (library && library->imagesAheadToUpload() > 0) {
        platform::FramePoll::runAll();
    }
    const quadbench::Results results = quadbench::runBenchmarks(argc, argv);
    if (const quadbench::Figures* gl = results.find("BM_PlayFrameWithGL", 0)) {
        std::printf(
            "frame of play with GL, full scene, %d x %d (update + draw + GPU finished): %.3f ms (target "
            "under 8 ms)\n",
            quadbench::kWidth, quadbench::kHeight, gl->realTime);
    }
    return quadbench::finish(results);
}
