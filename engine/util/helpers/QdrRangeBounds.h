#pragma once

#include "core/Ref.h"
#include "engine/util/QdrStringUtil.h"
#include "engine/util/helpers/QdrBounds.h"
#include "engine/util/helpers/QdrDebugValue.h"

#include <string>

/// A value that starts within one pair of bounds and ends within another (a particle's start and end scale).
///
/// The constructor and `set` fall back differently on purpose: built from 1, 2, 3 the end is (3, 2), while
/// `set` with 1, 2, 3 gives an end of (3, 3).
template <class T> class QdrRangeBounds : public QdrRefCounted {
public:
    using Value = QdrOptional<T>;

    QdrRangeBounds() = default;
    void construct(Value startMin, Value startMax = Value(), Value endMin = Value(), Value endMax = Value()) {
        active = true;
        start = qdr::make<QdrBounds<T>>(startMin, startMax ? startMax : startMin);
        // The end's upper value falls back to start.max whether or not endMin was given.
        end = qdr::make<QdrBounds<T>>(endMin ? endMin : startMin, endMax ? endMax : start->max);
    }

    virtual QdrRangeBounds& set(Value startMin, Value startMax = Value(), Value endMin = Value(),
                                Value endMax = Value()) {
        ensureBounds();
        start->min = startMin;
        start->max = startMax ? startMax : start->min;
        end->min = endMin ? endMin : start->min;
        if (endMax) {
            end->max = endMax;
        } else {
            end->max = endMin ? end->min : start->max;
        }
        return *this;
    }

    virtual bool equals(const QdrRangeBounds& rangeBounds) const {
        if (!start || !end || !rangeBounds.start || !rangeBounds.end) {
            return start == rangeBounds.start && end == rangeBounds.end;
        }
        return start->min == rangeBounds.start->min && start->max == rangeBounds.start->max &&
               end->min == rangeBounds.end->min && end->max == rangeBounds.end->max;
    }

    virtual std::string toString() const {
        if (!start || !end) {
            return QdrStringUtil::getDebugString({});
        }
        return QdrStringUtil::getDebugString(
            {qdr::LabelValuePair::weak("start.min", qdrDebugValue(start->min)),
             qdr::LabelValuePair::weak("start.max", qdrDebugValue(start->max)),
             qdr::LabelValuePair::weak("end.min", qdrDebugValue(end->min)),
             qdr::LabelValuePair::weak("end.max", qdrDebugValue(end->max))});
    }

    qdr::Ref<QdrBounds<T>> start;
    qdr::Ref<QdrBounds<T>> end;
    bool active = true;

private:
    // Only an object made without `construct` lacks its bounds.
    void ensureBounds() {
        if (!start) {
            start = qdr::make<QdrBounds<T>>();
        }
        if (!end) {
            end = qdr::make<QdrBounds<T>>();
        }
    }
};
