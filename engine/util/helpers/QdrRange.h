#pragma once

#include "core/QdrRefCounted.h"
#include "engine/util/QdrStringUtil.h"
#include "engine/util/helpers/QdrDebugValue.h"
#include "engine/util/helpers/QdrOptional.h"

#include <string>
#include <utility>

/// A value between two ends; `active` only tells the owner whether to use it. An omitted end takes the start.
template <class T> class QdrRange : public QdrRefCounted {
public:
    using Value = QdrOptional<T>;

    QdrRange() = default;
    void construct(Value start_, Value end_ = Value()) {
        start = std::move(start_);
        end = end_ ? std::move(end_) : start;
    }

    virtual QdrRange& set(Value start_, Value end_ = Value()) {
        start = std::move(start_);
        end = end_ ? std::move(end_) : start;
        return *this;
    }
    // An absent value equals only an absent value.
    virtual bool equals(const QdrRange& range) const { return start == range.start && end == range.end; }

    virtual std::string toString() const {
        return QdrStringUtil::getDebugString({qdr::LabelValuePair::weak("start", qdrDebugValue(start)),
                                              qdr::LabelValuePair::weak("end", qdrDebugValue(end))});
    }

    Value start{};
    Value end{};
    bool active = true;
};
