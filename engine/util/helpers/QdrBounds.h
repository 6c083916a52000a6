#pragma once

#include "engine/util/helpers/QdrOptional.h"
#include "platform/core/QdrRefCounted.h"

#include <utility>

// A lower and an upper value; an omitted max takes min (a given zero does not).
template <class T> class QdrBounds : public QdrRefCounted {
public:
    using Value = QdrOptional<T>;

    QdrBounds() = default;
    void construct(Value min_, Value max_ = Value()) {
        min = std::move(min_);
        max = max_ ? std::move(max_) : min;
    }

    virtual QdrBounds& set(Value min_, Value max_ = Value()) {
        min = std::move(min_);
        max = max_ ? std::move(max_) : min;
        return *this;
    }
    virtual bool equals(const QdrBounds& bounds) const { return min == bounds.min && max == bounds.max; }

    Value min{};
    Value max{};
    bool active = true;
};
