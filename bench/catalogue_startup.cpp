// Start-up of the game as it ships (ApplicationMain::processEntry: the catalogue started, the window, the
// splash, the frames' uploads), each iteration a fresh process of this program started from the clock's
// start (posix_spawn), side by side with a bare window, so that with --benchmark_enable_random_interleaving
// and repetitions a change in the machine's load hits them alike:
// - BM_FirstFrame/game: the spawn to the end of the game's first buffer swap;
// - BM_FirstFrame/bare: the spawn to the end of the first swap of this same program doing only what any
//   GL 3.3 game here does first, with SDL alone (the subsystems, a window with the application's
//   attributes, its context, one cleared frame);
// - BM_FirstFrame/bare_draw: the same, with one textured quad drawn on that frame by a program of its own
//   (what the GL driver charges any first frame that shows something);
// - BM_CatalogueReady: the spawn to the swap after which every catalogue image is decoded ahead and
//   uploaded (after glFinish);
// - BM_LongestFrame: the longest interval between consecutive swaps from the first frame to the main
//   state's menu taking input, after the splash and the intro with no key pressed (its manual time; the
//   frame it ended is a counter); with QDR_STARTUP_FRAMES naming a file, each of its children appends
//   its frames there, a line each: its process id, the frame, the ms from the first frame's swap to its
//   own, the interval since the one before and the state drawn (splash, intro, main);
// - BM_PlayLongestFrame: from there, Begin confirmed and play with a virtual gamepad that holds the lane of
//   every arrow in the target row (so the rating climbs and the audience comes in), the longest interval
//   between swaps from the music's start to 10 s into it (its manual time), against their median (a
//   counter), the music's second it ended as another.
// BM_WarmPasses times the decode and upload of every image again inside one process. Each checks it did
// the work: every image id of the catalogue decoded and uploaded, the menu reached.
#include "bench/BenchMain.h"
#include "bench/QuadBench.h"
#include "catalogue/DefaultAssetLibrary.h"
#include "engine/QdrG.h"
#include "engine/group/QdrTypedGroup.h"
#include "game/ApplicationMain.h"
#include "game/Arrow.h"
#include "game/EmbeddedCatalogue.h"
#include "game/IntroState.h"
#include "game/MainState.h"
#include "platform/assets/Assets.h"
#include "platform/display/BitmapData.h"
#include "platform/render/GLApi.h"
#include "platform/render/Renderer.h"
#include "platform/render/TexturePixels.h"
#include "platform/system/Application.h"
#include "tests/support/HeadlessApp.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <spawn.h>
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
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kChildFlag = "--startup-child";

// What a child times; its name is the child's argument.
enum class Until { FIRST_FRAME, BARE_FIRST_FRAME, BARE_DRAW, CATALOGUE_READY, MENU, PLAY };

struct Case {
    const char* name;
    const char* child;
    Until until;
};

constexpr Case kCases[] = {
    {"BM_FirstFrame/game", "first-frame", Until::FIRST_FRAME},
    {"BM_FirstFrame/bare", "bare-first-frame", Until::BARE_FIRST_FRAME},
    {"BM_FirstFrame/bare_draw", "bare-draw-first-frame", Until::BARE_DRAW},
    {"BM_CatalogueReady", "catalogue-ready", Until::CATALOGUE_READY},
    {"BM_LongestFrame", "menu", Until::MENU},
    {"BM_PlayLongestFrame", "play", Until::PLAY},
};

// The music's seconds timed in play.
constexpr double kPlaySeconds = 10;

// Every start timed, by case, and whether a check failed (the exit status).
struct Tally {
    std::map<std::string, std::vector<double>> ms;
    bool failed = false;
};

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

double steadyMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

platform::WindowSettings windowSettings() {
    platform::WindowSettings ws;
    ws.width = ApplicationMain::WINDOW_WIDTH;
    ws.height = ApplicationMain::WINDOW_HEIGHT;
    ws.flags = platform::WindowSettings::HARDWARE;
    return ws;
}

