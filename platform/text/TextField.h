#pragma once

#include "platform/display/BitmapData.h"
#include "platform/display/BitmapDrawable.h"
#include "platform/display/DisplayObject.h"
#include "platform/text/TextFieldAutoSize.h"
#include "platform/text/TextFormat.h"
#include "platform/text/TextLayout.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

/// A box of formatted text: every character carries its own format, the box wraps, aligns and can size
/// itself to the text. Layout happens lazily, on the first measurement or draw after a change.
class TextField : public DisplayObject, public BitmapDrawable {
public:
    TextField();
    ~TextField() override;

    const std::string& get_text() const { return _textUtf8; }
    // Replaces the text; every character takes the default format.
    const std::string& set_text(const std::string& t);
    int get_length() const { return static_cast<int>(_text.size()); }

    // A copy of the format new text takes.
    TextFormat get_defaultTextFormat() const { return _defaultFormat; }
    void set_defaultTextFormat(const TextFormat& f);
    // Applies the fields set in `f` to the characters [begin, end); begin -1 means the whole text and
    // end -1 means to the end. Indices are clamped to the text; an empty range changes nothing.
    void setTextFormat(const TextFormat& f, int begin = -1, int end = -1);
    // The fields that the characters [begin, end) share (begin -1: the whole text).
    TextFormat getTextFormat(int begin = -1, int end = -1) const;

    // The colour of the default format; setting it colours the whole text.
    std::uint32_t get_textColor() const;
    std::uint32_t set_textColor(std::uint32_t rgb);

    bool get_wordWrap() const { return _wordWrap; }
    bool set_wordWrap(bool v);
    bool get_multiline() const { return _multiline; }
    bool set_multiline(bool v) { return _multiline = v; }
    bool get_selectable() const { return _selectable; }
    bool set_selectable(bool v) { return _selectable = v; }
    bool get_embedFonts() const { return _embedFonts; }
    bool set_embedFonts(bool v);
    const std::string& get_autoSize() const { return _autoSize; }
    const std::string& set_autoSize(const std::string& v);

    // The field's box (before scaling): with autoSize it follows the text.
    double get_fieldWidth() const;
    double get_fieldHeight() const;
    double set_width(double v);
    double set_height(double v);
    // Box size scaled into the parent (what `width` and `height` read on a display object).
    double get_width() const;
    double get_height() const;

    // The measured text, without the gutters; textHeight is 0 for an empty text.
    double get_textWidth() const;
    double get_textHeight() const;
    int get_numLines() const;

    bool contentBounds(Rectangle& out) const override;

    // Draws the glyphs through `matrix` (field to target pixels), clipped to the field's box and to
    // [clipX0, clipX1) x [clipY0, clipY1): `sink` receives covered spans with each glyph's colour.
    using SpanSink =
        std::function<void(int y, int x, int length, std::uint8_t coverage, std::uint32_t color)>;
    void rasterize(const Matrix& matrix, int clipX0, int clipY0, int clipX1, int clipY1,
                   const SpanSink& sink) const {
        rasterize(matrix, clipX0, clipY0, clipX1, clipY1, sink, static_cast<Coverage*>(nullptr));
    }

    // BitmapData.draw of this field: the glyphs in their colours through the draw's matrix, colour
    // transform, blend mode and clip.
    void drawToBitmap(BitmapData& target, const BitmapDrawParams& params) const override;
    // The field drawn at its own size, for the display-list renderer; redrawn only after a change.
    qdr::Ref<BitmapData> renderedBitmap() const;

    // The layout as last computed (for renderers and tests).
    const TextLayout& layout() const;
    const std::vector<ResolvedFormat>& resolvedFormats() const;

    // The font used where a format names none that is registered.
    static void setFallbackFont(const qdr::Ref<Font>& f);

private:
    void invalidate() {
        _dirty = true;
        _bitmapDirty = true;
        ++_generation;
    }
    void relayout() const;
    // The box as `matrix` lands it in target pixels, whole pixels around it; false when it lands nowhere
    // (a corner that is not a number).
    bool boxOnTarget(const Matrix& matrix, int& x0, int& y0, int& x1, int& y1) const;
    // The last draw's glyph coverage, kept for the next draw through the same matrix moved by whole pixels
    // (a text's border draws its field a few dozen times so, one pixel apart).
    struct Coverage;
    // As the public rasterize, noting in `keep` where the glyphs' points went.
    void rasterize(const Matrix& matrix, int clipX0, int clipY0, int clipX1, int clipY1, const SpanSink& sink,
                   Coverage* keep) const;
    // The coverage of a draw through `matrix` onto a w x h target, kept or made anew, and the whole pixels
    // (dx, dy) its masks move by for this draw.
    Coverage* coverageFor(const Matrix& matrix, int w, int h, int& dx, int& dy) const;

    std::u32string _text;
    std::string _textUtf8;
    std::vector<TextFormat> _charFormats; // one per character
    TextFormat _defaultFormat;
    bool _wordWrap = false;
    bool _multiline = false;
    bool _selectable = true;
    bool _embedFonts = false;
    std::string _autoSize = TextFieldAutoSize::NONE;
    double _width = 100;
    double _height = 100;

    mutable bool _dirty = true;
    mutable bool _bitmapDirty = true;
    mutable qdr::Ref<BitmapData> _rendered;
    mutable TextLayout _layout;
    mutable std::vector<ResolvedFormat> _resolved;
    mutable double _autoWidth = 0;
    mutable double _autoHeight = 0;
    mutable double _autoX = 0;     // shift of the box when it grows from the centre or the right
    std::uint64_t _generation = 1; // moves on with every change the layout or the glyphs follow
    mutable std::unique_ptr<Coverage> _coverage;
};

} // namespace platform
