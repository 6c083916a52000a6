#pragma once

#include "core/Ref.h"
#include "platform/text/Font.h"
#include "platform/text/TextFormat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

/// A format with every field decided and its font resolved, as layout and drawing use it.
struct ResolvedFormat {
    qdr::Ref<Font> font; // null when no font could be found: the characters take no space
    double size = 12;
    std::uint32_t color = 0;
    bool bold = false;
    bool italic = false;
    bool synthBold = false;   // the font has no bold face of its own
    bool synthItalic = false; // ... no italic face
    bool underline = false;
    std::string align = TextFormatAlign::LEFT;
    double leftMargin = 0;
    double rightMargin = 0;
    double indent = 0;
    double leading = 0;
    double letterSpacing = 0;
    bool kerning = true;

    // Decides every unset field of `f` with the text field defaults; the font name resolves through the
    // font registry, falling back to `fallbackFont` when it names no registered font.
    static ResolvedFormat from(const TextFormat& f, const qdr::Ref<Font>& fallbackFont);
};

/// Lines and positioned glyphs of a text in a field of a given width. Coordinates are field pixels with
/// the origin at the field's top-left corner; the field's gutter (2 px) is included.
class TextLayout {
public:
    static constexpr double GUTTER = 2;

    /// One glyph of the laid-out text, where it is drawn.
    struct Glyph {
        std::uint32_t glyphIndex = 0;
        double x = 0;        // pen position
        double baseline = 0; // y of the baseline
        int charIndex = 0;
        int format = 0; // index into the formats given to layout
    };
    /// One line: the characters it holds, where it lies and its metrics.
    struct Line {
        int begin = 0; // first character
        int end = 0;   // one past the last character, line break included
        double x = 0;  // left edge of the first glyph
        double top = 0;
        double width = 0; // without trailing blanks
        double ascent = 0;
        double descent = 0;
        double leading = 0;
    };

    // `formatOfChar[i]` indexes `formats` for character i of `text` (both the same length).
    static TextLayout layout(const std::u32string& text, const std::vector<int>& formatOfChar,
                             const std::vector<ResolvedFormat>& formats, double fieldWidth, bool wordWrap);

    const std::vector<Line>& lines() const { return _lines; }
    const std::vector<Glyph>& glyphs() const { return _glyphs; }
    // Widest line and the height of all lines; both 0 for an empty text.
    double textWidth() const { return _textWidth; }
    double textHeight() const { return _textHeight; }

private:
    std::vector<Line> _lines;
    std::vector<Glyph> _glyphs;
    double _textWidth = 0;
    double _textHeight = 0;
};

} // namespace platform
