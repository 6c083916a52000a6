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
    // Registers `fn`; pollers run in registration order.
    static Id add(std::function<void()> fn);
    static void remove(Id id);
    // Runs every registered poller once. A poller may add or remove pollers while running.
    static void runAll();
};

} // namespace platform
