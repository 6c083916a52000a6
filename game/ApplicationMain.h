#pragma once

#include "catalogue/ImageDecodePool.h"
#include "platform/system/WindowSettings.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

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
    // The share of a frame the pictures decoded ahead may take to go up as textures.
    static constexpr double kUploadBudgetMs = 4.0;

    // The process entry: registration and static initialisation, then `main`, inside one guard. An error
    // escaping them shows the "Error" box and gives -1; otherwise 0. `started`, when given, runs once the
    // stage is ready and the game's start-up is done (the benches follow the window's frames from there).
    static int processEntry(const std::function<void()>& started = {});
    // Sets the package information and runs the window's frame loop until it ends; `onReady` runs once the
    // stage exists.
    static void main(const std::function<void()>& onReady = onStageReady);
    // What the platform calls once the stage exists: the document class, whose game shows the splash first.
    static void onStageReady();
    // Before the window opens: registers the embedded resources, installs the asset library and makes it,
    // and has it decode its images in the order the first states get them (picturesFirst) once `gate`
    // opens (at once without one): the game opens it after its first frame, so they decode while the
    // splash shows.
    static void startCatalogue(std::shared_ptr<ImageDecodePool::Gate> gate = nullptr);
    // The pictures the first states get, in the order they get them: the intro's, then the main state's.
    static const std::vector<std::string>& picturesFirst();
    // Once the window is open: after the next frame drawn, a frame poll opens `afterFirstFrame` (with glibc's
    // mapping threshold fixed at 128 KiB first) and, from then on, hands the pictures decoded by then to the
    // window's texture upload, kUploadBudgetMs of each frame, until none is left or they are dropped.
    static void uploadCatalogueAhead(std::shared_ptr<ImageDecodePool::Gate> afterFirstFrame = nullptr);
    // Once the stage is ready: at the first frame drawn in the second state switched to from then on (the
    // main state, after the intro), drops the pictures decoded ahead that nobody took.
    static void followStates();
    // Registers the game's classes (idempotent).
    static void registerClasses();
};
