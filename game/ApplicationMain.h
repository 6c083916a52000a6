#pragma once

#include "catalogue/ImageDecodeThread.h"
#include "platform/system/WindowSettings.h"
#include "run/QdrRun.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The start-up path: the game's window, package and root sprite, and the steps of its own start-up, handed
// to the engine's run call.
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
    static constexpr const char* ICON = "packaging/icons/64x64/apps/org.quadrillo.zumbrivel.png";

    // The process entry: the run call (run/QdrRun.h) with the game's options and start-up hooks. An error
    // escaping the start-up shows the "Error" box and gives -1; otherwise 0. `started`, when given, runs once
    // the stage is ready and the game's start-up is done (the benches follow the window's frames from there).
    static int processEntry(const std::function<void()>& started = {});
    // The game's options for the run call: its window, package, catalogue, classes and document class.
    static qdr::RunOptions options();
    // The same with the game's start-up hooks: glibc's allocator set before any thread; once the asset
    // library is made, the pictures the game gets (picturesAhead) decoded ahead on a thread of their own once
    // `decodeGate` opens (at once without one); once the stage is ready, the uploads of the pictures decoded
    // ahead (uploadCatalogueAhead, opening `afterFirstFrame` after the first frame), then `started`; and the
    // pictures dropped before the error box of a start-up that fails. processEntry gives both gates one gate,
    // so the pictures decode once the first frame is drawn, while the splash shows.
    static qdr::RunOptions runOptions(std::shared_ptr<qdr::ImageDecodeThread::Gate> decodeGate = nullptr,
                                      std::shared_ptr<qdr::ImageDecodeThread::Gate> afterFirstFrame = nullptr,
                                      const std::function<void()>& started = {});
    // What the platform calls once the stage exists: the run call's stage step with the game's options (the
    // document class, whose game shows the splash first), without the hooks.
    static void onStageReady();
    // Before the window opens: the run call's asset step, the embedded resources registered and the asset
    // library installed and made, with the pictures decoded ahead once `gate` opens (at once without one).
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
