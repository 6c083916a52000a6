#include "catalogue/ImageDecodePool.h"

#include "platform/system/ThreadPriority.h"

#include <algorithm>
#include <new>
#include <system_error>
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
    return _opened.wait(lock, stop, [this] { return _open; });
}

ImageDecodePool::ImageDecodePool(std::vector<std::span<const std::uint8_t>> sources, unsigned threads,
                                 std::shared_ptr<Gate> gate)
    : _sources(std::move(sources)), _slots(std::make_unique<Slot[]>(_sources.size())),
      _gate(std::move(gate)) {
    if (threads == 0) {
        const unsigned cores = std::thread::hardware_concurrency();
        threads = std::clamp(cores > 1 ? cores - 1 : 1u, 1u, kMaxThreads);
    }
    _threads = static_cast<unsigned>(std::min<std::size_t>(threads, _sources.size()));
    if (_threads > 0) {
        _first = std::jthread([this](const std::stop_token& stop) { lead(stop); });
    }
}

ImageDecodePool::~ImageDecodePool() {
    if (_first.joinable()) {
        _first.request_stop();
        _first.join(); // it stops and joins the others before the slots go
    }
}

void ImageDecodePool::lead(const std::stop_token& stop) {
    // Lowered before it starts the others, which inherit the priority.
    platform::ThreadPriority::lowerCurrent();
    std::vector<std::jthread> others;
    others.reserve(_threads - 1);
    for (unsigned i = 1; i < _threads && !stop.stop_requested(); ++i) {
        try {
            others.emplace_back([this](const std::stop_token& own) { work(own); });
        } catch (const std::system_error&) {
            break; // fewer threads: the queue is shared, so the work still gets done
        }
    }
    work(stop);
    // Leaving asks the others to stop and joins them: each ends after the picture in hand, and when this
    // thread found the queue empty there is nothing left for them to take anyway.
}

void ImageDecodePool::work(const std::stop_token& stop) {
    // The owner's thread comes first: at start-up it opens the window and draws meanwhile.
    platform::ThreadPriority::lowerCurrent();
    if (_gate && !_gate->wait(stop)) {
        return;
    }
    while (!stop.stop_requested()) {
        const std::size_t index = _next.fetch_add(1, std::memory_order_relaxed);
        if (index >= _sources.size()) {
            return;
        }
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
        while (state != DONE) {
            slot.state.wait(state, std::memory_order_acquire);
            state = slot.state.load(std::memory_order_acquire);
        }
    }
    return std::exchange(slot.result, Result{});
}
