#pragma once

#include "core/Ref.h"
#include "platform/core/DecodeError.h"
#include "platform/display/BitmapData.h"
#include "platform/render/TexturePixels.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <thread>
#include <vector>

// Decodes encoded pictures on a small pool of threads while the owner goes on (at start-up the window and
// its GL context open meanwhile), and makes each picture's texture pixels there too, so the owner's upload
// is a copy into GL alone. The pool's threads run at the lowest priority (platform::ThreadPriority), so
// they take what time the owner's thread leaves. The owner takes each result back on its own thread by
// index, in any order, once. A bitmap is made on a pool thread and handed over whole with its texture pixels:
// nothing there touches either after its slot is marked done, and a failure comes back as the decoder's error
// (or the exception it threw) for the owner to report, so trace hooks stay on the owner's thread.
class ImageDecodePool {
public:
    struct Result {
        Ref<platform::BitmapData> bitmap;
        // For `bitmap` as decoded; empty without one.
        platform::TexturePixels texture;
        std::optional<platform::DecodeError> error;
        std::exception_ptr exception;
    };

    // The sources' bytes must outlive the pool. Larger sources start first, so the last one to finish is a
    // small one; `threads` 0 picks one per core but one, at most kMaxThreads. With `hugePages` the decodes'
    // large buffers ask for huge pages (platform::ImageCodec::HugePages).
    explicit ImageDecodePool(std::vector<std::span<const std::uint8_t>> sources, unsigned threads = 0,
                             bool hugePages = false);
    // Untaken work is skipped; a decode in progress finishes first.
    ~ImageDecodePool();
    ImageDecodePool(const ImageDecodePool&) = delete;
    ImageDecodePool& operator=(const ImageDecodePool&) = delete;

    static constexpr unsigned kMaxThreads = 6;

    std::size_t size() const { return _sources.size(); }
    // The threads asked for (fewer run when the system refuses some; the first one does all the work then).
    std::size_t threadCount() const { return _threads; }
    // Waits until source `index` is decoded and moves its result out (a second take gives an empty one).
    Result take(std::size_t index);

private:
    struct Slot {
        std::atomic<bool> done{false};
        Result result;
    };

    void work(const std::stop_token& stop);
    // The first thread's: it starts the others (so the owner's thread does not wait on their creation),
    // decodes beside them and, once the work is out, waits for them.
    void lead(const std::stop_token& stop);

    std::vector<std::span<const std::uint8_t>> _sources;
    std::unique_ptr<Slot[]> _slots;
    // Source indices in the order the threads pick them.
    std::vector<std::size_t> _order;
    std::atomic<std::size_t> _next{0};
    unsigned _threads = 0;
    bool _hugePages = false;
    std::jthread _first;
};
