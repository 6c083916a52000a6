#pragma once

#include "platform/system/Application.h"

#include <memory>

// One window and context of the given size for the whole test program, never torn down (the GL driver
// keeps allocations the leak checker cannot attribute). The first call fixes the size.
inline platform::Application& offscreenWindow(int width, int height) {
    static platform::Application& a = *[&] {
        platform::WindowSettings ws;
        ws.width = width;
        ws.height = height;
        ws.flags = platform::WindowSettings::HARDWARE;
        return std::make_unique<platform::Application>(ws).release();
    }();
    return a;
}
