// The error box where none can show: it says so, leaves no child, and gives the program its signal
// actions back as they were. (A box that does show is checked with the game under a virtual X server,
// tests/scripts/checks/FailedStart.py.)
#include "platform/system/ErrorBox.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <csignal>

using namespace platform;

namespace {

void ownHandler(int) {}

using Handler = void (*)(int);

Handler install(int signal, Handler handler) {
    struct sigaction action {};
    struct sigaction old {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, &old);
    return old.sa_handler;
}

Handler current(int signal) {
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

TEST(ErrorBoxTest, WithoutADisplayItFailsLeavesNoChildAndRestoresTheSignalActions) {
    const ScopedEnv display("DISPLAY", nullptr);
    const ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    const ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    // One signal with a handler of the program's, one ignored, two at their standard action.
    const Handler term = install(SIGTERM, ownHandler);
    const Handler hup = install(SIGHUP, SIG_IGN);
    const Handler intr = install(SIGINT, SIG_DFL);
    const Handler quit = install(SIGQUIT, SIG_DFL);

    EXPECT_FALSE(ErrorBox::show("the window could not open"));

    EXPECT_EQ(current(SIGTERM), ownHandler);
    EXPECT_EQ(current(SIGHUP), SIG_IGN);
    EXPECT_EQ(current(SIGINT), SIG_DFL);
    EXPECT_EQ(current(SIGQUIT), SIG_DFL);
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);

    install(SIGTERM, term);
    install(SIGHUP, hup);
    install(SIGINT, intr);
    install(SIGQUIT, quit);
}

} // namespace