qdr::Ref<qdr::DefaultAssetLibrary> defaultLibrary() {
    return qdr::refCast<qdr::DefaultAssetLibrary>(platform::Assets::getLibrary("default"));
}

// The pictures the game decodes ahead.
int catalogueImages() {
    return static_cast<int>(ApplicationMain::picturesAhead().size());
}

// A child's one line to the parent, "<images> <ms> <frame> <median ms>"; false when it could not be written.
bool report(int fd, int images, double ms, long frame, double medianMs = 0) {
    char line[160];
    const int n = std::snprintf(line, sizeof line, "%d %.3f %ld %.3f\n", images, ms, frame, medianMs);
    return n > 0 && write(fd, line, static_cast<std::size_t>(n)) == n;
}

// The report, then an exit without teardown (the parent's clock has stopped by then).
[[noreturn]] void reportAndExit(int fd, int images, double ms, long frame, double medianMs = 0) {
    std::_Exit(report(fd, images, ms, frame, medianMs) ? 0 : 1);
}

// A virtual gamepad that holds, on each side, the lane of the arrow in the target row.
struct LaneHolder {
    SDL_Joystick* pad = nullptr;
    std::int32_t held[2] = {-1, -1};

    void attach() {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        pad = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    }
    void hold(MainState& main) {
        auto* members = main.arrowGroup ? main.arrowGroup->get_members() : nullptr;
        if (!pad || !members) {
            return;
        }
        for (std::int32_t side = 0; side < 2; ++side) {
            std::int32_t lane = -1;
            for (const qdr::Ref<Arrow>& a : *members) {
                if (a && a->get_alive() && a->side == side && a->get_y() >= 220 &&
                    a->get_y() <= Arrow::ROW_TOP + a->get_height()) {
                    lane = a->button;
                }
            }
            if (lane == held[side]) {
                continue;
            }
            held[side] = lane;
            const auto x = side == 0 ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_RIGHTX;
            const auto y = side == 0 ? SDL_CONTROLLER_AXIS_LEFTY : SDL_CONTROLLER_AXIS_RIGHTY;
            SDL_JoystickSetVirtualAxis(pad, x, lane == 0 ? -30000 : lane == 3 ? 30000 : 0);
            SDL_JoystickSetVirtualAxis(pad, y, lane == 1 ? -30000 : lane == 2 ? 30000 : 0);
        }
    }
};

// Follows the game's frames from its start-up's end: the loop reads its clock first after each swap, so
// the first read after a frame is drawn is the swap's end.
struct SwapWatch {
    int fd = -1;
    Until until = Until::FIRST_FRAME;
    bool drawn = false;
    long swaps = 0;
    double lastSwap = 0;
    double longest = 0;
    long longestAt = 0;
    // Every swap's end and the state it drew, kept when QDR_STARTUP_FRAMES asks for them.
    const char* framesOut = nullptr;
    std::vector<std::pair<double, const char*>> frames;
    // Play: the swap Begin was pressed at, the frames timed since the music began.
    long beganAt = 0;
    std::vector<double> played;
    double playLongest = 0;
    double playLongestAt = 0;
    int cats = 0;
    LaneHolder pad;

