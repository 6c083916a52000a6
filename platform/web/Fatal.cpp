/*
 * Prints an uncaught error with its C and JavaScript call stack to stderr, then ends the process
 * with status 1.
 */
#include "platform/core/Fatal.h"

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace platform {

void Fatal::uncaught(const std::string& message) {
    std::fprintf(stderr, "Uncaught error: %s\nCalled from:\n", message.c_str());
    const int flags = EM_LOG_C_STACK | EM_LOG_JS_STACK;
    const int size = emscripten_get_callstack(flags, nullptr, 0);
    if (size > 0) {
        std::vector<char> stack(static_cast<std::size_t>(size));
        emscripten_get_callstack(flags, stack.data(), size);
        std::fputs(stack.data(), stderr);
    }
    // _Exit runs no exit handlers and need not flush streams.
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace platform
