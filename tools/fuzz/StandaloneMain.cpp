// Runs a fuzz target over the files (or every file in the directories) named on the command line, for
// builds without libFuzzer: it replays a corpus or a crash the fuzzer found. With -runs=N it then feeds the
// target N inputs mutated from those files by a seeded generator (-seed=S, default 1), so the bounded runs
// in the test suite repeat exactly; -max_total_time=T stops the mutated inputs after T seconds (longer runs
// by hand, with the count they reached). When a run dies (a broken contract, a sanitizer report), the input
// it was on is written to the file -save=PATH names, for replay.
#include "tools/fuzz/ByteMutator.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Present when a sanitizer runtime is linked: called as a report ends the process.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

using Bytes = std::vector<std::uint8_t>;

// Inputs stay small: the targets' work grows with them, and the faults live in the parsers.
constexpr std::size_t kMaxInput = 1 << 16;

Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void collect(const std::filesystem::path& path, std::vector<Bytes>& out) {
    if (std::filesystem::is_directory(path)) {
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(path)) {
            if (e.is_regular_file()) {
                files.push_back(e.path());
            }
        }
        // Directory order differs between file systems; the mutated runs must not.
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            out.push_back(readFile(f));
        }
    } else {
        out.push_back(readFile(path));
    }
}

// The input being run and where to leave it should the run die; plain system calls only, as the process
// may be in any state by then.
const Bytes* current = nullptr;
const char* savePath = nullptr;

void saveCurrent() {
    if (current == nullptr || savePath == nullptr) {
        return;
    }
    const int fd = ::open(savePath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(fd, current->data(), current->size());
        ::close(fd);
    }
}

void onAbort(int) {
    saveCurrent();
    std::signal(SIGABRT, SIG_DFL);
    std::raise(SIGABRT);
}

void run(const Bytes& input) {
    current = &input;
    LLVMFuzzerTestOneInput(input.data(), input.size());
    current = nullptr;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<Bytes> seeds;
    long runs = 0;
    unsigned seed = 1;
    double maxSeconds = 0;
    std::string save;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("-runs=")) {
            runs = std::strtol(argv[i] + 6, nullptr, 10);
        } else if (arg.starts_with("-seed=")) {
            seed = static_cast<unsigned>(std::strtoul(argv[i] + 6, nullptr, 10));
        } else if (arg.starts_with("-max_total_time=")) {
            maxSeconds = std::strtod(argv[i] + 16, nullptr);
        } else if (arg.starts_with("-save=")) {
            save = std::string(arg.substr(6));
        } else {
            collect(argv[i], seeds);
        }
    }
    if (!save.empty()) {
        savePath = save.c_str();
        std::signal(SIGABRT, onAbort);
        if (__sanitizer_set_death_callback != nullptr) {
            __sanitizer_set_death_callback(saveCurrent);
        }
    }
    for (const Bytes& b : seeds) {
        run(b);
    }
    std::printf("%zu inputs ran\n", seeds.size());
    if (seeds.empty()) {
        return 1;
    }
    ByteMutator mutator(seed, seeds);
    const auto start = std::chrono::steady_clock::now();
    auto late = [&] {
        return maxSeconds > 0 &&
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > maxSeconds;
    };
    long i = 0;
    for (; i < runs && !late(); ++i) {
        Bytes input = mutator.mutated(seeds[static_cast<std::size_t>(i) % seeds.size()]);
        input.resize(std::min(input.size(), kMaxInput));
        run(input);
    }
    if (runs > 0) {
        std::printf("%ld mutated inputs ran (seed %u)\n", i, seed);
    }
    return 0;
}
