#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

/// Character formatting. Every field may be unset; only set fields apply when a format is given to a
/// text range. A value: a text field copies the formats it is given and hands out copies.
class TextFormat {
public:
    TextFormat() = default;
    explicit TextFormat(std::optional<std::string> font_, std::optional<double> size_ = std::nullopt,
                        std::optional<std::uint32_t> color_ = std::nullopt,
                        std::optional<bool> bold_ = std::nullopt, std::optional<bool> italic_ = std::nullopt,
                        std::optional<bool> underline_ = std::nullopt,
                        std::optional<std::string> url_ = std::nullopt,
                        std::optional<std::string> target_ = std::nullopt,
                        std::optional<std::string> align_ = std::nullopt)
        : font(std::move(font_)), size(size_), color(color_), bold(bold_), italic(italic_),
          underline(underline_), url(std::move(url_)), target(std::move(target_)), align(std::move(align_)) {}

    std::optional<std::string> font;
    std::optional<double> size;
    std::optional<std::uint32_t> color; // 0xRRGGBB
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<std::string> url;
    std::optional<std::string> target;
    std::optional<std::string> align; // TextFormatAlign
    std::optional<double> leftMargin;
    std::optional<double> rightMargin;
    std::optional<double> indent;
    std::optional<double> leading;
    std::optional<double> letterSpacing;
    std::optional<bool> kerning;

    // Copies the fields that are set in `o` over this format.
    void merge(const TextFormat& o);
    bool operator==(const TextFormat& o) const;
};

/// The alignment values a TextFormat's `align` takes.
struct TextFormatAlign {
    static constexpr const char* LEFT = "left";
    static constexpr const char* CENTER = "center";
    static constexpr const char* RIGHT = "right";
    static constexpr const char* JUSTIFY = "justify";
};

} // namespace platform
