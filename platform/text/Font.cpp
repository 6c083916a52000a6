#include "platform/text/Font.h"

namespace platform {

void Font::construct(std::string name, std::optional<FontStyle> style, std::optional<FontType> type) {
    _fontName = std::move(name);
    _fontStyle = style.value_or(FontStyle::REGULAR);
    _fontType = type.value_or(FontType::DEVICE);
}

const QdrClass& Font::qdrClass() {
    static const QdrClass& c = QdrClass::define<Font>("platform.text.Font");
    return c;
}

} // namespace platform
