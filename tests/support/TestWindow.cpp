/*
 * Creates the application with the first caller's size and keeps it in a function-local static
 * that later calls return.
 */
#include "tests/support/TestWindow.h"

#include <memory>

platform::Application& testWindow(int width, int height) {
    static platform::Application& app = *[&] {
        platform::WindowSettings ws;
        ws.width = width;
        ws.height = height;
        ws.flags = platform::WindowSettings::HARDWARE;
        return std::make_unique<platform::Application>(ws).release();
    }();
    return app;
}
