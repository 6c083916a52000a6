#include "engine/system/QdrUncaughtError.h"

#include "platform/core/Fatal.h"

#include <exception>

namespace {

[[noreturn]] void onTerminate() {
    platform::Fatal::uncaught(QdrUncaughtError::currentErrorText());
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
