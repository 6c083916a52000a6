#pragma once

#include "platform/system/Application.h"

#include <SDL.h>

#include <memory>

// A headless platform with SDL's queue emptied: what the tests push into the queue reaches the stage at
// the application's next pump.
inline std::unique_ptr<platform::Application> headlessApp() {
    platform::WindowSettings ws;
    ws.headless = true;
    auto app = std::make_unique<platform::Application>(ws);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    return app;
}

// A key going down or up, seen at the next pump.
inline void pushKey(bool down, SDL_Keycode sym, SDL_Scancode sc) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = sc;
    SDL_PushEvent(&e);
}
// The same with the key's own scancode.
inline void pushKey(bool down, SDL_Keycode sym) {
    pushKey(down, sym, SDL_GetScancodeFromKey(sym));
}