    static MainState* menuTakingInput() {
        auto* main = dynamic_cast<MainState*>(QdrG::get_state());
        return main && main->preGame && main->finishedFadeIn && !main->startingGame ? main : nullptr;
    }
    void play(double interval) {
        auto* main = dynamic_cast<MainState*>(QdrG::get_state());
        if (!main) {
            return;
        }
        if (beganAt == 0) {
            // Once its cursor is in, the menu reads the keys.
            if (menuTakingInput() && main->finishCursorIn) {
                pad.attach();
                pushKey(true, SDLK_RETURN);
                beganAt = swaps;
            }
            return;
        }
        if (swaps == beganAt + 3) {
            pushKey(false, SDLK_RETURN);
        }
        pad.hold(*main);
        if (main->audienceGroup) {
            cats = std::max(cats, static_cast<int>(main->audienceGroup->countLiving()));
        }
        const double music = MainState::musicTime();
        if (main->preGame || music <= 0) {
            return;
        }
        if (!played.empty() && interval > playLongest) {
            playLongest = interval;
            playLongestAt = music;
        }
        played.push_back(interval);
        if (music >= kPlaySeconds) {
            const double mid = median(played);
            reportAndExit(fd, cats, playLongest, std::lround(playLongestAt), mid);
        }
    }

    static const char* stateShown() {
        QdrState* state = QdrG::get_state();
        return dynamic_cast<MainState*>(state)    ? "main"
               : dynamic_cast<IntroState*>(state) ? "intro"
                                                  : "splash";
    }
    // Appended after the report, outside the parent's clock.
    void writeFrames() const {
        FILE* f = framesOut ? std::fopen(framesOut, "a") : nullptr;
        if (!f) {
            return;
        }
        for (std::size_t i = 1; i < frames.size(); ++i) {
            std::fprintf(f, "%d\t%zu\t%.3f\t%.3f\t%s\n", static_cast<int>(getpid()), i + 1,
                         frames[i].first - frames[0].first, frames[i].first - frames[i - 1].first,
                         frames[i].second);
        }
        std::fclose(f);
    }

    void afterSwap(double now) {
        ++swaps;
        if (framesOut) {
            frames.emplace_back(now, stateShown());
        }
        const double interval = now - lastSwap;
        if (swaps > 1 && interval > longest) {
            longest = interval;
            longestAt = swaps;
        }
        lastSwap = now;
        switch (until) {
        case Until::FIRST_FRAME:
            reportAndExit(fd, 0, 0, swaps);
        case Until::CATALOGUE_READY:
            if (qdr::Ref<qdr::DefaultAssetLibrary> library = defaultLibrary();
                library && library->imagesAheadToUpload() == 0) {
                platform::GLApi::get().Finish();
                reportAndExit(fd, static_cast<int>(library->imagesAheadHeld()), 0, swaps);
            }
            break;
        case Until::MENU:
            if (menuTakingInput()) {
                const bool reported = report(fd, 0, longest, longestAt);
                writeFrames();
                std::_Exit(reported ? 0 : 1);
            }
            break;
        case Until::PLAY:
            play(interval);
            break;
        case Until::BARE_FIRST_FRAME:
        case Until::BARE_DRAW:
            break;
        }
    }
};

// The child: the game's own start-up, watched.
int runGameChild(int fd, Until until) {
    static SwapWatch watch;
    watch.fd = fd;
    watch.until = until;
    watch.framesOut = until == Until::MENU ? std::getenv("QDR_STARTUP_FRAMES") : nullptr;
    return ApplicationMain::processEntry([] {
        platform::Application* app = platform::Application::current();
        if (!app) {
            std::_Exit(1);
        }
        app->set_afterDraw([] { watch.drawn = true; });
        // The loop's own clock, read the same way.
        app->set_clock([] {
            const double now = steadyMs();
            if (std::exchange(watch.drawn, false)) {
                watch.afterSwap(now);
            }
            return now / 1000.0;
        });
    });
}

