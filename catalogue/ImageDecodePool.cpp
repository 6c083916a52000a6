/*
 * Each source has a slot that goes from WAITING to CLAIMED to DONE. Whoever wins the
 * compare-exchange out of WAITING, the pool's thread or the owner in take(), decodes that source,
 * so none is decoded twice. Storing DONE with release order publishes the result to the acquire
 * loads in ready() and take().
 */
#include "catalogue/ImageDecodePool.h"

#include "platform/system/ThreadPriority.h"

#include <new>
#include <utility>

void ImageDecodePool::Gate::open() {
    {
        const std::lock_guard lock(_mutex);
        _open = true;
    }
    _opened.notify_all();
}

bool ImageDecodePool::Gate::wait(const std::stop_token& stop) {
    std::unique_lock lock(_mutex);
    // Gives the predicate's value, so a gate already open yields true even after a stop request.
    return _opened.wait(lock, stop, [this] { return _open; });
}

ImageDecodePool::ImageDecodePool(std::vector<std::span<const std::uint8_t>> sources,
                                 std::shared_ptr<Gate> gate)
    : _sources(std::move(sources)), _slots(std::make_unique<Slot[]>(_sources.size())),
      _gate(std::move(gate)) {
    // Without sources no thread starts, hence the joinable() test in the destructor.
    if (!_sources.empty()) {
        _thread = std::jthread([this](const std::stop_token& stop) { work(stop); });
    }
}

ImageDecodePool::~ImageDecodePool() {
    if (_thread.joinable()) {
        _thread.request_stop();
        _thread.join(); // before the slots go
    }
}

void ImageDecodePool::work(const std::stop_token& stop) {
    // The owner's threads come first: at start-up they draw the splash meanwhile.
    platform::ThreadPriority::lowerCurrent();
    if (_gate && !_gate->wait(stop)) {
        return;
    }
    for (std::size_t index = 0; index < _sources.size() && !stop.stop_requested(); ++index) {
        int waiting = WAITING;
        // The owner may have claimed it for a take.
        if (_slots[index].state.compare_exchange_strong(waiting, CLAIMED, std::memory_order_acquire)) {
            decode(index);
        }
    }
}

void ImageDecodePool::decode(std::size_t index) {
    Slot& slot = _slots[index];
    try {
        slot.result.bitmap = platform::BitmapData::fromBytes(_sources[index], &slot.result.error);
        if (slot.result.bitmap) {
            try {
                slot.result.texture = platform::TexturePixels::of(*slot.result.bitmap);
            } catch (const std::bad_alloc&) {
                // The upload makes them itself then.
            }
        }
    } catch (...) {
        // Kept in the slot: escaping the pool's thread would end the program, and DONE would never
        // be set for a waiting take().
        slot.result.exception = std::current_exception();
    }
    slot.state.store(DONE, std::memory_order_release);
    slot.state.notify_all();
}

bool ImageDecodePool::ready(std::size_t index) const {
    return index < _sources.size() && _slots[index].state.load(std::memory_order_acquire) == DONE;
}

ImageDecodePool::Result ImageDecodePool::take(std::size_t index) {
    if (index >= _sources.size()) {
        return {};
    }
    Slot& slot = _slots[index];
    int state = WAITING;
    if (slot.state.compare_exchange_strong(state, CLAIMED, std::memory_order_acquire)) {
        decode(index);
    } else {
        // The failed exchange left the slot's current value in `state`: DONE skips the loop,
        // CLAIMED sleeps until decode() notifies.
        while (state != DONE) {
            slot.state.wait(state, std::memory_order_acquire);
            state = slot.state.load(std::memory_order_acquire);
        }
    }
    // The slot stays DONE with an empty result, so ready() remains true after a take.
    return std::exchange(slot.result, Result{});
}
