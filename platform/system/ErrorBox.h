#pragma once

#include <functional>
#include <string>

namespace platform {

// The modal error box, shown from a child process that leads a process group of its own. SDL's X11 box
// runs in a further child that SDL forks and waits for; the program cannot see it, and a program
// terminated while the box is up would leave it waiting on the display. In the group it ends with the
// program: a termination signal (SIGTERM, SIGINT, SIGHUP, SIGQUIT) that arrives while the box is up kills
// the group first, then ends the program with that signal; the program's death kills it as well.
class ErrorBox {
public:
    ErrorBox() = delete;

    // Shows a box captioned "Error" with `message` and an OK button, and returns once it is dismissed
    // (true) or could not be shown (false).
    static bool show(const std::string& message);
    // Tests stand in for the box, so that none waits for a person: while `standIn` is set, show calls it with
    // the message instead and returns its answer. An empty function puts the box back.
    static void set_standIn(std::function<bool(const std::string&)> standIn);
};

} // namespace platform
