#include "catalogue/ImageDecodePool.h"

#include "platform/display/ImageCodec.h"
#include "platform/system/ThreadPriority.h"

#include <algorithm>
#include <new>
#include <numeric>
#include <system_error>
#include <utility>

ImageDecodePool::ImageDecodePool(std::vector<std::span<const std::uint8_t>> sources, unsigned threads)
    : ImageDecodePool(std::move(sources), {}, {}, threads, false) {}

ImageDecodePool::ImageDecodePool(std::vector<std::span<const std::uint8_t>> sources,
                                 std::vector<platform::TexturePixels::Storage> storage, unsigned threads)
    : ImageDecodePool(std::move(sources), std::move(storage), {}, threads, false) {}

ImageDecodePool::ImageDecodePool(std::vector<std::span<const std::uint8_t>> sources,
                                 std::vector<std::size_t> storageWords, unsigned threads, bool hugePages)
    : ImageDecodePool(std::move(sources), {}, std::move(storageWords), threads, hugePages) {}

ImageDecodePool::ImageDecodePool(std::vector<std::span<const std::uint8_t>> sources,
                                 std::vector<platform::TexturePixels::Storage> storage,
                                 std::vector<std::size_t> storageWords, unsigned threads, bool hugePages)
    : _sources(std::move(sources)), _storage(std::move(storage)), _storageWords(std::move(storageWords)),
      _slots(std::make_unique<Slot[]>(_sources.size())), _order(_sources.size()), _hugePages(hugePages) {
    if (_storage.size() < _storageWords.size()) {
        _storage.resize(_storageWords.size());
    }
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
    // In source order, so the storages lie end to end as the owner uploads them; their first touch (a
    // fault a page, or a huge page cleared) is this thread's, not the owner's.
    for (std::size_t i = 0; i < _storageWords.size() && !stop.stop_requested(); ++i) {
        _storage[i] = platform::TexturePixels::storageFor(_storageWords[i], _hugePages);
    }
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
        platform::TexturePixels::Storage storage;
        if (index < _storage.size()) {
            storage = std::move(_storage[index]);
        }
        try {
            {
                // The decode's scratch goes there first, then the copy: one set of fresh pages for both.
                const platform::ImageCodec::ScratchLoan loan(
                    std::as_writable_bytes(std::span(storage.words.get(), storage.size)), _hugePages);
                slot.result.bitmap = platform::BitmapData::fromBytes(_sources[index], &slot.result.error);
            }
            if (slot.result.bitmap) {
                try {
                    slot.result.texture =
                        platform::TexturePixels::of(*slot.result.bitmap, std::move(storage));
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