// One textured quad, blended, drawn with a program of its own: what any first frame that shows a picture
// costs the GL driver (on Mesa's llvmpipe: the first program's link and the first draw's code generation).
// False when the quad did not draw.
bool drawOneQuad(platform::GLApi& gl) {
    const GLuint program = platform::Renderer::linkProgram(quadbench::BareGL::kMinimalVertexShader,
                                                           quadbench::BareGL::kMinimalFragmentShader);
    const std::uint32_t texel = 0xFFFFFFFFu;
    GLuint texture = 0;
    gl.GenTextures(1, &texture);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &texel);
    // x, y, u, v: the window's middle half.
    constexpr float w = ApplicationMain::WINDOW_WIDTH;
    constexpr float h = ApplicationMain::WINDOW_HEIGHT;
    const float corners[] = {w / 4,     h / 4,     0, 0, 3 * w / 4, h / 4,     1, 0,
                             3 * w / 4, 3 * h / 4, 1, 1, w / 4,     3 * h / 4, 0, 1};
    const std::uint32_t indices[] = {0, 1, 2, 0, 2, 3};
    GLuint vao = 0;
    GLuint buffers[2] = {};
    gl.GenVertexArrays(1, &vao);
    gl.BindVertexArray(vao);
    gl.GenBuffers(2, buffers);
    gl.BindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    gl.BufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STREAM_DRAW);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STREAM_DRAW);
    const GLsizei stride = 4 * sizeof(float);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(2 * sizeof(float)));
    gl.UseProgram(program);
    gl.Uniform2f(gl.GetUniformLocation(program, "v"), w, h);
    gl.Uniform1i(gl.GetUniformLocation(program, "s"), 0);
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    std::uint32_t centre = 0;
    gl.ReadPixels(ApplicationMain::WINDOW_WIDTH / 2, ApplicationMain::WINDOW_HEIGHT / 2, 1, 1, GL_RGBA,
                  GL_UNSIGNED_BYTE, &centre);
    return centre == texel;
}

// The floor under the game's first frame: this same program doing only what any GL 3.3 game here does
// first, with SDL alone: the subsystems the application starts, a window with the application's
// attributes, its context and one cleared frame, swapped; with `draw`, one textured quad on it as well.
int runBareChild(int fd, bool draw) {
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
    if (draw && !drawOneQuad(gl)) {
        return 1;
    }
    SDL_GL_SwapWindow(window);
    reportAndExit(fd, 0, 0, 1);
}

struct ChildReport {
    int images = -1;
    double ms = 0;
    long frame = 0;
    double medianMs = 0;
    double wallMs = 0;
};

bool startChild(const Case& c, ChildReport& out, std::string& error) {
    int fds[2];
    if (pipe(fds) != 0) {
        error = "no pipe";
        return false;
    }
    std::string fd = std::to_string(fds[1]);
    char self[] = "/proc/self/exe";
    std::string flag = kChildFlag;
    std::string child = c.child;
    char* argv[] = {self, flag.data(), child.data(), fd.data(), nullptr};
    const double start = steadyMs();
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, environ) != 0) {
        close(fds[0]);
        close(fds[1]);
        error = "could not start the child";
        return false;
    }
    close(fds[1]);
    std::string text;
    char buf[160];
    ssize_t got = 0;
    while (text.find('\n') == std::string::npos && (got = read(fds[0], buf, sizeof buf)) > 0) {
        text.append(buf, static_cast<std::size_t>(got));
    }
    out.wallMs = steadyMs() - start;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(text.c_str(), "%d %lf %ld %lf", &out.images, &out.ms, &out.frame, &out.medianMs) != 4) {
        error = std::string(c.child) + ": the child failed (" + text + ")";
        return false;
    }
    return true;
}

