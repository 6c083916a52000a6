// Opens the game's window and shows a test card of colour bars, to prove the build, SDL and the
// display path work end to end. Closes on ESC, on the window's close button, or after QDR_DEMO_SECONDS.
#include "core/QdrNum.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

// Setup failures return 1 with SDL's message on stderr. Otherwise one loop handles events, checks
// the time limit and redraws until `running` drops, then returns 0.
int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init failed: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Zumbrivel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280,
                                          720, SDL_WINDOW_RESIZABLE);
    if (!window) {
        std::fprintf(stderr, "SDL_CreateWindow failed: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    // Asks for a renderer that waits for vertical sync, with software drawing as the fallback.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    const char* limit = std::getenv("QDR_DEMO_SECONDS");
    // A limit of "2.5" gives a deadline 2500 ms from now; 0 stands for no deadline.
    const Uint32 stopAt =
        limit ? SDL_GetTicks() + static_cast<Uint32>(qdr::toInt32(std::atof(limit) * 1000)) : 0;
    std::printf("Foundation demo: colour bars in a 1280x720 window titled \"Zumbrivel\" (ESC closes).\n");

    const Uint32 bars[] = {0xFF2E6BFF, 0xFFFF3FA4, 0xFFFFD23F, 0xFF3FFF8B,
                           0xFF8B3FFF, 0xFFFF8B3F, 0xFF3FD2FF};
    bool running = true;
    Uint32 frame = 0;
    while (running) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE)) {
                running = false;
            }
        }
        // SDL_TICKS_PASSED compares by signed difference, so the test survives the 32-bit tick
        // counter wrapping.
        if (stopAt && SDL_TICKS_PASSED(SDL_GetTicks(), stopAt)) {
            running = false;
        }
        int w = 0;
        int h = 0;
        // Read anew each frame because the window can be resized.
        SDL_GetRendererOutputSize(renderer, &w, &h);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        const int n = static_cast<int>(sizeof bars / sizeof bars[0]);
        for (int i = 0; i < n; ++i) {
            // Colours move one bar to the left every 30 frames: at frame 30, bar 0 takes bars[1]
            // and the last bar wraps to bars[0].
            const Uint32 c = bars[(i + frame / 30) % n];
            SDL_SetRenderDrawColor(renderer, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, 255);
            // The extra pixel covers gaps left by integer division: at w = 1280, bar 6 starts at
            // 1097 and its width of 183 reaches 1280 exactly.
            SDL_Rect r{i * w / n, h / 6, w / n + 1, h * 2 / 3};
            SDL_RenderFillRect(renderer, &r);
        }
        SDL_RenderPresent(renderer);
        // Keeps the loop from spinning when presenting doesn't wait for the display.
        SDL_Delay(16);
        ++frame;
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
