/*
 * Fills the table of GL function pointers through SDL and holds the one instance the process
 * shares.
 */
#include "platform/render/GLApi.h"

#include <SDL.h>

namespace platform {

bool GLApi::load(const char** missing) {
    // Filled on the side and copied over only when complete, so a failed load leaves the pointers
    // already in use as they were.
    GLApi table;
    bool ok = true;
#define QDR_GL_LOAD(type, name)                                                                              \
    table.name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                                  \
    if (!table.name && ok) {                                                                                 \
        ok = false;                                                                                          \
        if (missing) {                                                                                       \
            *missing = "gl" #name;                                                                           \
        }                                                                                                    \
    }
    // Goes on after a miss, but only the first missing name is reported.
    QDR_GL_FUNCTIONS(QDR_GL_LOAD)
#undef QDR_GL_LOAD
    if (ok) {
        *this = table;
        // Set after the copy, which brings the local table's false with it.
        _loaded = true;
    }
    return ok;
}

GLApi& GLApi::get() {
    static GLApi api;
    return api;
}

} // namespace platform
