#include "platform/text/TextField.h"

#include "platform/display/CoverageMask.h"
#include "platform/display/PixelOps.h"
#include "platform/text/GlyphRasterizer.h"
#include "platform/text/TextFieldAutoSize.h"
#include "platform/text/Utf8.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Whether glyphs placed as `e` says land the same moved by (dx, dy) whole pixels: each point moves by whole
// pixels and rounds the same, which only a point half-way between two units may not do (rounded away from
// zero, it must keep its side of zero), and a clamped one does not move.
bool movesWhole(const GlyphRasterizer::Extent& e, int dx, int dy) {
    if (e.clamped) {
        return false;
    }
    if (!e.halves) {
        return true;
    }
    // Strictly past zero after the move: a point half a unit short of it rounds away from it.
    auto keepsSide = [](long lo, long hi, long by) {
        return (lo >= 0 && lo + by > 0) || (hi <= 0 && hi + by < 0);
    };
    // Target rows go down, the rasteriser's y up.
    return keepsSide(e.minX, e.maxX, 64L * dx) && keepsSide(e.minY, e.maxY, -64L * dy);
}

qdr::Ref<Font>& fallbackFont() {
    static qdr::Ref<Font> font;
    return font;
}

// A character range as the format calls take it: a negative begin means the whole text, an end that is
// negative or past the text means to its end.
void clampRange(int& begin, int& end, int n) {
    if (begin < 0) {
        begin = 0;
        end = n;
    }
    if (end < 0 || end > n) {
        end = n;
    }
    begin = std::min(begin, n);
}

template <class T> void keepShared(std::optional<T>& acc, const std::optional<T>& v) {
    if (acc && acc != v) {
        acc.reset();
    }
}

// One coverage mask per colour of a draw, over the box as it landed; texts have few colours.
struct ColourMask {
    std::uint32_t rgb = 0;
    CoverageMask mask;
};

} // namespace

// The glyphs' outlines move by whole pixels with such a draw, and their coverage with them.
struct TextField::Coverage {
    std::uint64_t generation = 0;
    Matrix matrix;
    // Where the masks cover in target pixels, and whether that is the whole box as it landed.
    pixels::PixelRect area;
    bool whole = true;
    GlyphRasterizer::Extent extent;
    std::vector<ColourMask> masks;
    std::vector<int> maskX;
    std::vector<int> maskY;
};

TextField::~TextField() = default;

void TextField::setFallbackFont(const qdr::Ref<Font>& f) {
    fallbackFont() = f;
}

TextField::TextField() : DisplayObject(Content::Text) {
    _defaultFormat.font = "_sans";
    _defaultFormat.size = 12;
    _defaultFormat.color = 0x000000;
    _defaultFormat.bold = false;
    _defaultFormat.italic = false;
    _defaultFormat.underline = false;
    _defaultFormat.url = "";
    _defaultFormat.target = "";
    _defaultFormat.align = TextFormatAlign::LEFT;
    _defaultFormat.leftMargin = 0;
    _defaultFormat.rightMargin = 0;
    _defaultFormat.indent = 0;
    _defaultFormat.leading = 0;
    _defaultFormat.letterSpacing = 0;
    _defaultFormat.kerning = true;
}

const std::string& TextField::set_text(const std::string& t) {
    _text = Utf8::decode(t);
    _textUtf8 = Utf8::encode(_text);
    _charFormats.assign(_text.size(), _defaultFormat);
    invalidate();
    return _textUtf8;
}

void TextField::set_defaultTextFormat(const TextFormat& f) {
    // Only the fields set in `f` change; the rest keep their defaults.
    _defaultFormat.merge(f);
}

void TextField::setTextFormat(const TextFormat& f, int begin, int end) {
    clampRange(begin, end, get_length());
    if (begin >= end) {
        return;
    }
    for (int i = begin; i < end; ++i) {
        _charFormats[static_cast<std::size_t>(i)].merge(f);
    }
    invalidate();
}

