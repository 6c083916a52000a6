// Random draws and colour conversions: the per-particle and per-sprite arithmetic of the engine.
#include "bench/BenchMain.h"
#include "engine/math/QdrRandom.h"
#include "engine/util/QdrColor.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

// Google Benchmark's loop variable is never read by design.
// NOLINTBEGIN(clang-analyzer-deadcode.DeadStores)
namespace {

void BM_RandomGenerate(benchmark::State& state) {
    auto r = qdr::make<QdrRandom>(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(r->generate());
    }
}
BENCHMARK(BM_RandomGenerate);

void BM_RandomIntRange(benchmark::State& state) {
    auto r = qdr::make<QdrRandom>(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(r->int_(0, 24));
    }
}
BENCHMARK(BM_RandomIntRange);

void BM_RandomFloatRange(benchmark::State& state) {
    auto r = qdr::make<QdrRandom>(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(r->float_(-10, 10));
    }
}
BENCHMARK(BM_RandomFloatRange);

void BM_RandomFloatNormal(benchmark::State& state) {
    auto r = qdr::make<QdrRandom>(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(r->floatNormal(0, 1));
    }
}
BENCHMARK(BM_RandomFloatNormal);

void BM_RandomWeightedPick(benchmark::State& state) {
    auto r = qdr::make<QdrRandom>(1);
    std::vector<double> weights{1, 2, 3, 4, 5, 6, 7, 8};
    for (auto _ : state) {
        benchmark::DoNotOptimize(r->weightedPick(weights));
    }
}
BENCHMARK(BM_RandomWeightedPick);

void BM_RandomColor(benchmark::State& state) {
    auto r = qdr::make<QdrRandom>(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(r->color().get_value());
    }
}
BENCHMARK(BM_RandomColor);

void BM_ColorFromHSB(benchmark::State& state) {
    double hue = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QdrColor::fromHSB(hue, 0.8, 0.9).get_value());
        hue = hue >= 359 ? 0 : hue + 1;
    }
}
BENCHMARK(BM_ColorFromHSB);

void BM_ColorHueRoundTrip(benchmark::State& state) {
    QdrColor c(0xFF336699U);
    for (auto _ : state) {
        c.set_hue(c.get_hue() + 1);
        benchmark::DoNotOptimize(c.get_value());
    }
}
BENCHMARK(BM_ColorHueRoundTrip);

void BM_ColorInterpolate(benchmark::State& state) {
    double f = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QdrColor::interpolate(QdrColor::RED, QdrColor::BLUE, f).get_value());
        f = f >= 1 ? 0 : f + 0.01;
    }
}
BENCHMARK(BM_ColorInterpolate);

void BM_ColorFromString(benchmark::State& state) {
    const std::vector<std::string> texts{"#FF8800", "0x80FFFFFF", "pink", " red "};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QdrColor::fromString(texts[i++ & 3]));
    }
}
BENCHMARK(BM_ColorFromString);

void BM_ColorToHexString(benchmark::State& state) {
    QdrColor c(0xFF336699U);
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.toHexString());
    }
}
BENCHMARK(BM_ColorToHexString);

} // namespace
// NOLINTEND(clang-analyzer-deadcode.DeadStores)

int main(int argc, char** argv) {
    return benchmain::runAll(argc, argv);
}
