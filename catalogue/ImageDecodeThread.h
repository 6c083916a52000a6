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
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

namespace qdr {

/// Decodes encoded pictures ahead on one thread of its own while the owner goes on (at start-up the splash's
/// frames draw meanwhile), and makes each picture's texture pixels there too, so the owner's upload is a copy
/// into GL alone. One thread, in the order given: more decoding beside the frames slowed them (the figures
/// are in docs/PERFORMANCE.md).
/// The owner takes each result back on its own thread by index, in any order, once. The owner never waits
/// for the thread, which the scheduler may starve on a busy core: a take of a picture the thread has not
/// finished decodes it on the taker's thread (the thread's copy, if it ends, is thrown away), and dropping
/// the decoder abandons a decode in progress instead of joining it; the thread ends on its own after it,
/// holding what it uses. A bitmap is made on one thread and handed over whole with its texture pixels, and a
/// failure comes back as the decoder's error (or the exception it threw) for the owner to report, so trace
/// hooks stay on the owner's thread.
class ImageDecodeThread {
public:
    /// What one decode gave: the picture with its texture pixels, or why there is none.
    struct Result {
        Ref<platform::BitmapData> bitmap;
        // For `bitmap` as decoded; empty without one.
        platform::TexturePixels texture;
        std::optional<platform::DecodeError> error;
        std::exception_ptr exception;
        // Decoded by the take, on the taker's thread.
        bool decodedHere = false;
    };

    /// Holds the thread before its first decode until it is opened (the game holds it until its first frame
    /// is drawn, tests for longer); the owner's takes do not wait for it.
    class Gate {
    public:
        void open();
        // Until the gate is open or `stop` is asked for; true when open.
        bool wait(const std::stop_token& stop);

    private:
        std::mutex _mutex;
        std::condition_variable _opened;
        bool _open = false;
    };

    /// How the thread starts: the gate it waits at, what keeps its sources alive and the test hooks.
    struct Options {
        std::shared_ptr<Gate> gate = nullptr;
        // Kept until the thread ends, for sources whose bytes are not the program's own (embedded ones
        // live as long as the process).
        std::shared_ptr<const void> sourceOwner = nullptr;
        // Runs on the thread once it has claimed source `index`, before decoding it (tests hold it there).
        std::function<void(std::size_t index)> beforeDecode = nullptr;
    };

    // The sources' bytes must live until the thread ends: the program's embedded resources, or bytes that
    // `options.sourceOwner` keeps.
    explicit ImageDecodeThread(std::vector<std::span<const std::uint8_t>> sources);
    ImageDecodeThread(std::vector<std::span<const std::uint8_t>> sources, Options options);
    // Returns at once: untaken work is skipped, a decode in progress is abandoned to the thread; what the
    // owner held goes here.
    ~ImageDecodeThread();
    ImageDecodeThread(const ImageDecodeThread&) = delete;
    ImageDecodeThread& operator=(const ImageDecodeThread&) = delete;

    std::size_t size() const;
    // Where source `index` stands, the one record of it. The thread moves it from Waiting to Claimed (it
    // decodes it) to Ready (its result waits); the owner alone moves it on, on its own thread: Held (its
    // result kept here for the owner, by `hold`), Uploaded (its texture pixels handed on to an upload, by
    // `markUploaded`), Taken (its result moved out, by `take`). Each step is taken once, in that order, and
    // a step of the owner's from Waiting or Claimed decodes the source on the owner's thread first.
    enum class Status : int { Waiting, Claimed, Ready, Held, Uploaded, Taken };
    Status status(std::size_t index) const;
    // Whether source `index` is decoded by the thread, so that a take of it returns at once.
    bool ready(std::size_t index) const;
    // Source `index`'s result, kept here for the owner from now on (empty once taken): the thread's when it
    // has finished it, otherwise decoded here. `index` is below size().
    Result& hold(std::size_t index);
    // Source `index`'s texture pixels went to an upload (held first when it was not).
    void markUploaded(std::size_t index);
    // Source `index`'s result, moved out (a second take gives an empty one): the one held, else the
    // thread's when it has finished it, otherwise decoded here.
    Result take(std::size_t index);

private:
    struct Shared;

    std::shared_ptr<Shared> _shared;
};

} // namespace qdr
