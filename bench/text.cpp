// Re-rendering a text sprite after a change: the game's score text (48 px, outline of 4, 32 border draws)
// and the same text without border. A colour change redraws the bitmap in place; a length change makes a
// new graphic and drops the old one. Time per change, rendering included.
#include "bench/BenchMain.h"
#include "catalogue/DefaultAssetLibrary.h"
#include "engine/QdrG.h"
#include "engine/text/QdrText.h"
#include "game/EmbeddedCatalogue.h"
#include "platform/assets/Assets.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

qdr::Ref<QdrText> scoreText(bool border) {
    static const bool fonts = [] {
        qdr::EmbeddedCatalogue::registerResources();
        qdr::DefaultAssetLibrary::install();
        platform::Assets::initialize();
        return true;
    }();
    (void)fonts;
    qdr::Ref<QdrText> t = qdr::make<QdrText>(0, 0, 0, std::string("00000000"), 48);
    if (border) {
        t->setBorderStyle(QdrTextBorderStyle::OUTLINE, 0xFF808080u, 4);
    }
    t->get_width();
    return t;
}

void report(benchmark::State& state, QdrText& t) {
    // A text that measured nothing would time an empty draw.
    state.counters["width"] = t.get_width();
    if (t.get_width() < 100) {
        state.SkipWithError("the default font is missing");
    }
}

// Times `change` followed by the measurement that renders it.
template <class Change> void timeChanges(benchmark::State& state, Change change) {
    QdrG::staticInit();
    qdr::Ref<QdrText> t = scoreText(state.range(0) != 0);
    int i = 0;
    for (auto _ : state) {
        change(*t, ++i);
        benchmark::DoNotOptimize(t->get_width());
    }
    report(state, *t);
    t->destroy();
    t = nullptr;
    QdrG::shutdown();
}

void BM_TextColourChange(benchmark::State& state) {
    timeChanges(state, [](QdrText& t, int i) { t.set_color((i & 1) ? 0xFF0000 : 0xFFFFFF); });
}

void BM_TextLengthChange(benchmark::State& state) {
    timeChanges(state, [](QdrText& t, int i) { t.set_text((i & 1) ? "000000000" : "00000000"); });
}

void BM_TextSameDigitsNewValue(benchmark::State& state) {
    // The score as it counts: same length, new digits, same bitmap.
    timeChanges(state, [](QdrText& t, int i) {
        const std::string s = std::to_string(i % 100000000);
        t.set_text(std::string(8 - s.size(), '0') + s);
    });
}

} // namespace

BENCHMARK(BM_TextColourChange)->ArgName("outline")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextLengthChange)->ArgName("outline")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextSameDigitsNewValue)->ArgName("outline")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
int main(int argc, char** argv) {
    return benchmain::runAll(argc, argv);
}
