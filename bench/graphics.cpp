// Reading every shipped atlas description over its image, and cutting a 64 x 64 sheet into 16 x 16 tiles.
// Each iteration starts from a graphic without collections, so the description is parsed and the tiles
// cut every time (the cache would otherwise hand back the first result). Each run checks the frames it read
// (one per SubTexture of the descriptions) and the tiles it cut.
#include "bench/BenchMain.h"
#include "catalogue/DefaultAssetLibrary.h"
#include "engine/QdrG.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/frames/QdrAtlasFrames.h"
#include "engine/graphics/frames/QdrTileFrames.h"
#include "engine/math/QdrPoint.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "game/EmbeddedCatalogue.h"
#include "platform/assets/Assets.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Atlas {
    qdr::Ref<platform::BitmapData> image;
    std::string description;
};

void setUp() {
    static bool done = false;
    if (!done) {
        done = true;
        qdr::EmbeddedCatalogue::registerResources();
        platform::Assets::registerLibrary("default", qdr::make<qdr::DefaultAssetLibrary>());
        QdrG::staticInit();
        QdrG::renderTile = true;
    }
}

const std::vector<Atlas>& shippedAtlases() {
    static std::vector<Atlas> atlases = [] {
        setUp();
        std::vector<Atlas> out;
        for (const char* name :
             {"arrows", "arrow_boxes", "audience", "confetti", "faces", "hand", "head", "torso"}) {
            std::string base = std::string("assets/images/") + name;
            Atlas a{platform::Assets::getBitmapData(base + ".png", false),
                    platform::Assets::getText(base + ".xml").value_or("")};
            if (!a.image || a.description.empty()) {
                throw std::runtime_error("missing atlas " + base);
            }
            out.push_back(std::move(a));
        }
        return out;
    }();
    return atlases;
}

// The frames the descriptions name: one SubTexture element each.
std::int64_t namedFrames(const std::vector<Atlas>& atlases) {
    std::int64_t n = 0;
    for (const Atlas& a : atlases) {
        for (auto at = a.description.find("<SubTexture"); at != std::string::npos;
             at = a.description.find("<SubTexture", at + 1)) {
            ++n;
        }
    }
    return n;
}

void BM_ParseShippedAtlases(benchmark::State& state) {
    const std::vector<Atlas>& atlases = shippedAtlases();
    std::int64_t frames = 0;
    for (auto _ : state) {
        for (const Atlas& a : atlases) {
            // Uncached, over the decoded image: only the reading is timed.
            auto graphic = qdr::make<QdrGraphic>(std::nullopt, a.image);
            qdr::Ref<QdrAtlasFrames> atlas = QdrAtlasFrames::fromSparrow(graphic, a.description);
            frames += atlas ? atlas->get_numFrames() : 0;
            benchmark::DoNotOptimize(atlas);
        }
    }
    const std::int64_t due = state.iterations() * namedFrames(atlases);
    benchmain::check(state, due > 0 && frames == due,
                     "read " + std::to_string(frames) + " frames, " + std::to_string(due) + " named");
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseShippedAtlases);

void BM_CutTileSheet(benchmark::State& state) {
    setUp();
    auto sheet = qdr::make<platform::BitmapData>(64, 64, true, 0);
    qdr::Ref<QdrTileFrames> tiles;
    for (auto _ : state) {
        auto graphic = qdr::make<QdrGraphic>(std::nullopt, sheet);
        tiles = QdrTileFrames::fromGraphic(graphic, QdrPoint::get(16, 16));
        benchmark::DoNotOptimize(tiles);
    }
    const int cut = tiles ? tiles->get_numFrames() : 0;
    benchmain::check(state, cut == 16, "cut " + std::to_string(cut) + " of 16 tiles");
}
BENCHMARK(BM_CutTileSheet);

} // namespace

int main(int argc, char** argv) {
    return benchmain::runAll(argc, argv);
}
