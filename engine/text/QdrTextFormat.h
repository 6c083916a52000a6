#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "engine/util/QdrColor.h"
#include "platform/text/TextFormat.h"

#include <optional>

class QdrClass;

/// The look of a range of a text sprite's characters: colour, bold and italic (each may stay unset), and
/// the colour the range takes while the border is drawn. Ranges are told apart by identity.
class QdrTextFormat : public QdrRefCounted {
public:
    QdrTextFormat() = default;
    void construct(std::optional<QdrColor> textColor = std::nullopt, std::optional<bool> bold = std::nullopt,
                   std::optional<bool> italic = std::nullopt,
                   std::optional<QdrColor> borderColor_ = std::nullopt);

    const QdrClass* get_qdrClass() const override;

    QdrColor borderColor = 0;
    // Font, size and alignment stay unset.
    std::optional<platform::TextFormat> format;
};
