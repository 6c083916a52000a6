// Random draws and colour conversions: the per-particle and per-sprite arithmetic of the engine. Each run
// checks its work apart from the code it times: the generator's state against the state its number of
// draws reaches, the last colour against its known channels.
#include "bench/BenchMain.h"
#include "engine/math/QdrRandom.h"
#include "engine/util/QdrColor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

// Google Benchmark's loop variable is never read by design.
// NOLINTBEGIN(clang-analyzer-deadcode.DeadStores)
namespace {

// The state of a generator seeded with 1 after `draws` draws: 48271^draws modulo 2^31 - 1.
std::int64_t stateAfter(std::int64_t draws) {
    std::int64_t state = 1;
    for (std::int64_t base = 48271; draws > 0; draws >>= 1, base = base * base % QdrRandom::MODULUS) {
        if (draws & 1) {
            state = state * base % QdrRandom::MODULUS;
        }
    }
    return state;
}

// Fails the run unless the generator seeded with 1 made `draws` draws.
void checkDraws(benchmark::State& state, const QdrRandom& r, std::int64_t draws) {
    benchmain::check(state, r.get_currentSeed() == stateAfter(draws),
                     "the generator is not at the state of " + std::to_string(draws) + " draws");
}

// Fails the run unless `got` has the channels of `due` (alpha, red, green, blue), each within `tolerance`.
void checkColour(benchmark::State& state, QdrColor got, QdrColor due, int tolerance) {
    const bool near = std::abs(got.get_alpha() - due.get_alpha()) <= tolerance &&
                      std::abs(got.get_red() - due.get_red()) <= tolerance &&
                      std::abs(got.get_green() - due.get_green()) <= tolerance &&
                      std::abs(got.get_blue() - due.get_blue()) <= tolerance;
    benchmain::check(state, near,
                     "the last colour is " + got.toHexString() + ", " + due.toHexString() + " due");
}

void BM_RandomGenerate(benchmark::State& state) {
    auto r = qdr::make<QdrRandom>(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(r->generate());
    }
    checkDraws(state, *r, state.iterations());
}
BENCHMARK(BM_RandomGenerate);

void BM_RandomIntRange(benchmark::State& state) {
    auto r = qdr::make<QdrRandom>(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(r->int_(0, 24));
    }
    checkDraws(state, *r, state.iterations());
}
BENCHMARK(BM_RandomIntRange);

void BM_RandomFloatRange(benchmark::State& state) {
    auto r = qdr::make<QdrRandom>(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(r->float_(-10, 10));
    }
    checkDraws(state, *r, state.iterations());
}
BENCHMARK(BM_RandomFloatRange);

void BM_RandomFloatNormal(benchmark::State& state) {
    auto r = qdr::make<QdrRandom>(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(r->floatNormal(0, 1));
    }
    // Two draws make a pair; every other call returns the second of the last pair.
    checkDraws(state, *r, (state.iterations() + 1) / 2 * 2);
}
BENCHMARK(BM_RandomFloatNormal);

void BM_RandomWeightedPick(benchmark::State& state) {
    auto r = qdr::make<QdrRandom>(1);
    std::vector<double> weights{1, 2, 3, 4, 5, 6, 7, 8};
    for (auto _ : state) {
        benchmark::DoNotOptimize(r->weightedPick(weights));
    }
    checkDraws(state, *r, state.iterations());
}
BENCHMARK(BM_RandomWeightedPick);

void BM_RandomColor(benchmark::State& state) {
    auto r = qdr::make<QdrRandom>(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(r->color().get_value());
    }
    checkDraws(state, *r, 4 * state.iterations());
}
BENCHMARK(BM_RandomColor);

void BM_ColorFromHSB(benchmark::State& state) {
    double hue = 0;
    double used = -1;
    QdrColor c(0);
    for (auto _ : state) {
        c = QdrColor::fromHSB(hue, 0.8, 0.9);
        benchmark::DoNotOptimize(c.get_value());
        used = hue;
        hue = hue >= 359 ? 0 : hue + 1;
    }
    // The hue read back is measured on a circle, not on the hexagon: within 2 degrees of it.
    const bool near = std::fabs(std::remainder(c.get_hue() - used, 360)) <= 2 &&
                      std::fabs(c.get_saturation() - 0.8) <= 0.01 &&
                      std::fabs(c.get_brightness() - 0.9) <= 0.01;
    benchmain::check(state, near && c.get_alpha() == 255,
                     "the colour of hue " + std::to_string(used) + " is " + c.toHexString());
}
BENCHMARK(BM_ColorFromHSB);

void BM_ColorHueRoundTrip(benchmark::State& state) {
    QdrColor c(0xFF336699U);
    for (auto _ : state) {
        c.set_hue(c.get_hue() + 1);
        benchmark::DoNotOptimize(c.get_value());
    }
    // Each turn keeps the brightest and the darkest channel; the first moves the colour off its start (and
    // the turns settle where a degree more rounds back to the same colour).
    const int high = std::max({c.get_red(), c.get_green(), c.get_blue()});
    const int low = std::min({c.get_red(), c.get_green(), c.get_blue()});
    benchmain::check(state,
                     static_cast<std::uint32_t>(c.get_value()) != 0xFF336699U && c.get_alpha() == 255 &&
                         high == 0x99 && low == 0x33,
                     "the colour turned to " + c.toHexString());
}
BENCHMARK(BM_ColorHueRoundTrip);

void BM_ColorInterpolate(benchmark::State& state) {
    double f = 0;
    double used = -1;
    QdrColor c(0);
    for (auto _ : state) {
        c = QdrColor::interpolate(QdrColor::RED, QdrColor::BLUE, f);
        benchmark::DoNotOptimize(c.get_value());
        used = f;
        f = f >= 1 ? 0 : f + 0.01;
    }
    const int blue = static_cast<int>(std::lround(255 * used));
    checkColour(state, c, QdrColor(0xFF000000u | static_cast<std::uint32_t>((255 - blue) << 16 | blue)), 1);
}
BENCHMARK(BM_ColorInterpolate);

void BM_ColorFromString(benchmark::State& state) {
    const std::vector<std::string> texts{"#FF8800", "0x80FFFFFF", "pink", " red "};
    const std::vector<QdrColor> colours{QdrColor(0xFFFF8800u), QdrColor(0x80FFFFFFu), QdrColor(0xFFFFC0CBu),
                                        QdrColor(0xFFFF0000u)};
    std::size_t i = 0;
    std::int64_t read = 0;
    std::optional<QdrColor> c;
    for (auto _ : state) {
        c = QdrColor::fromString(texts[i++ & 3]);
        benchmark::DoNotOptimize(c);
        read += c.has_value();
    }
    benchmain::check(state, read == state.iterations(),
                     "read " + std::to_string(read) + " of " + std::to_string(state.iterations()) +
                         " colours");
    checkColour(state, c.value_or(QdrColor(0)), colours[(i - 1) & 3], 0);
}
BENCHMARK(BM_ColorFromString);

void BM_ColorToHexString(benchmark::State& state) {
    QdrColor c(0xFF336699U);
    std::string text;
    for (auto _ : state) {
        text = c.toHexString();
        benchmark::DoNotOptimize(text);
    }
    benchmain::check(state, text == "0xFF336699", "the text is " + text);
}
BENCHMARK(BM_ColorToHexString);

} // namespace
// NOLINTEND(clang-analyzer-deadcode.DeadStores)

int main(int argc, char** argv) {
    return benchmain::runAll(argc, argv);
}
