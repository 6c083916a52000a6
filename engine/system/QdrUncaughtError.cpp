/*
 * Ends the process when an exception escapes a frame, with one ending for exhausted memory and
 * another for the rest, chosen by rethrowing the current exception to learn its type.
 */
#include "engine/system/QdrUncaughtError.h"

#include "platform/core/Fatal.h"
#include "platform/system/Lib.h"

#include <cstdlib>
#include <exception>
#include <new>

namespace {

bool outOfMemory() {
    try {
        // Terminate can also be reached with no exception in flight; the pointer is then null and
        // must not be rethrown.
        if (const std::exception_ptr error = std::current_exception()) {
            std::rethrow_exception(error);
        }
    } catch (const std::bad_alloc&) {
        return true;
    } catch (...) {
    }
    return false;
}

[[noreturn]] void onTerminate() {
    // Memory running out is no mistake of the program: it ends as a start-up that fails, stack unprinted.
    if (outOfMemory()) {
        platform::Lib::showError(platform::Lib::kOutOfMemory);
        // Skips static destructors and atexit handlers.
        std::_Exit(255);
    }
    platform::Fatal::uncaught(QdrUncaughtError::currentErrorText());
}

} // namespace

void QdrUncaughtError::install() {
    // The initialiser of a local static runs once, so calling this for each frame does not set the
    // handler again.
    static const bool installed = [] {
        std::set_terminate(onTerminate);
        return true;
    }();
    (void)installed;
}

void QdrUncaughtError::runFrame(const std::function<void()>& frame) noexcept {
    install();
    frame();
}

std::string QdrUncaughtError::currentErrorText() {
    std::exception_ptr error = std::current_exception();
    if (!error) {
        return "unknown error";
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "unknown error";
}
