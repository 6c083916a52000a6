// Runs a fuzz target over the files (or every file in the directories) named on the command line, for
// builds without libFuzzer: it replays a corpus or a crash the fuzzer found. With -runs=N it then feeds the
// target N inputs mutated from those files by a seeded generator (-seed=S, default 1), so the bounded runs
// in the test suite repeat exactly; -max_total_time=T stops the mutated inputs after T seconds (longer runs
// by hand, with the count they reached). When a run dies (a broken contract, a sanitizer report), the input
// it was on is written to the file -save=PATH names, for replay.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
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

// Tokens the readers give meaning to: numbers at and past the limits, separators of the text formats.
const char* const kTokens[] = {"0",
                               "-1",
                               "1",
                               "2147483647",
                               "-2147483648",
                               "4294967296",
                               "1e309",
                               "-1e309",
                               "nan",
                               "inf",
                               "-0",
                               "0x7FFFFFFF",
                               "99999999999999999999",
                               "16385",
                               "666672",
                               "\"",
                               "<",
                               "/>",
                               "=",
                               ",",
                               ":",
                               "{",
                               "}",
                               "[",
                               "]",
                               "\n",
                               "\r\n",
                               " ",
                               "\t",
                               "true",
                               "null",
                               "\xFF",
                               "\xC3",
                               "\x00",
                               "*",
                               "$",
                               "#version",
                               "varying",
                               "attribute",
                               "gl_FragColor",
                               "texture2D",
                               "OggS",
                               "//",
                               "/*",
                               "*/"};

Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class Mutator {
public:
    Mutator(const std::vector<Bytes>& seeds, unsigned seed) : _seeds(seeds), _rng(seed) {}

    Bytes next(std::size_t i) {
        Bytes b = _seeds[i % _seeds.size()];
        const std::size_t ops = 1 + pick(4);
        for (std::size_t op = 0; op < ops; ++op) {
            mutate(b);
        }
        if (b.size() > kMaxInput) {
            b.resize(kMaxInput);
        }
        return b;
    }

private:
    std::size_t pick(std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(_rng);
    }

    void mutate(Bytes& b) {
        const std::size_t at = pick(b.size() + 1);
        switch (pick(8)) {
        case 0:
            if (!b.empty()) {
                b[std::min(at, b.size() - 1)] = static_cast<std::uint8_t>(pick(256));
            }
            break;
        case 1:
            if (!b.empty()) {
                b[std::min(at, b.size() - 1)] ^= static_cast<std::uint8_t>(1u << pick(8));
            }
            break;
        case 2:
            b.erase(b.begin() + static_cast<std::ptrdiff_t>(at),
                    b.begin() + static_cast<std::ptrdiff_t>(std::min(b.size(), at + 1 + pick(32))));
            break;
        case 3: {
            const std::string_view t = kTokens[pick(std::size(kTokens))];
            // "\x00" is a one-byte token, not an empty one.
            const std::size_t len = t.empty() ? 1 : t.size();
            const char* p = t.empty() ? "\0" : t.data();
            b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), p, p + len);
            break;
        }
        case 4: {
            // A run copied from elsewhere in this input or from another seed.
            const Bytes& from = pick(2) == 0 ? b : _seeds[pick(_seeds.size())];
            if (!from.empty()) {
                const std::size_t start = pick(from.size());
                const std::size_t len = std::min(from.size() - start, 1 + pick(64));
                const Bytes run(from.begin() + static_cast<std::ptrdiff_t>(start),
                                from.begin() + static_cast<std::ptrdiff_t>(start + len));
                b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), run.begin(), run.end());
            }
            break;
        }
        case 5:
            b.resize(at);
            break;
        case 6: {
            // The next number becomes an extreme one.
            auto digit = std::find_if(b.begin() + static_cast<std::ptrdiff_t>(std::min(at, b.size())),
                                      b.end(), [](std::uint8_t c) { return c >= '0' && c <= '9'; });
            auto end = std::find_if(digit, b.end(),
                                    [](std::uint8_t c) { return !(c >= '0' && c <= '9') && c != '.'; });
            const std::string_view t = kTokens[pick(15)];
            const auto where = b.erase(digit, end);
            b.insert(where, t.begin(), t.end());
            break;
        }
        default:
            if (!b.empty()) {
                // A byte repeated, which grows counts and lengths past their limits.
                const std::size_t from = std::min(at, b.size() - 1);
                b.insert(b.begin() + static_cast<std::ptrdiff_t>(from), 1 + pick(16), b[from]);
            }
            break;
        }
    }

    const std::vector<Bytes>& _seeds;
    std::mt19937 _rng;
};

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
    Mutator mutator(seeds, seed);
    const auto start = std::chrono::steady_clock::now();
    auto late = [&] {
        return maxSeconds > 0 &&
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > maxSeconds;
    };
    long i = 0;
    for (; i < runs && !late(); ++i) {
        const Bytes input = mutator.next(static_cast<std::size_t>(i));
        run(input);
    }
    if (runs > 0) {
        std::printf("%ld mutated inputs ran (seed %u)\n", i, seed);
    }
    return 0;
}