TextFormat TextField::getTextFormat(int begin, int end) const {
    clampRange(begin, end, get_length());
    if (begin >= end) {
        return _defaultFormat;
    }
    TextFormat acc = _charFormats[static_cast<std::size_t>(begin)];
    for (int i = begin + 1; i < end; ++i) {
        const TextFormat& c = _charFormats[static_cast<std::size_t>(i)];
        keepShared(acc.font, c.font);
        keepShared(acc.size, c.size);
        keepShared(acc.color, c.color);
        keepShared(acc.bold, c.bold);
        keepShared(acc.italic, c.italic);
        keepShared(acc.underline, c.underline);
        keepShared(acc.url, c.url);
        keepShared(acc.target, c.target);
        keepShared(acc.align, c.align);
        keepShared(acc.leftMargin, c.leftMargin);
        keepShared(acc.rightMargin, c.rightMargin);
        keepShared(acc.indent, c.indent);
        keepShared(acc.leading, c.leading);
        keepShared(acc.letterSpacing, c.letterSpacing);
        keepShared(acc.kerning, c.kerning);
    }
    return acc;
}

std::uint32_t TextField::get_textColor() const {
    return _defaultFormat.color.value_or(0);
}

std::uint32_t TextField::set_textColor(std::uint32_t rgb) {
    rgb &= 0xFFFFFFu;
    _defaultFormat.color = rgb;
    for (TextFormat& f : _charFormats) {
        f.color = rgb;
    }
    invalidate();
    return rgb;
}

bool TextField::set_wordWrap(bool v) {
    if (v != _wordWrap) {
        _wordWrap = v;
        invalidate();
    }
    return v;
}

bool TextField::set_embedFonts(bool v) {
    if (v != _embedFonts) {
        _embedFonts = v;
        invalidate();
    }
    return v;
}

const std::string& TextField::set_autoSize(const std::string& v) {
    const bool known =
        v == TextFieldAutoSize::LEFT || v == TextFieldAutoSize::CENTER || v == TextFieldAutoSize::RIGHT;
    _autoSize = known ? v : std::string(TextFieldAutoSize::NONE);
    invalidate();
    return _autoSize;
}

double TextField::set_width(double v) {
    _width = std::max(0.0, std::isnan(v) ? 0.0 : v);
    invalidate();
    return _width;
}

double TextField::set_height(double v) {
    _height = std::max(0.0, std::isnan(v) ? 0.0 : v);
    invalidate();
    return _height;
}

void TextField::relayout() const {
    if (!_dirty) {
        return;
    }
    _dirty = false;
    // Resolve each distinct character format once.
    _resolved.clear();
    std::vector<const TextFormat*> seen;
    std::vector<int> formatOfChar(_text.size(), 0);
    for (std::size_t i = 0; i < _text.size(); ++i) {
        const TextFormat& f = _charFormats[i];
        int idx = -1;
        for (std::size_t k = 0; k < seen.size(); ++k) {
            if (*seen[k] == f) {
                idx = static_cast<int>(k);
                break;
            }
        }
        if (idx < 0) {
            idx = static_cast<int>(seen.size());
            seen.push_back(&f);
            _resolved.push_back(ResolvedFormat::from(f, fallbackFont()));
        }
        formatOfChar[i] = idx;
    }
    const bool autoSized = _autoSize != TextFieldAutoSize::NONE;
    _layout = TextLayout::layout(_text, formatOfChar, _resolved, _width, _wordWrap);
    _autoX = 0;
    if (autoSized && !_wordWrap) {
        // The box becomes the text's width; lay out again so alignment uses the final box.
        const double w = _layout.textWidth() + 2 * TextLayout::GUTTER;
        if (_autoSize == TextFieldAutoSize::CENTER) {
            _autoX = (_width - w) / 2;
        } else if (_autoSize == TextFieldAutoSize::RIGHT) {
            _autoX = _width - w;
        }
        _autoWidth = w;
        _layout = TextLayout::layout(_text, formatOfChar, _resolved, w, false);
    } else {
        _autoWidth = _width;
    }
    _autoHeight = autoSized ? _layout.textHeight() + 2 * TextLayout::GUTTER : _height;
}

double TextField::get_fieldWidth() const {
    relayout();
    return _autoWidth;
}

double TextField::get_fieldHeight() const {
    relayout();
    return _autoHeight;
}

double TextField::get_width() const {
    return get_fieldWidth() * std::abs(get_scaleX());
}
double TextField::get_height() const {
    return get_fieldHeight() * std::abs(get_scaleY());
}

double TextField::get_textWidth() const {
    relayout();
    return _layout.textWidth();
}