void BM_Start(benchmark::State& state, const Case& c) {
    const int images = catalogueImages();
    ChildReport report;
    for (auto _ : state) {
        std::string error;
        if (!startChild(c, report, error)) {
            fail(state, error);
            return;
        }
        if (c.until == Until::CATALOGUE_READY && report.images != images) {
            fail(state, "the child readied " + std::to_string(report.images) + " of " +
                            std::to_string(images) + " images");
            return;
        }
        if (c.until == Until::MENU && (report.ms <= 0 || report.frame < 2)) {
            fail(state, "no frames measured before the menu");
            return;
        }
        // The audience came in (the hits took the rating past 25).
        if (c.until == Until::PLAY && (report.ms <= 0 || report.medianMs <= 0 || report.images <= 0)) {
            fail(state, "no cat came in play");
            return;
        }
        const bool framed = c.until == Until::MENU || c.until == Until::PLAY;
        const double ms = framed ? report.ms : report.wallMs;
        state.SetIterationTime(ms / 1000.0);
        tally().ms[c.name].push_back(ms);
    }
    if (c.until == Until::MENU) {
        state.counters["at_frame"] = static_cast<double>(report.frame);
        state.counters["to_menu_ms"] = report.wallMs;
    }
    if (c.until == Until::PLAY) {
        state.counters["cats"] = report.images;
        state.counters["median_ms"] = report.medianMs;
        state.counters["at_music_s"] = static_cast<double>(report.frame);
    }
    if (c.until == Until::CATALOGUE_READY) {
        state.counters["images"] = images;
    }
}

void BM_WarmPasses(benchmark::State& state) {
    const int want = catalogueImages();
    static platform::Application& application =
        *std::make_unique<platform::Application>(windowSettings()).release();
    std::size_t pixelBytes = 0;
    for (auto _ : state) {
        qdr::Ref<qdr::DefaultAssetLibrary> library = qdr::make<qdr::DefaultAssetLibrary>();
        library->decodeImagesAhead(ApplicationMain::picturesAhead());
        pixelBytes = 0;
        int images = 0;
        while (library->imagesAheadToUpload() > 0) {
            images += library->uploadImagesAhead(
                [&](platform::BitmapData& bitmap, platform::TexturePixels&& texture) {
                    application.uploadTexture(bitmap, std::move(texture));
                    pixelBytes += static_cast<std::size_t>(bitmap.get_width()) *
                                  static_cast<std::size_t>(bitmap.get_height()) * 4;
                },
                1e12);
            std::this_thread::yield();
        }
        platform::GLApi::get().Finish();
        if (images != want) {
            fail(state, "readied " + std::to_string(images) + " of " + std::to_string(want) + " images");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(pixelBytes) * state.iterations());
}
BENCHMARK(BM_WarmPasses)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], kChildFlag) == 0) {
        const int fd = std::atoi(argv[3]);
        for (const Case& c : kCases) {
            if (std::strcmp(argv[2], c.child) == 0) {
                const bool bare = c.until == Until::BARE_FIRST_FRAME || c.until == Until::BARE_DRAW;
                return bare ? runBareChild(fd, c.until == Until::BARE_DRAW) : runGameChild(fd, c.until);
            }
        }
        return 1;
    }
    // Children open the same kind of window (offscreen unless a driver is chosen) and keep their saves
    // apart from the player's. Their sound goes to SDL's dummy driver unless one is chosen: on a machine
    // with no sound device SDL's failed probe for one (about 150 ms on the development VM, most of it the
    // wait for its ALSA hotplug thread when the subsystem quits) would swamp the start-up timed here.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::string saves = "/tmp/qdr-bench-startup-" + std::to_string(getpid());
    setenv("QDR_SAVE_DIR", saves.c_str(), 0);
    for (const Case& c : kCases) {
        benchmark::RegisterBenchmark(c.name, [&c](benchmark::State& state) { BM_Start(state, c); })
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmain::CheckingReporter reporter;
    benchmain::run(argc, argv, reporter);
    for (const Case& c : kCases) {
        auto it = tally().ms.find(c.name);
        if (it == tally().ms.end() || it->second.empty()) {
            continue;
        }
        const auto [low, high] = std::minmax_element(it->second.begin(), it->second.end());
        std::printf("%s, median of %zu: %.1f ms (%.1f to %.1f)\n", c.name, it->second.size(),
                    median(it->second), *low, *high);
    }
    const int status = benchmain::finish(reporter.failures());
    return tally().failed ? 1 : status;
}
