#pragma once

#include "catalogue/ImageDecodeThread.h"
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
    // The game's version, the build's own (the project's version in CMake).
    static const char* const VERSION;
    // The window's icon, embedded with the catalogue: the 64 px one of the desktop's icons.
    static constexpr const char* ICON = "packaging/icons/64x64/org.quadrillo.zumbrivel.png";

    // The process entry: registration and static initialisation, then `main`, inside one guard. An error
    // escaping them shows the "Error" box and gives -1; otherwise 0. `started`, when given, runs once the
    // stage is ready and the game's start-up is done (the benches follow the window's frames from there).
    static int processEntry(const std::function<void()>& started = {});
    // The start-up's steps in order: the catalogue (its decoding held at `decodeGate`), the classes and the
    // engine; then `openWindow`, which opens the window and calls what it is given once the stage exists:
    // the document class, the uploads of the pictures decoded ahead (opening `afterFirstFrame` after the
    // first frame) and `started`. processEntry passes `main`; tests with a window of their own call it at
    // once.
    using OpenWindow = std::function<void(const std::function<void()>& onReady)>;
    static void start(std::shared_ptr<qdr::ImageDecodeThread::Gate> decodeGate,
                      std::shared_ptr<qdr::ImageDecodeThread::Gate> afterFirstFrame,
                      const OpenWindow& openWindow, const std::function<void()>& started = {});
    // Sets the package information and runs the window's frame loop until it ends; `onReady` runs once the
    // stage exists.
    static void main(const std::function<void()>& onReady = onStageReady);
    // What the platform calls once the stage exists: the document class, whose game shows the splash first.
    static void onStageReady();
    // Before the window opens: registers the embedded resources, installs the asset library and makes it,
    // and has it decode the pictures the game gets (picturesAhead) once `gate` opens (at once without one):
    // the game opens it after its first frame, so they decode while the splash shows.
    static void startCatalogue(std::shared_ptr<qdr::ImageDecodeThread::Gate> gate = nullptr);
    // Every picture the game gets, in the order a player first needs them: each class registerClasses
    // registers that declares its pictures (a static `pictures()`) says its own, in the order the classes
    // are registered (the intro's, the main state's, the arrows', the audience's, the credits').
    static std::vector<std::string> picturesAhead();
    // Once the window is open: after the next frame drawn, a frame poll opens `afterFirstFrame` (with glibc's
    // mapping threshold fixed at 128 KiB first) and, from then on, hands the pictures decoded by then to the
    // window's texture upload, kUploadBudgetMs of each frame, until none is left.
    static void uploadCatalogueAhead(std::shared_ptr<qdr::ImageDecodeThread::Gate> afterFirstFrame = nullptr);
    // Registers the game's classes (idempotent), in the order a player meets them.
    static void registerClasses();
};
