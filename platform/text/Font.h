#pragma once

#include "platform/core/QdrClass.h"
#include "platform/core/QdrRefCounted.h"

#include <optional>
#include <string>

namespace platform {

enum class FontStyle { REGULAR, BOLD, ITALIC, BOLD_ITALIC };
enum class FontType { DEVICE, EMBEDDED, EMBEDDED_CFF };

// A font known to the text engine by name. This is the part the asset layer needs (a font object with its
// name, style and type); reading the font file and registering it with the text engine belong to the text
// fields.
class Font : public QdrRefCounted {
public:
    // A font called `name`; nothing is read.
    void construct(std::string name = "", std::optional<FontStyle> style = std::nullopt,
                   std::optional<FontType> type = std::nullopt);

    static const QdrClass& qdrClass();
    const QdrClass* get_qdrClass() const override { return &qdrClass(); }

    const std::string& get_fontName() const { return _fontName; }
    void set_fontName(std::string name) { _fontName = std::move(name); }
    FontStyle get_fontStyle() const { return _fontStyle; }
    void set_fontStyle(FontStyle style) { _fontStyle = style; }
    FontType get_fontType() const { return _fontType; }
    void set_fontType(FontType type) { _fontType = type; }

private:
    std::string _fontName;
    FontStyle _fontStyle = FontStyle::REGULAR;
    FontType _fontType = FontType::DEVICE;
};

} // namespace platform
