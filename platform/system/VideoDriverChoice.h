#pragma once

#include <string>
#include <string_view>

namespace platform {

// Which of SDL's video drivers the platform plays on. Where no display answers, SDL starts a driver that
// shows nothing (offscreen, dummy), and a game on it runs unseen until killed; such a driver serves only
// when SDL_VIDEODRIVER asks for it (tests, benches, tools). Pure functions over the drivers' names, so the
// rule is tested without SDL.
class VideoDriverChoice {
public:
    // A driver that draws where nothing shows it.
    static bool headless(std::string_view driver);
    // Whether the platform may play on `picked`, the driver SDL started, given `asked`, the SDL_VIDEODRIVER
    // value (null when unset; as for SDL, names separated by commas, in any case).
    static bool acceptable(std::string_view picked, const char* asked);
    // Whether `asked` names drivers and only headless ones: no box can show there.
    static bool asksOnlyHeadless(const char* asked);
    // Why a start on `picked` is refused, given the DISPLAY and WAYLAND_DISPLAY values (null when unset).
    static std::string refusal(std::string_view picked, const char* display, const char* waylandDisplay);
};

} // namespace platform
