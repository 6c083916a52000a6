#include "platform/system/X11ErrorTrap.h"

// The browser has no X server: nothing to trap.

namespace platform {

struct X11ErrorTrap::Record {};

X11ErrorTrap::X11ErrorTrap() = default;

X11ErrorTrap::~X11ErrorTrap() = default;

std::string X11ErrorTrap::firstError(SDL_Window* /*window*/) {
    return {};
}

void X11ErrorTrap::release() {}

} // namespace platform
