// Preloaded into a program by tools/first-swap/first-swap: ends the process at the end of its first buffer
// swap, appending the milliseconds since FIRST_SWAP_START_NS (CLOCK_MONOTONIC) to FIRST_SWAP_OUT.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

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
        fprintf(f, "%.3f\n", ms);
        fclose(f);
    }
    _exit(swap && f ? 0 : 1);
}
