/*
 * Builds a text format from optional parts and reports its runtime class.
 */
#include "engine/text/QdrTextFormat.h"

#include "core/QdrClass.h"

void QdrTextFormat::construct(std::optional<QdrColor> textColor, std::optional<bool> bold,
                              std::optional<bool> italic, std::optional<QdrColor> borderColor_) {
    format.emplace();
    // An unset colour leaves format->color untouched, while an unset border colour below becomes
    // 0.
    if (textColor) {
        format->color = static_cast<std::uint32_t>(textColor->get_value());
    }
    format->bold = bold;
    format->italic = italic;
    borderColor = borderColor_.value_or(QdrColor(0));
}

const QdrClass* QdrTextFormat::get_qdrClass() const {
    return QdrClass::of<QdrTextFormat>();
}
