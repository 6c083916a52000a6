#pragma once

#include "platform/system/Application.h"

#include <cstdlib>
#include <memory>

// One offscreen window and GL context for the whole program, made on first use with the given size and
// never torn down (the GL driver keeps allocations the leak checker cannot attribute). Later calls return
// the same window whatever size they ask for. Header-only: the benches use it too, without the tests'
// library. The offscreen driver is asked for unless SDL_VIDEODRIVER names another, since the platform
// does not fall back to it by itself.
inline platform::Application& testWindow(int width, int height) {
    static platform::Application& app = *[&] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        platform::WindowSettings ws;
        ws.width = width;
        ws.height = height;
        ws.flags = platform::WindowSettings::HARDWARE;
        return std::make_unique<platform::Application>(ws).release();
    }();
    return app;
}
