#pragma once

#include <functional>
#include <string>

/// The end of an error that escapes a frame: its text and the call stack of the throw go to stderr and the
/// process ends with status 1. Frames run behind a noexcept barrier, so the terminate handler runs while
/// the throwing frames are still on the stack and the printed stack shows where the error came from.
/// std::bad_alloc ends the process as a failed start-up does: "Error: out of memory", the error box, 255.
class QdrUncaughtError {
public:
    QdrUncaughtError() = delete;

    // Runs `frame`; an escaping error ends the process as described above.
    static void runFrame(const std::function<void()>& frame) noexcept;
    // Installs the terminate handler (idempotent).
    static void install();
    // The text of the error being handled, "unknown error" when it is not a std::exception.
    static std::string currentErrorText();
};
