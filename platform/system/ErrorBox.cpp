#include "platform/system/ErrorBox.h"

#include <SDL.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <utility>

namespace platform {

namespace {

constexpr int TERMINATING_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

std::function<bool(const std::string&)>& standIn() {
    static std::function<bool(const std::string&)> shown;
    return shown;
}

// The box's process group while it is up (0 otherwise); read by the signal handler.
std::atomic<pid_t>& boxGroup() {
    static std::atomic<pid_t> group{0};
    return group;
}

// Only async-signal-safe calls: the group goes first, then the process with the signal's own action.
void endBoxThenProcess(int signal) {
    const pid_t group = boxGroup().load();
    if (group > 0) {
        kill(-group, SIGKILL);
    }
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, nullptr);
    raise(signal);
}

struct sigaction endingAction() {
    struct sigaction action {};
    action.sa_handler = endBoxThenProcess;
    sigemptyset(&action.sa_mask);
    return action;
}

// In the child: the box, then out without running anything of the parent's (_exit).
[[noreturn]] void runBox(const std::string& message, pid_t parent) {
    boxGroup().store(getpid());
    setpgid(0, 0);
    // The parent's death, even by SIGKILL, reaches the handler and so the whole group.
    const struct sigaction ending = endingAction();
    sigaction(SIGTERM, &ending, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) {
        _exit(1);
    }
    const int shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", message.c_str(), nullptr);
    _exit(shown == 0 ? 0 : 1);
}

} // namespace

void ErrorBox::set_standIn(std::function<bool(const std::string&)> shown) {
    standIn() = std::move(shown);
}

bool ErrorBox::show(const std::string& message) {
    if (standIn()) {
        return standIn()(message);
    }
    // A signal the program ignores (nohup, a background job) stays ignored.
    const struct sigaction ending = endingAction();
    struct sigaction previous[std::size(TERMINATING_SIGNALS)];
    for (std::size_t i = 0; i < std::size(TERMINATING_SIGNALS); ++i) {
        sigaction(TERMINATING_SIGNALS[i], nullptr, &previous[i]);
        if (previous[i].sa_handler != SIG_IGN) {
            sigaction(TERMINATING_SIGNALS[i], &ending, nullptr);
        }
    }
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        runBox(message, parent);
    }
    int status = 0;
    bool reaped = false;
    if (child > 0) {
        // Set on both sides, so the group stands before either one can be signalled.
        setpgid(child, child);
        boxGroup().store(child);
        pid_t waited = -1;
        do {
            waited = waitpid(child, &status, 0);
        } while (waited < 0 && errno == EINTR);
        reaped = waited == child;
        boxGroup().store(0);
        // A child killed before SDL reaped its own box child leaves that one in the group.
        if (reaped && WIFSIGNALED(status)) {
            kill(-child, SIGKILL);
        }
    }
    for (std::size_t i = 0; i < std::size(TERMINATING_SIGNALS); ++i) {
        sigaction(TERMINATING_SIGNALS[i], &previous[i], nullptr);
    }
    return reaped && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace platform
