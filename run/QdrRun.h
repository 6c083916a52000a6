#pragma once

#include "core/QdrClass.h"
#include "core/Ref.h"
#include "platform/assets/EmbeddedResources.h"
#include "platform/system/WindowSettings.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <typeinfo>
#include <vector>

namespace platform {
class DisplayObject;
}

namespace qdr {

/// What a game tells the run call: its window, its package, its embedded files, its first state and its
/// classes, and the hooks of its own start-up.
struct RunOptions {
    // The window: its size in pixels, frames a second, background colour (0xRRGGBB), title and flags
    // (platform::WindowSettings: HARDWARE, RESIZABLE, VSYNC, ALLOW_SHADERS, ...).
    int width = 640;
    int height = 480;
    double fps = 60;
    std::uint32_t background = 0x000000;
    std::string title = "Quadrillo";
    int windowFlags = platform::WindowSettings::HARDWARE;
    // The window's icon: the id of an embedded picture (PNG), or empty for the desktop's default.
    std::string icon;
    /// The package: the save slot lives under `<company>/<file>` in the user's data folder (an empty file
    /// takes the title); the id is the desktop's (a reverse domain name).
    struct Package {
        std::string company;
        std::string file;
        std::string id;
        std::string version;
    } package;
    // The game's embedded tables (the functions qdr_embed_files makes), registered before the engine's own.
    std::vector<std::span<const platform::EmbeddedRecord>> records;
    // The first state, after the engine's splash: the root movie clip holds a QdrGame of it, the window's
    // size. run<State> sets it.
    const QdrClass& (*firstState)() = nullptr;
    // Instead, the root's one child made by the game (its document class, which makes the game itself).
    std::function<Ref<platform::DisplayObject>()> root;
    // Registers the game's classes (QdrClass::define<T>(name)), before the engine starts.
    std::function<void()> registerClasses;
    // Makes the executable's folder the working directory once the stage is ready.
    bool chdirToExecutable = false;

    // Hooks, in the order they run: first of all, before any thread starts; once the asset library is made
    // (the tables registered), before the window opens; once the root's child is on the stage, before the
    // first frame; and on an error that escapes the start-up or the loop, before the error box shows.
    std::function<void()> beforeStart;
    std::function<void()> assetsReady;
    std::function<void()> stageReady;
    std::function<void()> startFailed;
};

// The whole program: inside one guard, the hook beforeStart, the asset tables (the game's, then the
// engine's), the asset library, the classes, the engine's statics, the package, the window with the stage
// and the root's child, and the frame loop until the window closes or platform::Lib::exit; then the
// display list, the engine's statics and the asset loader go. An error escaping the start-up or the loop
// shows the "Error" box: 255, else 0.
//
// From outside, for tests: QDR_RUN_FRAMES=<n> in the environment ends the loop once n frames are drawn,
// and QDR_RUN_READBACK=<file> then writes the last of them, read back from the window, as a PNG file.
int run(const RunOptions& options);

// The class of `T` in the registry, registered under its C++ name unless it was registered before.
std::string className(const std::type_info& type);
template <class T> const QdrClass& classOf() {
    if (const QdrClass* known = QdrClass::of<T>()) {
        return *known;
    }
    return QdrClass::define<T>(className(typeid(T)));
}

// run with `FirstState` as the first state.
template <class FirstState> int run(RunOptions options) {
    options.firstState = &classOf<FirstState>;
    return run(options);
}

// run's steps, for programs whose tests drive a window of their own, in this order: the tables and the
// asset library (then the hook assetsReady); the classes and the engine's statics; once the stage
// exists, the stage's settings and the root's child (then the hook stageReady); and, after the loop,
// the display list, the engine's statics and the asset loader going.
void startAssets(const RunOptions& options);
void startEngine(const RunOptions& options);
void startStage(const RunOptions& options);
void shutDown();

} // namespace qdr
