// Start-up cost of the catalogue: every embedded image decoded through the asset library and uploaded as
// a texture. Prints, once, the time from process start (taken at static initialisation) to the last
// upload beside the bytes embedded, then times warm passes with Google Benchmark.
#include "catalogue/DefaultAssetLibrary.h"
#include "catalogue/EmbeddedCatalogue.h"
#include "platform/assets/EmbeddedResources.h"
#include "platform/display/BitmapData.h"
#include "platform/render/GLApi.h"
#include "platform/render/Renderer.h"
#include "platform/system/Application.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

const auto kProcessStart = std::chrono::steady_clock::now();

platform::Application& app() {
    static platform::Application& a = *[] {
        platform::WindowSettings ws;
        ws.flags = platform::WindowSettings::HARDWARE;
        return std::make_unique<platform::Application>(ws).release();
    }();
    return a;
}

// Decodes and uploads every image of the library; returns the decoded bytes.
std::size_t decodeAndUpload(DefaultAssetLibrary& library, platform::Renderer& renderer) {
    std::size_t bytes = 0;
    std::vector<Ref<platform::BitmapData>> kept;
    for (const std::string& id : library.list(platform::AssetType::IMAGE)) {
        Ref<platform::BitmapData> bmp = library.getBitmapData(id);
        if (bmp) {
            renderer.textureOf(*bmp);
            bytes += static_cast<std::size_t>(bmp->get_width()) * bmp->get_height() * 4;
            kept.push_back(bmp);
        }
    }
    platform::GLApi::get().Finish();
    return bytes;
}

void BM_CatalogueImagesDecodedAndUploaded(benchmark::State& state) {
    EmbeddedCatalogue::registerResources();
    static bool reported = false;
    platform::Renderer& renderer = *app().renderer();
    Ref<DefaultAssetLibrary> library = qdr::make<DefaultAssetLibrary>();
    if (!reported) {
        reported = true;
        decodeAndUpload(*library, renderer);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProcessStart)
                .count();
        std::size_t embedded = 0;
        for (const platform::ResourceInfo& r : platform::EmbeddedResources::list()) {
            embedded += r.bytes.size();
        }
        std::printf("process start to every catalogue image decoded and uploaded: %.1f ms (%zu bytes "
                    "embedded, target 150 ms in Release)\n",
                    ms, embedded);
    }
    std::size_t pixels = 0;
    for (auto _ : state) {
        pixels = decodeAndUpload(*library, renderer);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(pixels) * state.iterations());
}
BENCHMARK(BM_CatalogueImagesDecodedAndUploaded)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
