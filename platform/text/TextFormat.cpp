/*
 * Overlays one partly filled text format on another and compares two, field by field, with an
 * unset optional meaning "not specified".
 */
#include "platform/text/TextFormat.h"

namespace platform {

namespace {

template <class T> void over(std::optional<T>& dst, const std::optional<T>& src) {
    if (src) {
        dst = src;
    }
}

} // namespace

// Fields unset in `o` keep their value, so a merge can't clear one: size 12 merged with only a
// colour stays 12.
void TextFormat::merge(const TextFormat& o) {
    over(font, o.font);
    over(size, o.size);
    over(color, o.color);
    over(bold, o.bold);
    over(italic, o.italic);
    over(underline, o.underline);
    over(url, o.url);
    over(target, o.target);
    over(align, o.align);
    over(leftMargin, o.leftMargin);
    over(rightMargin, o.rightMargin);
    over(indent, o.indent);
    over(leading, o.leading);
    over(letterSpacing, o.letterSpacing);
    over(kerning, o.kerning);
}

// Unset equals only unset, not a set 0 or false; relayout shares one resolved format between
// characters equal here.
bool TextFormat::operator==(const TextFormat& o) const {
    return font == o.font && size == o.size && color == o.color && bold == o.bold && italic == o.italic &&
           underline == o.underline && url == o.url && target == o.target && align == o.align &&
           leftMargin == o.leftMargin && rightMargin == o.rightMargin && indent == o.indent &&
           leading == o.leading && letterSpacing == o.letterSpacing && kerning == o.kerning;
}

} // namespace platform
