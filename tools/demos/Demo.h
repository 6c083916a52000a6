#pragma once

#include "core/QdrClass.h"

#include <functional>

// Start-up and shut-down shared by the engine demos: QDR_DEMO_FRAMES, one game in a window, simulated
// time for a bounded run, ESC to end, and the facade shut down after the frame loop.
struct Demo {
    struct Settings {
        int width;
        int height;
        const char* title;
        // Registers what the demo needs before the facade starts; returns the class of the first state.
        std::function<const QdrClass*()> setUp;
        // In the window, once the game is on the stage.
        std::function<void()> started = [] {};
        // After the frame loop, before the stage is emptied and the facade shut down.
        std::function<void()> stopping = [] {};
        // After the facade has been shut down.
        std::function<void()> stopped = [] {};
    };

    // Steps left before a simulated-time run gives up (0: a normal run).
    static long& stepBudget();
    // What the demo's checks found; the process's exit status unless the run itself failed.
    static int& exitCode();
    // The frames QDR_DEMO_FRAMES asks for (0: a normal run).
    static long frames();

    static int run(const Settings& settings);
};
