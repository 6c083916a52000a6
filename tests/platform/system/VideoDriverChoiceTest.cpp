// Which video driver the platform plays on: SDL's headless fallback only when SDL_VIDEODRIVER asks for it,
// and a window where no display can be reached fails the start-up instead of running unseen.
#include "platform/system/VideoDriverChoice.h"
#include "platform/core/Error.h"
#include "platform/system/Application.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>

using namespace platform;

namespace {

struct DriverCase {
    const char* picked;
    const char* asked;
    bool acceptable;
};

TEST(VideoDriverChoiceTest, PlaysOnAHeadlessDriverOnlyWhenAskedFor) {
    const DriverCase cases[] = {
        {"x11", nullptr, true},
        {"wayland", nullptr, true},
        {"KMSDRM", nullptr, true},
        {"x11", "x11", true},
        {"wayland", "x11,wayland", true},
        {"offscreen", nullptr, false},
        {"offscreen", "", false},
        {"dummy", nullptr, false},
        {"evdev", nullptr, false},
        {"offscreen", "offscreen", true},
        {"offscreen", "OffScreen", true},
        {"dummy", "dummy", true},
        {"offscreen", "x11,offscreen", true},
        {"offscreen", "x11,,offscreen,", true},
        {"offscreen", "dummy", false},
        {"offscreen", "off", false},
        {"offscreen", "offscreen2", false},
        {"", nullptr, false},
        {"", "offscreen", false},
    };
    for (const DriverCase& c : cases) {
        EXPECT_EQ(VideoDriverChoice::acceptable(c.picked, c.asked), c.acceptable)
            << "picked " << c.picked << ", asked " << (c.asked ? c.asked : "(unset)");
    }
}

TEST(VideoDriverChoiceTest, NoBoxOnlyWhereEveryDriverAskedForIsHeadless) {
    const std::pair<const char*, bool> cases[] = {
        {nullptr, false},     {"", false},          {",", false},         {"x11", false},
        {"offscreen", true},  {"DUMMY", true},      {"evdev", true},      {"dummy,offscreen", true},
        {"x11,dummy", false}, {"dummy,x11", false}, {"offscreen,", true},
    };
    for (const auto& [asked, headless] : cases) {
        EXPECT_EQ(VideoDriverChoice::asksOnlyHeadless(asked), headless) << (asked ? asked : "(unset)");
    }
}

TEST(VideoDriverChoiceTest, TheRefusalNamesTheDisplaysTriedAndTheFallback) {
    EXPECT_EQ(VideoDriverChoice::refusal("offscreen", nullptr, nullptr),
              "no display could be reached (DISPLAY not set, WAYLAND_DISPLAY not set); SDL fell back to its "
              "\"offscreen\" video driver, which shows no window");
    const std::string named = VideoDriverChoice::refusal("dummy", ":119", "wayland-9");
    EXPECT_NE(named.find("(DISPLAY=:119, WAYLAND_DISPLAY=wayland-9)"), std::string::npos) << named;
    EXPECT_NE(named.find("\"dummy\""), std::string::npos) << named;
    EXPECT_NE(VideoDriverChoice::refusal("offscreen", "", nullptr).find("DISPLAY not set,"),
              std::string::npos);
}

// A display number no X server listens on: no socket (abstract or in /tmp) and no lock file.
std::string freeDisplay() {
    std::ifstream in("/proc/net/unix");
    const std::string sockets((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (int n = 119; n < 1000; ++n) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        if (access(socket.c_str(), F_OK) != 0 && access(lock.c_str(), F_OK) != 0 &&
            sockets.find("@" + socket + "\n") == std::string::npos) {
            return ":" + std::to_string(n);
        }
    }
    return "";
}

// Started as a player starts the game (no SDL_VIDEODRIVER) with no display to reach, the window does not
// open on SDL's fallback: the start-up fails with the reason, and SDL's video is closed again.
TEST(VideoDriverChoiceTest, AWindowWithNoReachableDisplayFailsTheStartUp) {
    const std::string runtime = testing::TempDir() + "qdr_no_display_" + std::to_string(getpid());
    mkdir(runtime.c_str(), 0700);
    const std::string display = freeDisplay();
    ASSERT_FALSE(display.empty());
    const ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
    const ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    // Wayland's default socket would be looked for here: an empty directory holds none.
    const ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.c_str());
    for (const char* value : {static_cast<const char*>(nullptr), "", display.c_str()}) {
        SCOPED_TRACE(value ? "DISPLAY=" + std::string(value) : "DISPLAY unset");
        const ScopedEnv x11("DISPLAY", value);
        WindowSettings ws;
        ws.width = 64;
        ws.height = 64;
        try {
            Application app(ws);
            // A machine whose console SDL can draw on (KMS) has a display after all.
            const std::string started = SDL_GetCurrentVideoDriver();
            EXPECT_FALSE(VideoDriverChoice::headless(started)) << started;
            GTEST_SKIP() << "a display answered: " << started;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("SDL could not start: no display could be reached", 0), 0u)
                << e.what();
        }
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
        EXPECT_EQ(Application::current(), nullptr);
    }
    rmdir(runtime.c_str());
}

} // namespace
