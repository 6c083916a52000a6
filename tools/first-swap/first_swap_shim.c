// Preloaded into a program by tools/first-swap/first-swap: ends the process at the end of its first buffer
// swap, appending the milliseconds since FIRST_SWAP_START_NS (CLOCK_MONOTONIC) to FIRST_SWAP_OUT, then, on
// the same line, the context's GL_RENDERER and GL_VERSION (read after the clock).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef const unsigned char* (*GetString)(unsigned);

static const char* glString(unsigned name) {
    void* (*address)(const char*) = (void* (*)(const char*))dlsym(RTLD_DEFAULT, "SDL_GL_GetProcAddress");
    GetString get = address ? (GetString)address("glGetString") : NULL;
    const unsigned char* s = get ? get(name) : NULL;
    return s ? (const char*)s : "unknown";
}

void SDL_GL_SwapWindow(void* window) {
    void (*swap)(void*) = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    if (swap) {
        swap(window);
    }
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char* start = getenv("FIRST_SWAP_START_NS");
    const char* out = getenv("FIRST_SWAP_OUT");
    const double ms = ((double)now.tv_sec * 1e9 + (double)now.tv_nsec - (start ? atof(start) : 0)) / 1e6;
    FILE* f = out ? fopen(out, "a") : NULL;
    if (f) {
        // GL_RENDERER, GL_VERSION
        fprintf(f, "%.3f\t%s\t%s\n", ms, glString(0x1F01), glString(0x1F02));
        fclose(f);
    }
    _exit(swap && f ? 0 : 1);
}
