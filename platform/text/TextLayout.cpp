/*
 * Turns a run of characters, each tagged with a format index, into lines and positioned glyphs.
 * ResolvedFormat::from first settles each format's defaults and font. TextLayout::layout then
 * works in stages: measure computes every character's advance and glyph index once, a first pass
 * cuts the text into spans, and a second turns each span into a Line and its glyphs. Both passes
 * read the same advances and derive the available width by the same formula, so a change to
 * margins, indent or gutter must be made in both.
 */
#include "platform/text/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// A set, finite number, else the default: infinite or NaN sizes and spacings would reach the
// rasteriser's integer pixel arithmetic.
double finiteOr(const std::optional<double>& v, double fallback) {
    return v && std::isfinite(*v) ? *v : fallback;
}

} // namespace

// The order matters: bold and italic are settled before the font lookup, which takes them, and the
// synthetic flags come last because they compare the request with the font finally chosen.
ResolvedFormat ResolvedFormat::from(const TextFormat& f, const qdr::Ref<Font>& fallbackFont) {
    ResolvedFormat r;
    r.size = finiteOr(f.size, 12);
    // Keeps the low 24 bits, so 0xFF336699 becomes 0x336699.
    r.color = f.color.value_or(0) & 0xFFFFFFu;
    r.bold = f.bold.value_or(false);
    r.italic = f.italic.value_or(false);
    r.underline = f.underline.value_or(false);
    r.align = f.align.value_or(TextFormatAlign::LEFT);
    r.leftMargin = finiteOr(f.leftMargin, 0);
    r.rightMargin = finiteOr(f.rightMargin, 0);
    r.indent = finiteOr(f.indent, 0);
    r.leading = finiteOr(f.leading, 0);
    r.letterSpacing = finiteOr(f.letterSpacing, 0);
    r.kerning = f.kerning.value_or(true);
    if (f.font) {
        r.font = Font::find(*f.font, r.bold, r.italic);
    }
    // Covers both an unset font name and a name the lookup did not resolve.
    if (!r.font) {
        r.font = fallbackFont;
    }
    if (r.font) {
        // A bold request answered by a regular face, for instance through the fallback, leaves
        // synthBold true; a face that is bold itself leaves it false.
        r.synthBold = r.bold && !r.font->isBold();
        r.synthItalic = r.italic && !r.font->isItalic();
    }
    // A zero or negative size ends up as 0, so later code never sees a negative one.
    if (!(r.size > 0)) {
        r.size = 0;
    }
    return r;
}

namespace {

bool isBreak(char32_t c) {
    return c == U'\n' || c == U'\r';
}
bool isBlank(char32_t c) {
    return c == U' ' || c == U'\t';
}

// Both vectors are as long as the text. Line breaks and characters without a font keep advance 0
// and glyph index 0.
struct Measured {
    std::vector<double> advance; // per character, spacing and kerning with its left neighbour included
    std::vector<std::uint32_t> glyph;
};

// Every entry of fmt must be a valid index into formats; it is used here without a check.
Measured measure(const std::u32string& text, const std::vector<int>& fmt,
                 const std::vector<ResolvedFormat>& formats) {
    Measured m;
    m.advance.assign(text.size(), 0);
    m.glyph.assign(text.size(), 0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const ResolvedFormat& f = formats[static_cast<std::size_t>(fmt[i])];
        if (!f.font || isBreak(text[i])) {
            continue;
        }
        // A tab is measured as a single space; there are no tab stops.
        char32_t c = text[i] == U'\t' ? U' ' : text[i];
        GlyphMetrics g = f.font->glyph(c, f.size);
        m.glyph[i] = g.glyphIndex;
        m.advance[i] = g.advance + f.letterSpacing;
        // Only neighbours that share a format index are kerned, because glyph indices have meaning
        // only within one font.
        if (f.kerning && i > 0 && fmt[i - 1] == fmt[i]) {
            m.advance[i] += f.font->kerning(m.glyph[i - 1], g.glyphIndex, f.size);
        }
    }
    return m;
}

} // namespace

