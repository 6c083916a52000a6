// The frames around the music's start, on the real catalogue: the game from its menu with Begin chosen as
// soon as the menu takes input (the least time the music has to get ready), paced at 60 Hz by the real
// clock as the application paces it, the platform's frame polls (the asset loader's results, the mixer's
// completions) run before each frame, the mixer on SDL's dummy driver. A frame is the polls, the engine
// steps and the draw (no GL). Reports the longest frame from Begin to two seconds of music, the frame the
// music starts in and the median frame (target: the longest no longer than an ordinary frame, and well
// under one 16.7 ms step), and the time from Begin to the music's start by the real clock (two 0.66 s
// fades, then the music).
#include "bench/BenchMain.h"
#include "bench/PlayBench.h"
#include "catalogue/DefaultAssetLibrary.h"
#include "engine/QdrG.h"
#include "engine/QdrGame.h"
#include "engine/system/QdrSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "game/MainState.h"
#include "platform/assets/Assets.h"
#include "platform/core/FramePoll.h"
#include "platform/events/Event.h"
#include "platform/media/Sound.h"
#include "platform/media/SoundData.h"
#include "platform/media/SoundMixer.h"
#include "platform/system/Lib.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

struct Run {
    std::vector<double> frameMs; // from Begin on
    double musicStartFrameMs = 0;
    double beginToMusicMs = -1; // by the real clock, at the end of the frame the music starts in
    double musicReachedS = 0;
};

// One game from its menu to two seconds of music.
Run playToTwoSecondsOfMusic() {
    Run run;
    const Clock::time_point start = Clock::now();
    qdr::Ref<QdrGame> game = qdr::make<QdrGame>(1280, 720, QdrClass::of<MainState>(), 1, 60, 60, true);
    game->getTimer = [start] { return msBetween(start, Clock::now()); };
    platform::Lib::current()->addChild(game);
    const auto period = std::chrono::microseconds(16667);
    Clock::time_point due = Clock::now();
    // The application's frame: the polls, then the stage's enterFrame; then it sleeps until the next one.
    auto frame = [&] {
        const Clock::time_point t0 = Clock::now();
        platform::FramePoll::runAll();
        platform::Event e(platform::Event::ENTER_FRAME);
        game->onEnterFrame(e);
        const double ms = msBetween(t0, Clock::now());
        due = std::max(due + period, Clock::now());
        std::this_thread::sleep_until(due);
        return ms;
    };
    frame();
    frame();
    auto* main = dynamic_cast<MainState*>(QdrG::get_state());
    if (!main) {
        playbench::stopGame(game);
        return run;
    }
    // The menu takes input once the camera has faded in.
    for (int i = 0; i < 10 * 60 && !main->finishedFadeIn; ++i) {
        frame();
    }
    const double begin = game->getTimer();
    main->startGame();
    for (int i = 0; i < 10 * 60; ++i) {
        const bool before = !QdrG::sound->music || !QdrG::sound->music->get_playing();
        const double ms = frame();
        run.frameMs.push_back(ms);
        if (before && QdrG::sound->music && QdrG::sound->music->get_playing()) {
            run.musicStartFrameMs = ms;
            run.beginToMusicMs = game->getTimer() - begin;
        }
        run.musicReachedS = MainState::musicTime();
        if (run.musicReachedS >= 2.0) {
            break;
        }
    }
    playbench::stopGame(game);
    return run;
}

void BM_MusicStartFrames(benchmark::State& state) {
    playbench::setUp();
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    platform::SoundMixer::set_manualMode(false);
    {
        // The device opens at the intro's jingle in the game: open it here, outside the frames measured.
        auto data = std::make_shared<platform::SoundData>();
        data->samples.assign(441, 0);
        platform::Sound::fromData(std::move(data))->play()->stop();
    }
    double longest = 0;
    double startFrame = 0;
    double beginToMusic = 0;
    double reached = 10;
    std::vector<double> all;
    for (auto _ : state) {
        // A fresh facade, and nothing decoded by an earlier run.
        QdrG::shutdown();
        QdrG::staticInit();
        platform::Assets::get_cache().clear();
        const Run run = playToTwoSecondsOfMusic();
        qdr::DefaultAssetLibrary::stopLoader();
        platform::SoundMixer::stopAll();
        if (run.frameMs.empty() || run.beginToMusicMs < 0) {
            state.SkipWithError("the music did not start");
            break;
        }
        longest = std::max(longest, *std::max_element(run.frameMs.begin(), run.frameMs.end()));
        startFrame = std::max(startFrame, run.musicStartFrameMs);
        beginToMusic = std::max(beginToMusic, run.beginToMusicMs);
        reached = std::min(reached, run.musicReachedS);
        all.insert(all.end(), run.frameMs.begin(), run.frameMs.end());
    }
    if (all.empty()) {
        playbench::tearDown();
        return;
    }
    std::sort(all.begin(), all.end());
    const double median = all[all.size() / 2];
    const double p99 = all[static_cast<std::size_t>(0.99 * static_cast<double>(all.size() - 1))];
    state.counters["longest_frame_ms"] = longest;
    state.counters["music_start_frame_ms"] = startFrame;
    state.counters["median_frame_ms"] = median;
    state.counters["p99_frame_ms"] = p99;
    state.counters["begin_to_music_ms"] = beginToMusic;
    if (reached < 2.0) {
        state.SkipWithError("the music did not play two seconds");
    }
    std::printf(
        "Begin to 2 s of music, %zu frames: longest %.2f ms, the music's first %.2f ms, median %.2f ms, "
        "p99 %.2f ms; Begin to music %.0f ms\n",
        all.size(), longest, startFrame, median, p99, beginToMusic);
    playbench::tearDown();
}
BENCHMARK(BM_MusicStartFrames)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return benchmain::runAll(argc, argv);
}