double TextField::get_textHeight() const {
    relayout();
    return _layout.textHeight();
}

int TextField::get_numLines() const {
    relayout();
    return std::max<int>(1, static_cast<int>(_layout.lines().size()));
}

bool TextField::contentBounds(Rectangle& out) const {
    relayout();
    out.setTo(_autoX, 0, _autoWidth, _autoHeight);
    return true;
}

const TextLayout& TextField::layout() const {
    relayout();
    return _layout;
}

const std::vector<ResolvedFormat>& TextField::resolvedFormats() const {
    relayout();
    return _resolved;
}

bool TextField::boxOnTarget(const Matrix& matrix, int& x0, int& y0, int& x1, int& y1) const {
    relayout();
    // The box as it lands in the target (its bounding box when rotated).
    const double bx0 = _autoX;
    const double by0 = 0;
    const double bx1 = _autoX + _autoWidth;
    const double by1 = _autoHeight;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (auto [px, py] :
         {std::pair{bx0, by0}, std::pair{bx1, by0}, std::pair{bx0, by1}, std::pair{bx1, by1}}) {
        const double x = matrix.a * px + matrix.c * py + matrix.tx;
        const double y = matrix.b * px + matrix.d * py + matrix.ty;
        // A box corner that lands nowhere (a transform or a measure that is not a number, or infinity
        // times zero) draws nothing; an infinite one is cut at the clip.
        if (std::isnan(x) || std::isnan(y)) {
            return false;
        }
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    // The corners are numbers here (checked above), so the clamped values have an integer value.
    auto clampInt = [](double v) { return static_cast<int>(std::clamp(v, -1.0e8, 1.0e8)); };
    x0 = clampInt(std::floor(minX));
    y0 = clampInt(std::floor(minY));
    x1 = clampInt(std::ceil(maxX));
    y1 = clampInt(std::ceil(maxY));
    return true;
}

void TextField::rasterize(const Matrix& matrix, int clipX0, int clipY0, int clipX1, int clipY1,
                          const SpanSink& sink, Coverage* keep) const {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    if (!boxOnTarget(matrix, x0, y0, x1, y1)) {
        return;
    }
    x0 = std::max(clipX0, x0);
    y0 = std::max(clipY0, y0);
    x1 = std::min(clipX1, x1);
    y1 = std::min(clipY1, y1);
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    Matrix m = matrix;
    if (_autoX != 0) {
        // Glyphs were laid out in the final box, which starts at _autoX.
        m = Matrix(1, 0, 0, 1, _autoX, 0);
        m.concat(matrix);
    }
    GlyphRasterizer::draw(_layout, _resolved, m, x0, y0, x1, y1, sink, keep ? &keep->extent : nullptr);
}

TextField::Coverage* TextField::coverageFor(const Matrix& matrix, int w, int h, int& dx, int& dy) const {
    relayout();
    Coverage* kept = _coverage.get();
    if (kept && kept->generation == _generation && kept->matrix.a == matrix.a && kept->matrix.b == matrix.b &&
        kept->matrix.c == matrix.c && kept->matrix.d == matrix.d) {
        const double mx = matrix.tx - kept->matrix.tx;
        const double my = matrix.ty - kept->matrix.ty;
        if (mx == std::trunc(mx) && my == std::trunc(my) && std::abs(mx) <= 1e6 && std::abs(my) <= 1e6) {
            dx = static_cast<int>(mx);
            dy = static_cast<int>(my);
            // Kept whole, or cut where this target, moved back by the shift, never reaches.
            const pixels::PixelRect& r = kept->area;
            const bool covers =
                kept->whole || (r.x0 <= -dx && r.y0 <= -dy && w - dx <= r.x1 && h - dy <= r.y1);
            if (covers && movesWhole(kept->extent, dx, dy)) {
                return kept;
            }
        }
    }
    if (!_coverage) {
        _coverage = std::make_unique<Coverage>();
    }
    Coverage& c = *_coverage;
    c.generation = _generation;
    c.matrix = matrix;
    c.masks.clear();
    c.maskX.clear();
    c.maskY.clear();
    c.extent = GlyphRasterizer::Extent();
    dx = 0;
    dy = 0;
    pixels::PixelRect box;
    if (!boxOnTarget(matrix, box.x0, box.y0, box.x1, box.y1)) {
        c.whole = true;
        return &c;
    }
    // A box that reaches far beyond the target is cut a target's size around it.
    pixels::PixelRect& r = c.area;
    r = pixels::PixelRect{std::max(box.x0, -w), std::max(box.y0, -h), std::min(box.x1, 2 * w),
                          std::min(box.y1, 2 * h)};
    c.whole = r.x0 == box.x0 && r.y0 == box.y0 && r.x1 == box.x1 && r.y1 == box.y1;
    const int mw = std::max(0, r.x1 - r.x0);
    const int mh = std::max(0, r.y1 - r.y0);
    if (mw == 0 || mh == 0) {
        return &c;
    }
    auto maskFor = [&](std::uint32_t rgb) -> CoverageMask& {
        for (ColourMask& m : c.masks) {
            if (m.rgb == rgb) {
                return m.mask;
            }
        }
        ColourMask m;
        m.rgb = rgb;
        m.mask.x = r.x0;
        m.mask.y = r.y0;
        m.mask.width = mw;
        m.mask.height = mh;
        m.mask.coverage.assign(static_cast<std::size_t>(mw) * static_cast<std::size_t>(mh), 0);
        c.masks.push_back(std::move(m));
        return c.masks.back().mask;
    };
    // Clipped to that area rather than to the target: the rasteriser's coverage inside a clip is what it
    // is without one, so a later draw moved onto parts this one's target cut still finds them.
    rasterize(
        matrix, r.x0, r.y0, r.x1, r.y1,
        [&](int y, int x, int len, std::uint8_t cov, std::uint32_t rgb) {
            if (y < r.y0 || y >= r.y1) {
                return;
            }
            CoverageMask& m = maskFor(rgb);
            std::uint8_t* row =
                m.coverage.data() + static_cast<std::size_t>(y - r.y0) * static_cast<std::size_t>(mw);
            for (int k = std::max(r.x0, x); k < std::min(r.x1, x + len); ++k) {
                // Overlapping glyphs of one colour add up, saturating.
                row[k - r.x0] = static_cast<std::uint8_t>(std::min(255, row[k - r.x0] + cov));
            }
        },
        &c);
    for (const ColourMask& m : c.masks) {
        c.maskX.push_back(m.mask.x);
        c.maskY.push_back(m.mask.y);
    }
    return &c;
}

void TextField::drawToBitmap(BitmapData& target, const BitmapDrawParams& params) const {
    const int w = target.get_width();
    const int h = target.get_height();
    if (w <= 0 || h <= 0) {
        return;
    }
    int dx = 0;
    int dy = 0;
    Coverage& c = *coverageFor(params.matrix, w, h, dx, dy);
    for (std::size_t i = 0; i < c.masks.size(); ++i) {
        ColourMask& m = c.masks[i];
        m.mask.x = c.maskX[i] + dx;
        m.mask.y = c.maskY[i] + dy;
        const auto argb = static_cast<std::int32_t>(0xFF000000u | m.rgb);
        target.fillCoverage(m.mask, argb, params.colorTransform, params.blendMode, params.clipRect);
    }
}

qdr::Ref<BitmapData> TextField::renderedBitmap() const {
    relayout();
    // A measure that is not a number gives no bitmap; an infinite one is cut at the largest side.
    auto side = [](double v) {
        return std::isnan(v) ? 0 : static_cast<int>(std::ceil(std::clamp(v, 0.0, 8192.0)));
    };
    const int w = side(_autoWidth);
    const int h = side(_autoHeight);
    if (w <= 0 || h <= 0) {
        return nullptr;
    }
    if (_rendered && !_bitmapDirty && _rendered->get_width() == w && _rendered->get_height() == h) {
        return _rendered;
    }
    if (!_rendered || _rendered->get_width() != w || _rendered->get_height() != h) {
        _rendered = qdr::make<BitmapData>(w, h, true, 0);
    } else {
        _rendered->fillRect(Rectangle(0, 0, w, h), 0);
    }
    BitmapDrawParams params;
    // The bitmap starts at the box's left edge.
    params.matrix = Matrix(1, 0, 0, 1, -_autoX, 0);
    drawToBitmap(*_rendered, params);
    _bitmapDirty = false;
    return _rendered;
}

} // namespace platform
