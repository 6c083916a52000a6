#include "platform/media/AlsaErrorSilencer.h"

#include <dlfcn.h>

namespace platform {

namespace {

// The shapes of snd_lib_error_handler_t and snd_lib_error_set_handler.
using ErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt,
                              ...);
using SetHandler = int (*)(ErrorHandler);

void quiet(const char*, int, const char*, int, const char*, ...) {}

SetHandler setHandler() {
    // Looked up once and kept loaded: ALSA keeps what it parsed for the whole process, and unloading the
    // library would only orphan that.
    static const SetHandler fn = []() -> SetHandler {
        void* library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        return library != nullptr ? reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler"))
                                  : nullptr;
    }();
    return fn;
}

} // namespace

AlsaErrorSilencer::AlsaErrorSilencer() {
    if (SetHandler set = setHandler()) {
        set(&quiet);
    }
}

AlsaErrorSilencer::~AlsaErrorSilencer() {
    if (SetHandler set = setHandler()) {
        set(nullptr); // ALSA's default printer
    }
}

} // namespace platform
