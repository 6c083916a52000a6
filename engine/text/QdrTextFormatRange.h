#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "engine/text/QdrTextFormat.h"
#include "engine/util/helpers/QdrRange.h"

#include <cstdint>

/// A format over the characters [start, end) of a text sprite; an end of -1 runs to the end of the text.
class QdrTextFormatRange : public QdrRefCounted {
public:
    QdrTextFormatRange() = default;
    void construct(qdr::Ref<QdrTextFormat> format_, std::int32_t start, std::int32_t end) {
        range = qdr::make<QdrRange<std::int32_t>>(start, end);
        format = std::move(format_);
    }

    std::int32_t get_start() const { return range->start.value_or(-1); }
    std::int32_t get_end() const { return range->end.value_or(-1); }

    qdr::Ref<QdrRange<std::int32_t>> range;
    qdr::Ref<QdrTextFormat> format;
};
