#include "platform/system/ErrorBox.h"

#include <emscripten.h>

// In the browser the page shows the error line (its shell's qdrShowError); the program does not wait.

namespace platform {

bool ErrorBox::show(const std::string& message) {
    // clang-format off
    return MAIN_THREAD_EM_ASM_INT({
        if (typeof Module !== "undefined" && typeof Module.qdrShowError === "function") {
            Module.qdrShowError(UTF8ToString($0));
            return 1;
        }
        return 0;
    }, message.c_str()) != 0;
    // clang-format on
}

} // namespace platform
