// One frame of play with the full scene: the puppet, 100 arrows with their glows in flight, the full
// audience of a rating of 100, the strobes lit and both confetti bursts in the air. A frame is the engine
// step (input, tweens, physics, sounds, the state's update) and the draw that builds the cameras' batches;
// no GL. Prints the CPU time of one frame (target: under 4 ms in the Release build).
#include "bench/PlayBench.h"
#include "engine/QdrG.h"
#include "engine/QdrGame.h"
#include "engine/group/QdrTypedGroup.h"
#include "game/Arrow.h"
#include "game/ArrowGlow.h"
#include "game/Cat.h"
#include "game/MainState.h"
#include "platform/events/Event.h"
#include "platform/media/SoundMixer.h"
#include "platform/system/Lib.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>

namespace {

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void BM_PlayFrameFullScene(benchmark::State& state) {
    playbench::setUp();
    Ref<QdrGame> game = qdr::make<QdrGame>(1280, 720, QdrClass::of<MainState>(), 1, 60, 60, true);
    double now = 0;
    game->getTimer = [&now] { return now; };
    platform::Lib::current()->addChild(game);
    auto frame = [&] {
        now += 1000.0 / 60;
        platform::Event e(platform::Event::ENTER_FRAME);
        game->onEnterFrame(e);
    };
    MainState* main = playbench::startPlay(frame);
    if (!main) {
        state.SkipWithError("no main state");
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
    auto* arrows = main->arrowGroup->get_members();
    for (std::size_t i = 0; i < arrows->size(); ++i) {
        (*arrows)[i]->set_y(-96 + static_cast<double>(i) * (H + 96) / 100);
    }
    main->ratingValue = 100;
    main->goodButton(0, 0);
    main->goodButton(0, 1);
    // Held in flight: an arrow leaving the bottom comes back in at the top.
    auto keepInFlight = [&] {
        main->ratingValue = 100;
        for (std::size_t i = 0; i < arrows->size(); ++i) {
            Arrow& a = *(*arrows)[i];
            if (a.get_y() > H) {
                a.set_y(a.get_y() - (H + 96));
            }
        }
    };
    double cpu = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        keepInFlight();
        state.ResumeTiming();
        const double t0 = threadCpuMs();
        frame();
        cpu += threadCpuMs() - t0;
        ++frames;
    }
    const double perFrame = frames ? cpu / static_cast<double>(frames) : 0;
    state.counters["cpu_ms_per_frame"] = perFrame;
    state.counters["arrows"] = main->arrowGroup->countLiving();
    state.counters["glows"] = main->arrowGlows->countLiving();
    state.counters["cats"] = main->audienceGroup->countLiving();
    std::printf("frame of play, full scene (%d arrows, %d glows, %d cats): %.3f ms CPU (target under 4 ms)\n",
                main->arrowGroup->countLiving(), main->arrowGlows->countLiving(),
                main->audienceGroup->countLiving(), perFrame);
    playbench::stopGame(game);
    playbench::tearDown();
}
BENCHMARK(BM_PlayFrameFullScene)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
