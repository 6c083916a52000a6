// Start-up cost of the catalogue, on the game's own path (ApplicationMain::startCatalogue under the
// program's StartupMemory, the window and its GL context, ApplicationMain::uploadCatalogue, the start-up's
// end): every embedded image decoded and uploaded as a texture. BM_ColdStart/fast, /middle and /plain give
// their children the start-up path of that name (QDR_STARTUP_MIDDLE=1, QDR_STARTUP_PLAIN=1): on the plain
// one a child decodes and uploads each picture on the main thread once the window is open (what the game
// then spreads over the first gets and draws). With --benchmark_enable_random_interleaving and
// repetitions, the paths and the bare window take turns, so a change in the machine's load hits them alike.
//
// BM_ColdStart times whole processes: each iteration starts this program anew in its child mode and
// stops the clock when the child reports the catalogue ready (after glFinish), so exec, dynamic loading,
// SDL and GL start-up, decoding and uploading all count. The child also reports the time from its own
// static initialisation (what earlier versions of this bench printed). BM_WarmPasses times the decode and
// upload of every image again inside one process. Both check they did the work: every image id of the
// catalogue decoded and uploaded.
#include "bench/BenchMain.h"
#include "catalogue/DefaultAssetLibrary.h"
#include "catalogue/EmbeddedCatalogue.h"
#include "game/ApplicationMain.h"
#include "game/StartupMemory.h"
#include "platform/assets/Assets.h"
#include "platform/assets/EmbeddedResources.h"
#include "platform/display/BitmapData.h"
#include "platform/render/GLApi.h"
#include "platform/render/TexturePixels.h"
#include "platform/system/Application.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace {

const auto kProcessStart = std::chrono::steady_clock::now();
constexpr const char* kChildFlag = "--catalogue-start-child";
constexpr const char* kBareChildFlag = "--bare-window-child";

// Every cold start timed, and whether a check failed (the exit status).
struct Tally {
    // By start-up path.
    std::map<std::string, std::vector<double>> wallMs;
    std::map<std::string, std::vector<double>> fromStaticInitMs;
    std::vector<double> bareWallMs;
    int images = 0;
    std::size_t embeddedBytes = 0;
    bool failed = false;
};

// A start-up path the children take: its name and the environment it gives them (the game reads the same
// variables). The parent's own start-up variables do not pass on.
struct Setting {
    std::string name;
    std::vector<std::string> environment;
};

const std::vector<Setting>& settings() {
    static const std::vector<Setting> all{
        {"fast", {}}, {"middle", {"QDR_STARTUP_MIDDLE=1"}}, {"plain", {"QDR_STARTUP_PLAIN=1"}}};
    return all;
}

// The environment of this process without the start-up's variables, then `extra`.
std::vector<std::string> childEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "QDR_STARTUP_PLAIN=", 18) != 0 &&
            std::strncmp(*e, "QDR_STARTUP_MIDDLE=", 19) != 0) {
            out.emplace_back(*e);
        }
    }
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}
Tally& tally() {
    static Tally t;
    return t;
}

