#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

/// The window settings of `Lib.create`; flag values are the platform's window flags.
struct WindowSettings {
    static constexpr int FULLSCREEN = 1;
    static constexpr int BORDERLESS = 2;
    static constexpr int RESIZABLE = 4;
    static constexpr int HARDWARE = 8;
    static constexpr int VSYNC = 16;
    static constexpr int HW_AA = 32;
    static constexpr int HW_AA_HIRES = 96;
    static constexpr int ALLOW_SHADERS = 128;
    static constexpr int REQUIRE_SHADERS = 256;
    static constexpr int DEPTH_BUFFER = 512;
    static constexpr int STENCIL_BUFFER = 1024;

    int width = 1280;
    int height = 720;
    double frameRate = 60;
    std::uint32_t color = 0x000000;
    int flags = HARDWARE | RESIZABLE | VSYNC | ALLOW_SHADERS;
    std::string title = "Zumbrivel";
    // The window's icon, the bytes of a PNG or JPEG file; empty: the desktop's own. Bytes that do not decode
    // leave it so, with one warning.
    std::vector<std::uint8_t> icon;
    // No window, no GL: events, injection and frames only (tests, tools).
    bool headless = false;
};

} // namespace platform
