#pragma once

#include "core/Ref.h"
#include "platform/core/DecodeError.h"
#include "platform/display/BitmapData.h"
#include "platform/render/TexturePixels.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <thread>
#include <vector>

// Decodes encoded pictures on a thread of its own while the owner goes on (at start-up the splash's frames
// draw meanwhile), and makes each picture's texture pixels there too, so the owner's upload is a copy into
// GL alone. The thread takes the sources in the order given and runs at the lowest priority
// (platform::ThreadPriority), so it takes what time the owner's threads leave; one thread, as more decoding
// beside the frames slowed them (the figures are in docs/PERFORMANCE.md).
// The owner takes each result back on its own thread by index, in any order, once: a source the thread has
// not started is claimed and decoded by the taker itself, so a take never waits behind other pictures. A
// bitmap is made on one thread and handed over whole with its texture pixels: nothing there touches either
// after its slot is marked done, and a failure comes back as the decoder's error (or the exception it threw)
// for the owner to report, so trace hooks stay on the owner's thread.
class ImageDecodePool {
public:
    struct Result {
        Ref<platform::BitmapData> bitmap;
        // For `bitmap` as decoded; empty without one.
        platform::TexturePixels texture;
        std::optional<platform::DecodeError> error;
        std::exception_ptr exception;
    };

    // Holds the pool's thread before its first decode until it is opened (the game holds it until its first
    // frame is drawn, tests for longer); the owner's takes do not wait for it.
    class Gate {
    public:
        void open();
        // Until the gate is open or `stop` is asked for; true when open.
        bool wait(const std::stop_token& stop);

    private:
        std::mutex _mutex;
        std::condition_variable_any _opened;
        bool _open = false;
    };

    // The sources' bytes must outlive the pool.
    explicit ImageDecodePool(std::vector<std::span<const std::uint8_t>> sources,
                             std::shared_ptr<Gate> gate = nullptr);
    // Untaken work is skipped; a decode in progress finishes first.
    ~ImageDecodePool();
    ImageDecodePool(const ImageDecodePool&) = delete;
    ImageDecodePool& operator=(const ImageDecodePool&) = delete;

    std::size_t size() const { return _sources.size(); }
    // Whether source `index` is decoded, so that a take of it returns at once.
    bool ready(std::size_t index) const;
    // Source `index`'s result, moved out (a second take gives an empty one): decoded here when no thread has
    // started it, waited for when one has, taken when done.
    Result take(std::size_t index);

private:
    enum State : int { WAITING, CLAIMED, DONE };
    struct Slot {
        std::atomic<int> state{WAITING};
        Result result;
    };

    void work(const std::stop_token& stop);
    // Decodes source `index` into its slot, which the caller claimed.
    void decode(std::size_t index);

    std::vector<std::span<const std::uint8_t>> _sources;
    std::unique_ptr<Slot[]> _slots;
    std::shared_ptr<Gate> _gate;
    std::jthread _thread;
};
