/*
 * Failed checks reach assertFailed(), which passes them to the one handler held in
 * currentHandler().
 */
#include "core/QdrAssert.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qdr {

namespace {

void abortingHandler(const char* condition, const char* message, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: internal check failed: %s (%s)\n", file, line, message, condition);
    std::fflush(stderr);
    std::abort();
}

// A function-local static is set on first use, so a check that fails during static initialisation
// still finds a handler.
AssertHandler& currentHandler() noexcept {
    static AssertHandler handler = &abortingHandler;
    return handler;
}

} // namespace

AssertHandler setAssertHandler(AssertHandler handler) noexcept {
    AssertHandler& slot = currentHandler();
    AssertHandler old = slot;
    // Null becomes the default here, so assertFailed() can call the slot untested.
    slot = handler ? handler : &abortingHandler;
    return old;
}

void assertFailed(const char* condition, const char* message, const char* file, int line) {
    currentHandler()(condition, message, file, line);
}

void throwingAssertHandler(const char* condition, const char* message, const char* file, int line) {
    throw AssertionFailure(std::string(file) + ":" + std::to_string(line) + ": " + message + " (" +
                           condition + ")");
}

} // namespace qdr
