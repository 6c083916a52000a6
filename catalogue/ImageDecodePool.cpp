#include "catalogue/ImageDecodePool.h"

#include "platform/display/ImageCodec.h"
#include "platform/system/ThreadPriority.h"

#include <algorithm>
#include <new>
#include <numeric>
#include <system_error>
#include <utility>

ImageDecodePool::ImageDecodePool(std::vector<std::span<const std::uint8_t>> sources, unsigned threads,
                                 bool hugePages)
    : _sources(std::move(sources)), _slots(std::make_unique<Slot[]>(_sources.size())),
      _order(_sources.size()), _hugePages(hugePages) {
    std::iota(_order.begin(), _order.end(), std::size_t{0});
    std::stable_sort(_order.begin(), _order.end(), [this](std::size_t a, std::size_t b) {
        return _sources[a].size() > _sources[b].size();
    });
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
    // The owner's thread comes first: at start-up it opens the window meanwhile.
    platform::ThreadPriority::lowerCurrent();
    while (!stop.stop_requested()) {
        const std::size_t n = _next.fetch_add(1, std::memory_order_relaxed);
        if (n >= _order.size()) {
            return;
        }
        const std::size_t index = _order[n];
        Slot& slot = _slots[index];
        try {
            {
                const platform::ImageCodec::HugePages huge(_hugePages);
                slot.result.bitmap = platform::BitmapData::fromBytes(_sources[index], &slot.result.error);
            }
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
        slot.done.store(true, std::memory_order_release);
        slot.done.notify_all();
    }
}

ImageDecodePool::Result ImageDecodePool::take(std::size_t index) {
    if (index >= _sources.size()) {
        return {};
    }
    Slot& slot = _slots[index];
    slot.done.wait(false, std::memory_order_acquire);
    return std::exchange(slot.result, Result{});
}