TextLayout TextLayout::layout(const std::u32string& text, const std::vector<int>& formatOfChar,
                              const std::vector<ResolvedFormat>& formats, double fieldWidth, bool wordWrap) {
    TextLayout out;
    const int n = static_cast<int>(text.size());
    // Format indices that don't match the text in length yield an empty layout instead of reading
    // out of bounds.
    if (n == 0 || formats.empty() || formatOfChar.size() != text.size()) {
        return out;
    }
    const Measured m = measure(text, formatOfChar, formats);
    // The clamp matters for the empty last line, which begins at n: it takes the last character's
    // format.
    auto fmtAt = [&](int i) -> const ResolvedFormat& {
        return formats[static_cast<std::size_t>(
            formatOfChar[static_cast<std::size_t>(std::clamp(i, 0, n - 1))])];
    };

    // Break into lines: hard breaks always, soft breaks at blanks when wrapping.
    struct Span {
        // For "ab\n" begin is 0, contentEnd 2 and end 3. At a soft break contentEnd equals end, so
        // blanks at the wrap still belong to the line.
        int begin, end, contentEnd; // contentEnd: without the line break
        bool paragraphStart, paragraphEnd;
    };
    std::vector<Span> spans;
    int i = 0;
    bool paragraphStart = true;
    while (i <= n) {
        const ResolvedFormat& pf = fmtAt(i);
        // The format of the line's first character decides its margins and indent. In a field 104
        // wide with an indent of 10 and no margins, a paragraph's first line has 104 - 4 - 10 = 90
        // and the following ones 100.
        const double avail =
            fieldWidth - 2 * GUTTER - pf.leftMargin - pf.rightMargin - (paragraphStart ? pf.indent : 0);
        int j = i;
        double w = 0;
        int lastBreak = -1; // index after the blank run where a soft break may go
        while (j < n && !isBreak(text[static_cast<std::size_t>(j)])) {
            const double a = m.advance[static_cast<std::size_t>(j)];
            const bool blank = isBlank(text[static_cast<std::size_t>(j)]);
            // A blank never causes a wrap, so blanks may hang past the edge. Requiring j > i puts
            // at least one character on each line; without it a character wider than the field
            // would stop the loop from advancing.
            if (wordWrap && !blank && w + a > avail && j > i) {
                break;
            }
            w += a;
            ++j;
            if (blank) {
                lastBreak = j;
            }
        }
        int end = j;
        bool hard = j >= n || isBreak(text[static_cast<std::size_t>(j)]);
        if (!hard) {
            // Soft break: go back to the last blank when there was one, so words stay whole.
            if (lastBreak > i) {
                // With advances of 10 and 40 available, "aa bb" overflows at index 4; lastBreak is
                // 3, so this line keeps "aa " and the next starts at the first b. A word with no
                // blank before it on the line is cut at j instead.
                end = lastBreak;
            }
            while (end < n && isBlank(text[static_cast<std::size_t>(end)])) {
                ++end;
            }
            spans.push_back({i, end, end, paragraphStart, false});
            paragraphStart = false;
            i = end;
            continue;
        }
        int next = j;
        if (j < n) {
            next = j + 1;
            // A carriage return followed by a line feed counts as one break; otherwise it would
            // produce an extra empty line.
            if (text[static_cast<std::size_t>(j)] == U'\r' && next < n &&
                text[static_cast<std::size_t>(next)] == U'\n') {
                ++next;
            }
        }
        spans.push_back({i, next, j, paragraphStart, true});
        paragraphStart = true;
        if (j >= n) {
            break;
        }
        i = next;
        if (i == n) {
            // A text ending in a line break has an empty last line.
            spans.push_back({n, n, n, true, true});
            break;
        }
    }

    double top = GUTTER;
    for (std::size_t s = 0; s < spans.size(); ++s) {
        const Span& sp = spans[s];
        Line line;
        line.begin = sp.begin;
        line.end = sp.end;
        // Metrics: the tallest format on the line; an empty line takes its neighbour's format.
        int from = sp.begin;
        // Looks at one character at least, so an empty line gets its height from its own line
        // break or, at the end of the text, from the last character.
        int to = std::max(sp.contentEnd, sp.begin + 1);
        for (int k = from; k < to; ++k) {
            const ResolvedFormat& f = fmtAt(k < n ? k : n - 1);
            if (f.font) {
                line.ascent = std::max(line.ascent, f.font->ascent(f.size));
                line.descent = std::max(line.descent, f.font->descent(f.size));
            }
            line.leading = std::max(line.leading, f.leading);
        }
        int visibleEnd = sp.contentEnd;
        // Trailing blanks are left out of the width, so centred and right-aligned lines line up by
        // their visible text.
        while (visibleEnd > sp.begin && isBlank(text[static_cast<std::size_t>(visibleEnd - 1)])) {
            --visibleEnd;
        }
        double width = 0;
        int blanks = 0;
        for (int k = sp.begin; k < visibleEnd; ++k) {
            width += m.advance[static_cast<std::size_t>(k)];
            blanks += isBlank(text[static_cast<std::size_t>(k)]) ? 1 : 0;
        }
        line.width = width;
        const ResolvedFormat& pf = fmtAt(sp.begin);
        const double left = GUTTER + pf.leftMargin + (sp.paragraphStart ? pf.indent : 0);
        const double avail =
            fieldWidth - 2 * GUTTER - pf.leftMargin - pf.rightMargin - (sp.paragraphStart ? pf.indent : 0);
        double extraPerBlank = 0;
        line.x = left;
        // With left 2, 200 available and a width of 50, a centred line starts at 2 + 75 = 77 and a
        // right-aligned one at 152.
        if (pf.align == TextFormatAlign::CENTER) {
            line.x = left + (avail - width) / 2;
        } else if (pf.align == TextFormatAlign::RIGHT) {
            line.x = left + avail - width;
        } else if (pf.align == TextFormatAlign::JUSTIFY && !sp.paragraphEnd && blanks > 0 && avail > width) {
            // With 200 available, a width of 170 and 3 blanks, each blank grows by 10. The last
            // line of a paragraph is not stretched and stays at the left.
            extraPerBlank = (avail - width) / blanks;
        }
        line.top = top;
        const double baseline = top + line.ascent;
        double pen = line.x;
        for (int k = sp.begin; k < sp.contentEnd; ++k) {
            const auto idx = static_cast<std::size_t>(k);
            // Blanks and characters with glyph index 0 add no glyph, yet the pen below still moves
            // by their advance.
            if (k < visibleEnd && !isBlank(text[idx]) && m.glyph[idx] != 0) {
                Glyph g;
                g.glyphIndex = m.glyph[idx];
                g.x = pen;
                g.baseline = baseline;
                g.charIndex = k;
                g.format = formatOfChar[idx];
                out._glyphs.push_back(g);
            }
            pen += m.advance[idx];
            if (isBlank(text[idx]) && k < visibleEnd) {
                pen += extraPerBlank;
            }
        }
        // Takes the unstretched width, so justification does not widen the reported text; the
        // gutter is not included either.
        out._textWidth = std::max(out._textWidth, width + pf.leftMargin + pf.rightMargin +
                                                      (sp.paragraphStart ? pf.indent : 0));
        // Leading goes between lines only, so the last line adds none to the text height.
        top += line.ascent + line.descent + (s + 1 < spans.size() ? line.leading : 0);
        out._lines.push_back(line);
    }
    out._textHeight = top - GUTTER;
    return out;
}

} // namespace platform
