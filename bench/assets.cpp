// Look-ups in the named-resource table: by name without copying, and with the copy getBytes makes. Each
// run counts what its look-ups found and checks it against the look-ups made.
#include "bench/BenchMain.h"
#include "platform/assets/EmbeddedResources.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A table shaped like the program's: 69 names with the catalogue's prefixes, 4 KB each.
struct SyntheticTable {
    // The records are made from pointers into these strings, so no name may change once its record
    // exists.
    std::vector<std::string> names;
    std::vector<unsigned char> data = std::vector<unsigned char>(4096, 0x5A);
    // Its address goes into the 69 records, which also share the one data block.
    unsigned long long size = 4096;
    std::vector<platform::EmbeddedRecord> records;

    SyntheticTable() {
        const char* prefixes[] = {"__ASSET__:bitmap___ASSET__assets_images_",
                                  "__ASSET__:sound___ASSET__assets_sounds_",
                                  "__ASSET__:file___ASSET__assets_data_"};
        for (int i = 0; i < 69; ++i) {
            names.push_back(std::string(prefixes[i % 3]) + "resource_number_" + std::to_string(i));
        }
        // A second loop, because a growing vector moves its strings and a short string's
        // characters move with it; pointers taken in the first loop could dangle.
        for (const std::string& n : names) {
            records.push_back({n.c_str(), n.c_str(), data.data(), &size});
        }
        platform::EmbeddedResources::registerResources(records);
    }
};

SyntheticTable& table() {
    // Built at the first call and kept until the program ends, so the names are registered once
    // however many benches and repeated runs call this.
    static SyntheticTable t;
    return t;
}

// Fails the run unless `counted` is `perLookUp` for each of its iterations.
void checkCount(benchmark::State& state, std::int64_t counted, std::int64_t perLookUp, const char* what) {
    // Read after the timed loop, when the iteration count is final: 1000 look-ups of 4096 bytes
    // make 4,096,000 due.
    const std::int64_t due = state.iterations() * perLookUp;
    benchmain::check(state, counted == due,
                     std::to_string(counted) + " " + what + ", " + std::to_string(due) + " due");
}

void BM_FindByName(benchmark::State& state) {
    SyntheticTable& t = table();
    std::size_t i = 0;
    std::int64_t found = 0;
    for (auto _ : state) {
        // Goes round the table: i = 68 takes the last name, i = 69 the first again.
        auto info = platform::EmbeddedResources::find(t.names[i++ % t.names.size()]);
        benchmark::DoNotOptimize(info);
        found += info.has_value();
    }
    checkCount(state, found, 1, "names found");
}
BENCHMARK(BM_FindByName);

void BM_GetBytesCopy(benchmark::State& state) {
    SyntheticTable& t = table();
    std::size_t i = 0;
    std::int64_t copied = 0;
    for (auto _ : state) {
        auto bytes = platform::EmbeddedResources::getBytes(t.names[i++ % t.names.size()]);
        benchmark::DoNotOptimize(bytes);
        // A null result adds 0, so it shows up as a shortfall in checkCount.
        copied += bytes ? static_cast<std::int64_t>(bytes->size()) : 0;
    }
    checkCount(state, copied, 4096, "bytes copied");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 4096);
}
BENCHMARK(BM_GetBytesCopy);

void BM_UnknownName(benchmark::State& state) {
    // Called only to register the table: when a filter runs this bench alone, no other has filled
    // it.
    table();
    const std::string missing = "__ASSET__:bitmap___ASSET__assets_images_not_there_png";
    std::int64_t absent = 0;
    for (auto _ : state) {
        const bool there = platform::EmbeddedResources::exists(missing);
        benchmark::DoNotOptimize(there);
        absent += !there;
    }
    checkCount(state, absent, 1, "look-ups of the unknown name found nothing");
}
BENCHMARK(BM_UnknownName);

} // namespace

int main(int argc, char** argv) {
    return benchmain::runAll(argc, argv);
}
