#pragma once

#include "core/Ref.h"

#include <cstddef>
#include <functional>
#include <vector>

/// Walks a member array up to the length it had when the iterator was made, skipping empty slots and
/// entries the filter rejects. The owner reference keeps the array's group alive while the walk lasts;
/// entries removed meanwhile are simply not reached.
template <class T> class QdrTypedGroupIterator {
public:
    using Filter = std::function<bool(const qdr::Ref<T>&)>;

    explicit QdrTypedGroupIterator(const std::vector<qdr::Ref<T>>* members, Filter filter = nullptr,
                                   qdr::Ref<QdrRefCounted> owner = nullptr)
        : _members(members), _filter(std::move(filter)), _owner(std::move(owner)),
          _length(members ? members->size() : 0) {}

    bool hasNext() {
        while (_cursor < limit()) {
            qdr::Ref<T> entry = (*_members)[_cursor]; // the filter may change the array
            if (entry && (!_filter || _filter(entry))) {
                return true;
            }
            ++_cursor;
        }
        return false;
    }

    // The entry at the cursor (null past the end), then one step on.
    qdr::Ref<T> next() {
        if (_cursor >= limit()) {
            return nullptr;
        }
        return (*_members)[_cursor++];
    }

private:
    std::size_t limit() const { return _members ? std::min(_length, _members->size()) : 0; }

    const std::vector<qdr::Ref<T>>* _members;
    Filter _filter;
    qdr::Ref<QdrRefCounted> _owner;
    std::size_t _length;
    std::size_t _cursor = 0;
};
