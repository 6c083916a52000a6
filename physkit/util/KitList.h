#pragma once

#include "core/Ref.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace physkit {

/// A membership list owned by a kit object (a body's shapes, a space's bodies). `add` and `remove` go
/// through the owner's hooks, which do the real move (a body added to a space's list joins that space) and
/// finish with `insert` / `erase`. Walk it by index: hooks may change it.
template <class T> class KitList {
public:
    using Hook = std::function<void(const qdr::Ref<T>&)>;

    KitList() = default;
    KitList(Hook onAdd, Hook onRemove) : _onAdd(std::move(onAdd)), _onRemove(std::move(onRemove)) {}
    KitList(const KitList&) = delete;
    KitList& operator=(const KitList&) = delete;

    // Adds an item not yet listed; null and repeats are ignored.
    void add(const qdr::Ref<T>& item) {
        if (!item || has(item.get())) {
            return;
        }
        if (_onAdd) {
            _onAdd(item);
        } else {
            insert(item);
        }
    }
    // False when the item was not listed.
    bool remove(const qdr::Ref<T>& item) {
        if (!item || !has(item.get())) {
            return false;
        }
        if (_onRemove) {
            _onRemove(item);
        } else {
            erase(item.get());
        }
        return true;
    }
    // Removes every item, last first, through the hooks.
    void clear() {
        while (!_items.empty()) {
            qdr::Ref<T> last = _items.back();
            remove(last);
        }
    }

    bool has(const T* item) const {
        for (const qdr::Ref<T>& i : _items) {
            if (i.get() == item) {
                return true;
            }
        }
        return false;
    }
    bool has(const qdr::Ref<T>& item) const { return has(item.get()); }
    std::int32_t get_length() const noexcept { return static_cast<std::int32_t>(_items.size()); }
    bool empty() const noexcept { return _items.empty(); }
    const qdr::Ref<T>& at(std::int32_t index) const { return _items.at(static_cast<std::size_t>(index)); }
    auto begin() const noexcept { return _items.begin(); }
    auto end() const noexcept { return _items.end(); }

    // The owner's own bookkeeping, without hooks.
    void insert(const qdr::Ref<T>& item) {
        if (item && !has(item.get())) {
            _items.push_back(item);
        }
    }
    void erase(const T* item) {
        for (std::size_t i = 0; i < _items.size(); ++i) {
            if (_items[i].get() == item) {
                _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }
    // Hands the items over and leaves the list empty, without hooks.
    std::vector<qdr::Ref<T>> takeAll() { return std::exchange(_items, {}); }

private:
    std::vector<qdr::Ref<T>> _items;
    Hook _onAdd;
    Hook _onRemove;
};

} // namespace physkit
