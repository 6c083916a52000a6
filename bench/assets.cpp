// Look-ups in the named-resource table: by name without copying, and with the copy getBytes makes.
#include "bench/BenchMain.h"
#include "platform/assets/EmbeddedResources.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// A table shaped like the program's: 69 names with the catalogue's prefixes, 4 KB each.
struct SyntheticTable {
    std::vector<std::string> names;
    std::vector<unsigned char> data = std::vector<unsigned char>(4096, 0x5A);
    unsigned long long size = 4096;
    std::vector<platform::EmbeddedRecord> records;

    SyntheticTable() {
        const char* prefixes[] = {"__ASSET__:bitmap___ASSET__assets_images_",
                                  "__ASSET__:sound___ASSET__assets_sounds_",
                                  "__ASSET__:file___ASSET__assets_data_"};
        for (int i = 0; i < 69; ++i) {
            names.push_back(std::string(prefixes[i % 3]) + "resource_number_" + std::to_string(i));
        }
        for (const std::string& n : names) {
            records.push_back({n.c_str(), n.c_str(), data.data(), &size});
        }
        platform::EmbeddedResources::registerResources(records);
    }
};

SyntheticTable& table() {
    static SyntheticTable t;
    return t;
}

void BM_FindByName(benchmark::State& state) {
    SyntheticTable& t = table();
    std::size_t i = 0;
    for (auto _ : state) {
        auto info = platform::EmbeddedResources::find(t.names[i++ % t.names.size()]);
        benchmark::DoNotOptimize(info);
    }
}
BENCHMARK(BM_FindByName);

void BM_GetBytesCopy(benchmark::State& state) {
    SyntheticTable& t = table();
    std::size_t i = 0;
    for (auto _ : state) {
        auto bytes = platform::EmbeddedResources::getBytes(t.names[i++ % t.names.size()]);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 4096);
}
BENCHMARK(BM_GetBytesCopy);

void BM_UnknownName(benchmark::State& state) {
    table();
    const std::string missing = "__ASSET__:bitmap___ASSET__assets_images_not_there_png";
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::EmbeddedResources::exists(missing));
    }
}
BENCHMARK(BM_UnknownName);

} // namespace

int main(int argc, char** argv) {
    return benchmain::runAll(argc, argv);
}
