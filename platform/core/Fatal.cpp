/*
 * Prints the message and call stack, then exits at once.
 */
#include "platform/core/Fatal.h"

#include <cstdio>
#include <cstdlib>
#include <execinfo.h>
#include <unistd.h>

namespace platform {

void Fatal::uncaught(const std::string& message) {
    std::fprintf(stderr, "Uncaught error: %s\nCalled from:\n", message.c_str());
    // Flushed first because the stack is written straight to the descriptor, past stdio's buffer.
    std::fflush(stderr);
    void* frames[128];
    const int count = backtrace(frames, 128);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    std::_Exit(1);
}

} // namespace platform
