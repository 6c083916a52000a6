#pragma once

#include <memory>
#include <string>

// SDL stays behind the platform: its types are only named here.
struct SDL_Window;

namespace platform {

// While alive on SDL's X11 video driver, X protocol errors are recorded instead of reaching Xlib's
// default handler, which prints them and ends the process. A GL driver that loads only in part (a direct
// driver that fails and a server that refuses indirect contexts) raises such errors while the window and
// its context are made, and the start-up must fail with a reason instead. On other drivers it does nothing.
// Main thread only; the process's previous handler is restored at `release` or destruction.
class X11ErrorTrap {
public:
    X11ErrorTrap();
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits until the server has handled every request sent so far on the window's display (or the
    // display of an error already recorded), then describes the first error recorded: its text and the
    // request it failed ("BadValue (...) in request X_GLXCreateContext (GLX 150.3)"). Empty when none.
    std::string firstError(SDL_Window* window);
    // Waits for the server as above, then restores the previous handler. Later calls do nothing.
    void release();

    // What is recorded, and the handler to restore (defined beside the handler).
    struct Record;

private:
    std::unique_ptr<Record> _record;
};

} // namespace platform
