#pragma once

#include "platform/system/WindowSettings.h"

#include <functional>

class StartupMemory;

// The start-up path: package information, the window, and the root sprite on the stage.
class ApplicationMain {
public:
    ApplicationMain() = delete;

    static constexpr int WINDOW_WIDTH = 1280;
    static constexpr int WINDOW_HEIGHT = 720;
    static constexpr double FRAME_RATE = 60.0;
    static constexpr int WINDOW_FLAGS =
        platform::WindowSettings::HARDWARE | platform::WindowSettings::RESIZABLE |
        platform::WindowSettings::VSYNC | platform::WindowSettings::ALLOW_SHADERS;

    // The process entry: registration and static initialisation, then `main`, inside one guard. An error
    // escaping them shows the "Error" box and gives -1; otherwise 0. The start-up's memory policy is
    // chosen here (StartupMemory, QDR_STARTUP_PLAIN, QDR_STARTUP_MIDDLE); it ends once the stage is ready,
    // and play's memory steps follow each state's first frame.
    static int processEntry();
    // Sets the package information and runs the window's frame loop until it ends; `onReady` runs once the
    // stage exists.
    static void main(const std::function<void()>& onReady = onStageReady);
    // What the platform calls once the stage exists.
    static void onStageReady();
    // Before the window opens: registers the embedded resources, installs the asset library and makes it;
    // on the fast and middle paths it starts decoding its images, so they decode while the window and its
    // GL context open.
    static void startCatalogue(StartupMemory& memory);
    // Once the window is open (from onStageReady): uploads the images decoded ahead, in id order, as each
    // is ready; the catalogue is then ready. Returns how many were uploaded.
    static int uploadCatalogue();
    // Once the catalogue is ready, on the fast path: has `memory` (which must outlive the game) told of the
    // first frame drawn in each state and of the frames after it (StartupMemory::stateBegun, stateFrame).
    static void followStates(StartupMemory& memory);
    // Registers the game's classes (idempotent).
    static void registerClasses();
};
