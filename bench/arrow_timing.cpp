// How far from its due time (its beat minus two seconds of fall) each arrow of one pass of the music
// spawns, measured against the music's playing position at the spawn: the game steps at 60 Hz and the
// mixer plays 1/60 s of samples per frame, in manual mode. Reports the largest offset and the mean over
// the pass (target: under one step, 16.7 ms), and the time one pass of play takes to run.
#include "bench/BenchMain.h"
#include "bench/PlayBench.h"
#include "engine/QdrG.h"
#include "engine/QdrGame.h"
#include "engine/system/QdrSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "game/MainState.h"
#include "platform/events/Event.h"
#include "platform/media/SoundMixer.h"
#include "platform/system/Lib.h"
#include "tests/support/ArrowTiming.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

void BM_ArrowSpawnTimingOnePass(benchmark::State& state) {
    playbench::setUp();
    ArrowTiming timing;
    for (auto _ : state) {
        qdr::Ref<QdrGame> game = qdr::make<QdrGame>(1280, 720, QdrClass::of<MainState>(), 1, 60, 60, true);
        double now = 0;
        game->getTimer = [&now] { return now; };
        platform::Lib::current()->addChild(game);
        auto step = [&] {
            platform::SoundMixer::pump(735);
            platform::SoundMixer::poll();
            now += 1000.0 / 60;
            platform::Event e(platform::Event::ENTER_FRAME);
            game->onEnterFrame(e);
        };
        MainState* main = playbench::startPlay(step);
        if (!main) {
            state.SkipWithError("no main state");
            break;
        }
        timing = measureArrowTiming(*main, step, 130 * 60);
        playbench::stopGame(game);
    }
    state.counters["arrows"] = static_cast<double>(timing.offsetsMs.size());
    state.counters["max_offset_ms"] = timing.maxAbs();
    state.counters["mean_offset_ms"] = timing.mean();
    std::printf("arrow spawn offsets: %zu arrows, max %.3f ms, mean %.3f ms (one step: %.3f ms)\n",
                timing.offsetsMs.size(), timing.maxAbs(), timing.mean(), 1000.0 / 60);
    playbench::tearDown();
}
BENCHMARK(BM_ArrowSpawnTimingOnePass)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return benchmain::runAll(argc, argv);
}
