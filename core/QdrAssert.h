#pragma once

#include <stdexcept>

// Internal invariants: states the code itself keeps (the physics vectors' free list, the renderer's target
// stack). A failed one is a bug here, never bad input or a caller's mistake; those
// raise errors of the platform::Error family instead.
//
// On in builds without NDEBUG (the test build), compiled out in Release, where the condition is not
// evaluated. Define QDR_ASSERTS to 0 or 1 to choose otherwise.
#ifndef QDR_ASSERTS
#ifdef NDEBUG
#define QDR_ASSERTS 0
#else
#define QDR_ASSERTS 1
#endif
#endif

namespace qdr {

// Called with the failed condition, the message and where it failed. The default one prints them on
// standard error and aborts; a handler that returns lets the code go on past the failed check.
using AssertHandler = void (*)(const char* condition, const char* message, const char* file, int line);

// Installs `handler` (nullptr: the default) and returns the one it replaces.
AssertHandler setAssertHandler(AssertHandler handler) noexcept;
void assertFailed(const char* condition, const char* message, const char* file, int line);

/// What throwingAssertHandler raises: the test programs install it, so a broken invariant fails the one
/// test that broke it, and a test can show that a check fires.
class AssertionFailure : public std::logic_error {
public:
    using std::logic_error::logic_error;
};
[[noreturn]] void throwingAssertHandler(const char* condition, const char* message, const char* file,
                                        int line);

inline constexpr bool assertsEnabled = QDR_ASSERTS != 0;

} // namespace qdr

#if QDR_ASSERTS
#define QDR_ASSERT(cond, msg)                                                                                \
    ((cond) ? static_cast<void>(0) : ::qdr::assertFailed(#cond, (msg), __FILE__, __LINE__))
#else
// Still parsed, so a check cannot rot in the build that skips it.
#define QDR_ASSERT(cond, msg) static_cast<void>(sizeof((cond) ? 1 : 0))
#endif
