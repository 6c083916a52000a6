#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace qdr {

/// A first-in-first-out queue shared by two threads: `add` appends, `pop` waits for a value, `tryPop`
/// answers at once (nullopt when empty). Values move through whole; nothing is copied.
template <class T> class AssetMessageQueue {
public:
    void add(T value) {
        {
            std::lock_guard lock(_mutex);
            _items.push_back(std::move(value));
        }
        _ready.notify_one();
    }

    T pop() {
        std::unique_lock lock(_mutex);
        _ready.wait(lock, [this] { return !_items.empty(); });
        T value = std::move(_items.front());
        _items.pop_front();
        return value;
    }

    std::optional<T> tryPop() {
        std::lock_guard lock(_mutex);
        if (_items.empty()) {
            return std::nullopt;
        }
        std::optional<T> value(std::move(_items.front()));
        _items.pop_front();
        return value;
    }

    // Takes everything queued (the caller drops it on its own thread).
    std::deque<T> drain() {
        std::lock_guard lock(_mutex);
        return std::exchange(_items, {});
    }

private:
    std::mutex _mutex;
    std::condition_variable _ready;
    std::deque<T> _items;
};

} // namespace qdr
