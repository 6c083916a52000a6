#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "engine/text/QdrTextFormat.h"

#include <optional>
#include <string>

class QdrClass;

/// A markup rule: the text between two occurrences of `marker` takes `format`.
class QdrTextFormatMarkerPair : public QdrRefCounted {
public:
    QdrTextFormatMarkerPair() = default;
    void construct(qdr::Ref<QdrTextFormat> format_, std::optional<std::string> marker_) {
        format = std::move(format_);
        marker = std::move(marker_);
    }

    const QdrClass* get_qdrClass() const override;

    qdr::Ref<QdrTextFormat> format;
    // One or more characters; a rule without a marker is skipped.
    std::optional<std::string> marker;
};
