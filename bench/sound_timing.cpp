// Timing of the sound output through a real driver (the dummy driver unless SDL_AUDIODRIVER says
// otherwise; "disk" writes the output to SDL_DISKAUDIOFILE):
// - latency from `play` to the first mix that includes the new channel (target: at most one mixer
//   buffer, and the buffer at most 1,024 frames at 44.1 kHz);
// - how far a channel's reported position strays from the frames the device has consumed, sampled at
//   random moments between callbacks (target: under 1 ms). The device's fixed output delay and the rate
//   of its clock against the wall clock are fitted and reported apart.
// Each run checks the sound was heard: every play reached a mix, every followed channel moved on at about
// the device's rate.
#include "bench/BenchMain.h"
#include "platform/media/Sound.h"
#include "platform/media/SoundData.h"
#include "platform/media/SoundMixer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using platform::Sound;
using platform::SoundMixer;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The q-th quantile (0..1) of the values.
double percentile(std::vector<double> v, double q) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

qdr::Ref<Sound> quietSound(int seconds) {
    auto data = std::make_shared<platform::SoundData>();
    data->channels = 2;
    data->samples.assign(static_cast<std::size_t>(seconds) * SoundMixer::SAMPLE_RATE * 2, 100);
    return Sound::fromData(std::move(data));
}

void useDevice() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SoundMixer::stopAll();
    SoundMixer::set_manualMode(false);
}

void BM_PlayToFirstMix(benchmark::State& state) {
    useDevice();
    qdr::Ref<Sound> sound = quietSound(1);
    // Opens the device.
    sound->play()->stop();
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> waitUs(0, 12000);
    std::vector<double> latencies;
    for (auto _ : state) {
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::microseconds(waitUs(rng)));
        state.ResumeTiming();
        std::uint64_t before = SoundMixer::get_framesMixed();
        auto t0 = Clock::now();
        qdr::Ref<platform::SoundChannel> ch = sound->play();
        while (SoundMixer::get_framesMixed() == before && msSince(t0) < 1000) {
            std::this_thread::yield();
        }
        latencies.push_back(msSince(t0));
        state.PauseTiming();
        ch->stop();
        state.ResumeTiming();
    }
    const double bufferMs = SoundMixer::BLOCK_FRAMES * 1000.0 / SoundMixer::SAMPLE_RATE;
    const auto mixed = std::count_if(latencies.begin(), latencies.end(), [](double ms) { return ms < 1000; });
    benchmain::check(state, mixed == state.iterations(),
                     std::to_string(mixed) + " of " + std::to_string(state.iterations()) +
                         " plays reached a mix");
    state.counters["latency_p50_ms"] = percentile(latencies, 0.5);
    state.counters["latency_p99_ms"] = percentile(latencies, 0.99);
    state.counters["latency_max_ms"] = percentile(latencies, 1);
    state.counters["buffer_frames"] = SoundMixer::BLOCK_FRAMES;
    state.counters["buffer_ms"] = bufferMs;
    state.SetLabel(SoundMixer::get_driverName());
    SoundMixer::stopAll();
}
BENCHMARK(BM_PlayToFirstMix)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();

void BM_PositionAgainstConsumedFrames(benchmark::State& state) {
    useDevice();
    qdr::Ref<Sound> sound = quietSound(30);
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> waitUs(300, 3000);
    std::vector<double> errors;
    double offset = 0;
    double speed = 1;
    std::int64_t followed = 0;
    for (auto _ : state) {
        qdr::Ref<platform::SoundChannel> ch = sound->play();
        // Wait for the channel to be heard, then follow it against the clock for one second.
        auto t0 = Clock::now();
        while (ch->get_position() <= 0 && msSince(t0) < 1000) {
            std::this_thread::yield();
        }
        std::vector<std::pair<double, double>> samples;
        auto start = Clock::now();
        while (msSince(start) < 1000) {
            std::this_thread::sleep_for(std::chrono::microseconds(waitUs(rng)));
            samples.emplace_back(msSince(start), ch->get_position());
        }
        // The device consumes frames at its own clock's rate (the disk driver, for one, is not paced to
        // the wall clock), from a fixed start: fit both, and the rest is the position's error.
        double n = static_cast<double>(samples.size());
        double mt = 0;
        double mp = 0;
        for (auto [t, p] : samples) {
            mt += t / n;
            mp += p / n;
        }
        double stt = 0;
        double stp = 0;
        for (auto [t, p] : samples) {
            stt += (t - mt) * (t - mt);
            stp += (t - mt) * (p - mp);
        }
        speed = stt > 0 ? stp / stt : 1;
        for (auto [t, p] : samples) {
            errors.push_back(std::fabs(p - (mp + speed * (t - mt))));
        }
        offset = mp - speed * mt;
        // Heard, and played on at the device's rate, about the wall clock's.
        followed += speed > 0.5 && speed < 2;
        ch->stop();
    }
    benchmain::check(state, followed == state.iterations(),
                     std::to_string(followed) + " of " + std::to_string(state.iterations()) +
                         " channels played on at about the wall clock's rate");
    state.counters["position_error_p50_ms"] = percentile(errors, 0.5);
    state.counters["position_error_p99_ms"] = percentile(errors, 0.99);
    state.counters["position_error_max_ms"] = percentile(errors, 1);
    state.counters["start_offset_ms"] = offset;
    state.counters["device_speed"] = speed;
    state.SetLabel(SoundMixer::get_driverName());
    SoundMixer::stopAll();
}
BENCHMARK(BM_PositionAgainstConsumedFrames)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return benchmain::runAll(argc, argv);
}
