#include "engine/system/QdrUncaughtError.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <execinfo.h>
#include <unistd.h>

namespace {

[[noreturn]] void onTerminate() {
    const std::string text = QdrUncaughtError::currentErrorText();
    std::fprintf(stderr, "Uncaught error: %s\nCalled from:\n", text.c_str());
    std::fflush(stderr);
    void* frames[128];
    const int count = backtrace(frames, 128);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    std::_Exit(1);
}

} // namespace

void QdrUncaughtError::install() {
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
