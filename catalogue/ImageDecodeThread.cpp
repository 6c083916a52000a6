#include "catalogue/ImageDecodeThread.h"

#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace {

// A slot goes WAITING -> CLAIMED (the thread decodes it) -> READY (its result waits in the slot), or to
// HELD from any of the first three by the owner, which alone reads a READY slot's result; from HELD on the
// slot is the owner's alone (see Status).
enum State : int { WAITING, CLAIMED, READY, HELD, UPLOADED, TAKEN };
static_assert(static_cast<int>(qdr::ImageDecodeThread::Status::Taken) == TAKEN);

} // namespace

struct qdr::ImageDecodeThread::Shared {
    struct Slot {
        std::atomic<int> state{WAITING};
        // The thread's, until READY.
        Result result;
        // The owner's, from HELD on: the thread never touches it.
        Result held;
    };

    Shared(std::vector<std::span<const std::uint8_t>> s, Options o)
        : sources(std::move(s)), slots(std::make_unique<Slot[]>(sources.size())), options(std::move(o)) {}

    Result decode(std::size_t index) const {
        Result result;
        try {
            result.bitmap = platform::BitmapData::fromBytes(sources[index], &result.error);
            if (result.bitmap) {
                try {
                    result.texture = platform::TexturePixels::of(*result.bitmap);
                } catch (const std::bad_alloc&) {
                    // The upload makes them itself then.
                }
            }
        } catch (...) {
            result.exception = std::current_exception();
        }
        return result;
    }

    void work(const std::stop_token& token) {
        if (options.gate && !options.gate->wait(token)) {
            return;
        }
        for (std::size_t index = 0; index < sources.size() && !token.stop_requested(); ++index) {
            Slot& slot = slots[index];
            int waiting = WAITING;
            // The owner may have taken it already.
            if (!slot.state.compare_exchange_strong(waiting, CLAIMED, std::memory_order_acq_rel)) {
                continue;
            }
            if (options.beforeDecode) {
                options.beforeDecode(index);
            }
            slot.result = decode(index);
            int claimed = CLAIMED;
            if (!slot.state.compare_exchange_strong(claimed, READY, std::memory_order_acq_rel)) {
                // Taken meanwhile, decoded by the taker: this copy goes, here where it was made.
                slot.result = {};
            }
        }
    }

    const std::vector<std::span<const std::uint8_t>> sources;
    const std::unique_ptr<Slot[]> slots;
    const Options options;
    std::stop_source stop;
};

namespace qdr {

void ImageDecodeThread::Gate::open() {
    {
        const std::lock_guard lock(_mutex);
        _open = true;
    }
    _opened.notify_all();
}

bool ImageDecodeThread::Gate::wait(const std::stop_token& stop) {
    // A stop wakes the wait as an opening does (the web's C++ library has no waits on a stop token).
    const std::stop_callback wake(stop, [this] {
        const std::lock_guard lock(_mutex);
        _opened.notify_all();
    });
    std::unique_lock lock(_mutex);
    _opened.wait(lock, [this, &stop] { return _open || stop.stop_requested(); });
    return _open;
}

ImageDecodeThread::ImageDecodeThread(std::vector<std::span<const std::uint8_t>> sources)
    : ImageDecodeThread(std::move(sources), Options{}) {}

ImageDecodeThread::ImageDecodeThread(std::vector<std::span<const std::uint8_t>> sources, Options options)
    : _shared(std::make_shared<Shared>(std::move(sources), std::move(options))) {
    if (!_shared->sources.empty()) {
        // The thread holds the shared state, so it may outlive this object.
        std::thread([shared = _shared, token = _shared->stop.get_token()] { shared->work(token); }).detach();
    }
}

ImageDecodeThread::~ImageDecodeThread() {
    _shared->stop.request_stop();
    // What the owner held goes on the owner's thread: its bitmaps may have textures by now.
    for (std::size_t index = 0; index < size(); ++index) {
        _shared->slots[index].held = {};
    }
}

std::size_t ImageDecodeThread::size() const {
    return _shared->sources.size();
}

ImageDecodeThread::Status ImageDecodeThread::status(std::size_t index) const {
    return static_cast<Status>(_shared->slots[index].state.load(std::memory_order_acquire));
}

bool ImageDecodeThread::ready(std::size_t index) const {
    return index < size() && status(index) == Status::Ready;
}

ImageDecodeThread::Result& ImageDecodeThread::hold(std::size_t index) {
    Shared::Slot& slot = _shared->slots[index];
    int state = slot.state.load(std::memory_order_acquire);
    while (state < HELD) {
        if (slot.state.compare_exchange_weak(state, HELD, std::memory_order_acq_rel)) {
            if (state == READY) {
                slot.held = std::exchange(slot.result, Result{});
            } else {
                // Not started, or under way on a thread that may not run for a while.
                slot.held = _shared->decode(index);
                slot.held.decodedHere = true;
            }
            break;
        }
    }
    return slot.held;
}

void ImageDecodeThread::markUploaded(std::size_t index) {
    hold(index);
    Shared::Slot& slot = _shared->slots[index];
    if (slot.state.load(std::memory_order_relaxed) == HELD) {
        slot.state.store(UPLOADED, std::memory_order_relaxed);
    }
}

ImageDecodeThread::Result ImageDecodeThread::take(std::size_t index) {
    if (index >= size()) {
        return {};
    }
    Result result = std::exchange(hold(index), Result{});
    _shared->slots[index].state.store(TAKEN, std::memory_order_relaxed);
    return result;
}

} // namespace qdr
