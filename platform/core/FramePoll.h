#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Work that the platform runs once per frame on the main thread, before the frame event: sound
// completion, the asset library's result queue, timers. Services register here so the stage need not
// know them.
class FramePoll {
public:
    using Id = std::uint64_t;
    // The order of the stage's poll: timers, then sound completion and downloads, then the asset
    // library's results. Pollers run by phase, and within a phase in registration order.
    struct Phase {
        static constexpr int TIMERS = -20;
        static constexpr int DEFAULT = 0;
        static constexpr int SOUND = 0;
        static constexpr int DOWNLOADS = 5;
        static constexpr int ASSETS = 10;
    };
    // Registers `fn` in `phase`.
    static Id add(std::function<void()> fn, int phase = Phase::DEFAULT);
    static void remove(Id id);
    // Runs every registered poller once. A poller may add or remove pollers while running.
    static void runAll();
};

} // namespace platform