void fail(benchmark::State& state, const std::string& why) {
    tally().failed = true;
    std::fprintf(stderr, "FAILED %s\n", why.c_str());
    state.SkipWithError(why.c_str());
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double msSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

platform::WindowSettings windowSettings() {
    platform::WindowSettings ws;
    ws.width = ApplicationMain::WINDOW_WIDTH;
    ws.height = ApplicationMain::WINDOW_HEIGHT;
    ws.flags = platform::WindowSettings::HARDWARE;
    return ws;
}

Ref<DefaultAssetLibrary> defaultLibrary() {
    return refCast<DefaultAssetLibrary>(platform::Assets::getLibrary("default"));
}

// The image ids of the catalogue and their decoded bytes, as the checks expect them.
struct Expected {
    int images = 0;
    std::size_t embeddedBytes = 0;
};

Expected expected() {
    EmbeddedCatalogue::registerResources();
    Expected e;
    for (const platform::ResourceInfo& r : platform::EmbeddedResources::list()) {
        e.embeddedBytes += r.bytes.size();
    }
    Ref<DefaultAssetLibrary> library = qdr::make<DefaultAssetLibrary>();
    e.images = static_cast<int>(library->list(platform::AssetType::IMAGE).size());
    return e;
}

// The page faults this process has taken so far (the first touch of a page is dear here).
long pageFaults() {
    rusage usage{};
    return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_minflt + usage.ru_majflt : -1;
}

// A child's one line to the parent, "<images> <pixel bytes> <ms to ready> <ms to the window open> <page
// faults>", then an exit without teardown (the parent's clock has stopped by then).
[[noreturn]] void reportAndExit(int fd, int images, std::size_t pixelBytes, double ms, double windowMs) {
    char line[128];
    const int n = std::snprintf(line, sizeof line, "%d %zu %.3f %.3f %ld\n", images, pixelBytes, ms, windowMs,
                                pageFaults());
    const bool written = n > 0 && write(fd, line, static_cast<std::size_t>(n)) == n;
    std::_Exit(written ? 0 : 1);
}

// The child: the game's start-up up to a ready catalogue, then its report (times from static
// initialisation).
int runChild(int fd) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    StartupMemory memory(StartupMemory::pathAsked());
    ApplicationMain::startCatalogue(memory);
    platform::Application app(windowSettings());
    const double windowMs = msSince(kProcessStart);
    std::size_t pixelBytes = 0;
    int images = 0;
    if (Ref<DefaultAssetLibrary> library = defaultLibrary()) {
        auto upload = [&](platform::BitmapData& bitmap, platform::TexturePixels&& texture) {
            app.uploadTexture(bitmap, std::move(texture));
            pixelBytes += static_cast<std::size_t>(bitmap.get_width()) *
                          static_cast<std::size_t>(bitmap.get_height()) * 4;
        };
        if (memory.plain()) {
            // Held until the report, as the game holds what it draws.
            std::vector<Ref<platform::BitmapData>> held;
            for (const std::string& id : library->list(platform::AssetType::IMAGE)) {
                if (Ref<platform::BitmapData> bitmap = library->getBitmapData(id)) {
                    upload(*bitmap, platform::TexturePixels::of(*bitmap));
                    held.push_back(std::move(bitmap));
                }
            }
            images = static_cast<int>(held.size());
            platform::GLApi::get().Finish();
        } else {
            images = library->uploadImagesAhead(upload);
        }
    }
    platform::GLApi::get().Finish();
    memory.end();
    const double ms = msSince(kProcessStart);
    reportAndExit(fd, images, pixelBytes, ms, windowMs);
}

// The floor under the child above: this same program (its libraries, its static initialisation) doing only
// what any GL 3.3 game here does first, with SDL alone: the subsystems the application starts, a window
// with the application's attributes, its context and one cleared frame, finished.
int runBareChild(int fd) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) !=
        0) {
        return 1;
    }
    platform::Application::setGLAttributes(ApplicationMain::WINDOW_FLAGS);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          ApplicationMain::WINDOW_WIDTH, ApplicationMain::WINDOW_HEIGHT,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        return 1;
    }
    const double windowMs = msSince(kProcessStart);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context || SDL_GL_MakeCurrent(window, context) != 0) {
        return 1;
    }
    platform::GLApi& gl = platform::GLApi::get();
    if (!gl.load()) {
        return 1;
    }
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.Finish();
    const double ms = msSince(kProcessStart);
    reportAndExit(fd, 0, 0, ms, windowMs);
}

struct ChildReport {
    int images = -1;
    std::size_t pixelBytes = 0;
    double fromStaticInitMs = 0;
    double windowMs = 0;
    long pageFaults = 0;
    double wallMs = 0;
};

bool coldStart(ChildReport& out, std::string& error, const char* childFlag = kChildFlag,
               const std::vector<std::string>& environment = {}) {
    std::vector<std::string> envText = childEnvironment(environment);
    std::vector<char*> envp;
    for (std::string& e : envText) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) {
        error = "no pipe";
        return false;
    }
    std::string fd = std::to_string(fds[1]);
    char self[] = "/proc/self/exe";
    char flag[64];
    std::snprintf(flag, sizeof flag, "%s", childFlag);
    char* argv[] = {self, flag, fd.data(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0) {
        close(fds[0]);
        close(fds[1]);
        error = "could not start the child";
        return false;
    }
    close(fds[1]);
    std::string text;
    char buf[128];
    ssize_t got = 0;
    while (text.find('\n') == std::string::npos && (got = read(fds[0], buf, sizeof buf)) > 0) {
        text.append(buf, static_cast<std::size_t>(got));
    }
    out.wallMs = msSince(start);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(text.c_str(), "%d %zu %lf %lf %ld", &out.images, &out.pixelBytes, &out.fromStaticInitMs,
                    &out.windowMs, &out.pageFaults) != 5) {
        error = "the child failed (" + text + ")";
        return false;
    }
    return true;
}

