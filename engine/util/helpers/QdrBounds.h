/*
 * Keeps a min and a max that may each be absent, and fills an omitted max from min in both
 * construct and set. The two are not ordered or clamped, so min may be above max.
 */
#pragma once

#include "core/QdrRefCounted.h"
#include "engine/util/QdrStringUtil.h"
#include "engine/util/helpers/QdrDebugValue.h"
#include "engine/util/helpers/QdrOptional.h"

#include <string>
#include <utility>

/// A lower and an upper value; an omitted max takes min (a given zero does not).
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
        // Reads the min just assigned: set(5) gives 5 and 5. With a Ref both ends then share one
        // object.
        max = max_ ? std::move(max_) : min;
        return *this;
    }
    virtual bool equals(const QdrBounds& bounds) const { return min == bounds.min && max == bounds.max; }

    virtual std::string toString() const {
        return QdrStringUtil::getDebugString({qdr::LabelValuePair::weak("min", qdrDebugValue(min)),
                                              qdr::LabelValuePair::weak("max", qdrDebugValue(max))});
    }

    Value min{};
    Value max{};
    bool active = true;
};