void BM_ColdStart(benchmark::State& state, const Setting& setting) {
    const Expected want = expected();
    std::vector<double>& wallMs = tally().wallMs[setting.name];
    std::vector<double>& fromStaticInitMs = tally().fromStaticInitMs[setting.name];
    ChildReport report;
    double fromStaticInit = 0;
    double window = 0;
    for (auto _ : state) {
        std::string error;
        if (!coldStart(report, error, kChildFlag, setting.environment)) {
            fail(state, error);
            return;
        }
        if (report.images != want.images || report.pixelBytes == 0) {
            fail(state, "the child readied " + std::to_string(report.images) + " of " +
                            std::to_string(want.images) + " images");
            return;
        }
        state.SetIterationTime(report.wallMs / 1000.0);
        fromStaticInit += report.fromStaticInitMs;
        window += report.windowMs;
        wallMs.push_back(report.wallMs);
        fromStaticInitMs.push_back(report.fromStaticInitMs);
    }
    tally().images = want.images;
    tally().embeddedBytes = want.embeddedBytes;
    state.counters["embedded_bytes"] = static_cast<double>(want.embeddedBytes);
    state.counters["images"] = want.images;
    state.counters["pixel_bytes"] = static_cast<double>(report.pixelBytes);
    state.counters["window_open_ms"] = benchmark::Counter(window, benchmark::Counter::kAvgIterations);
    state.counters["page_faults"] = static_cast<double>(report.pageFaults);
    state.counters["from_static_init_ms"] =
        benchmark::Counter(fromStaticInit, benchmark::Counter::kAvgIterations);
}

// The same spawn and clock around the bare window child: what start-up costs here before any asset.
void BM_BareWindowStart(benchmark::State& state) {
    ChildReport report;
    for (auto _ : state) {
        std::string error;
        if (!coldStart(report, error, kBareChildFlag)) {
            fail(state, error);
            return;
        }
        state.SetIterationTime(report.wallMs / 1000.0);
        tally().bareWallMs.push_back(report.wallMs);
    }
    state.counters["window_open_ms"] = report.windowMs;
    state.counters["page_faults"] = static_cast<double>(report.pageFaults);
}
BENCHMARK(BM_BareWindowStart)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WarmPasses(benchmark::State& state) {
    const Expected want = expected();
    static platform::Application& application =
        *std::make_unique<platform::Application>(windowSettings()).release();
    std::size_t pixelBytes = 0;
    for (auto _ : state) {
        Ref<DefaultAssetLibrary> library = qdr::make<DefaultAssetLibrary>();
        library->decodeImagesAhead();
        pixelBytes = 0;
        const int images =
            library->uploadImagesAhead([&](platform::BitmapData& bitmap, platform::TexturePixels&& texture) {
                application.uploadTexture(bitmap, std::move(texture));
                pixelBytes += static_cast<std::size_t>(bitmap.get_width()) *
                              static_cast<std::size_t>(bitmap.get_height()) * 4;
            });
        platform::GLApi::get().Finish();
        if (images != want.images) {
            fail(state,
                 "readied " + std::to_string(images) + " of " + std::to_string(want.images) + " images");
            return;
        }
    }
    state.counters["embedded_bytes"] = static_cast<double>(want.embeddedBytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(pixelBytes) * state.iterations());
}
BENCHMARK(BM_WarmPasses)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kChildFlag) == 0) {
        return runChild(std::atoi(argv[2]));
    }
    if (argc == 3 && std::strcmp(argv[1], kBareChildFlag) == 0) {
        return runBareChild(std::atoi(argv[2]));
    }
    // Children open the same kind of window: offscreen unless a driver is chosen.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    for (const Setting& setting : settings()) {
        benchmark::RegisterBenchmark(("BM_ColdStart/" + setting.name).c_str(),
                                     [setting](benchmark::State& state) { BM_ColdStart(state, setting); })
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmain::CheckingReporter reporter;
    benchmain::run(argc, argv, reporter);
    const Tally& t = tally();
    for (const Setting& setting : settings()) {
        auto wall = t.wallMs.find(setting.name);
        if (wall == t.wallMs.end() || wall->second.empty()) {
            continue;
        }
        const auto [low, high] = std::minmax_element(wall->second.begin(), wall->second.end());
        std::printf("process start to catalogue ready (%d images decoded and uploaded, %s path), median of "
                    "%zu: %.1f ms (%.1f to %.1f; %.1f ms from static initialisation), %zu bytes embedded, "
                    "target 150 ms in Release\n",
                    t.images, setting.name.c_str(), wall->second.size(), median(wall->second), *low, *high,
                    median(t.fromStaticInitMs.at(setting.name)), t.embeddedBytes);
    }
    if (!t.bareWallMs.empty()) {
        std::printf(
            "process start to a bare window, GL context and one cleared frame (no asset), median of %zu: "
            "%.1f ms (%.1f to %.1f)\n",
            t.bareWallMs.size(), median(t.bareWallMs),
            *std::min_element(t.bareWallMs.begin(), t.bareWallMs.end()),
            *std::max_element(t.bareWallMs.begin(), t.bareWallMs.end()));
    }
    const int status = benchmain::finish(reporter.failures());
    return t.failed ? 1 : status;
}
