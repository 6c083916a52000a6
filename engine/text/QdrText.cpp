// The text object: the sprite side, its properties and drawing the text field into its graphic. The
// markup is in QdrTextMarkup.cpp, the border styles in QdrTextBorders.cpp.
#include "engine/text/QdrText.h"

#include "core/QdrClass.h"
#include "core/QdrNum.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/atlas/QdrAtlas.h"
#include "engine/graphics/atlas/QdrNode.h"
#include "engine/graphics/frames/QdrImageFrame.h"
#include "engine/system/QdrAssets.h"
#include "engine/system/QdrEngineState.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/text/QdrTextAlign.h"
#include "engine/util/QdrDestroyUtil.h"
#include "platform/assets/Assets.h"
#include "platform/text/TextFieldAutoSize.h"

#include <algorithm>
#include <cmath>

namespace {

// A graphic side the bitmap layer accepts: larger texts are cut off rather than refused.
double boundedSide(double v) {
    // NaN is caught first because std::clamp would pass it through and the result is later
    // converted to an integer. A side of -3 becomes 0.
    return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, static_cast<double>(platform::BitmapData::kMaxSide));
}

} // namespace

QdrText::QdrText() = default;
QdrText::~QdrText() = default;

void QdrText::construct(double x_, double y_, double fieldWidth_, const std::optional<std::string>& text_,
                        std::int32_t size_, bool embedded) {
    _hasBorderAlpha = false;
    _regen = true;
    _formatRanges.clear();
    borderQuality = 1;
    borderSize = 1;
    borderColor = 0;
    borderStyle = QdrTextBorderStyle::NONE;
    text.clear();
    QdrSprite::construct(x_, y_);

    // An empty field would measure no line at all; one space gives the first graphic a line's height.
    const bool empty = !text_ || text_->empty();
    // The field does not exist yet, so this only stores the string. The placeholder space goes
    // straight into the field below and never reaches `text`.
    set_text(empty ? std::string() : *text_);
    const std::string initial = empty ? std::string(" ") : *text_;
    textField = qdr::make<platform::TextField>();
    textField->set_selectable(false);
    textField->set_multiline(true);
    textField->set_wordWrap(true);
    _defaultFormat.emplace();
    _defaultFormat->size = size_;
    _defaultFormat->color = 0xFFFFFFu;
    // Needs both the field and the default format, and returns without effect if either is absent.
    set_font(QdrAssets::FONT_DEFAULT);
    // Must exist before the first render, which dereferences it without a check.
    _formatAdjusted.emplace();
    textField->set_defaultTextFormat(*_defaultFormat);
    textField->set_text(initial);
    set_fieldWidth(fieldWidth_);
    // Comes after set_font, which always switches embedded fonts on; in the other order a false
    // `embedded` would be lost.
    textField->set_embedFonts(embedded);
    textField->set_height(10);
    set_allowCollisions(QdrObject::NONE);
    set_moves(false);
    drawFrame();
    shadowOffset = QdrPoint::get(1, 1);
}

const QdrClass* QdrText::get_qdrClass() const {
    return QdrClass::of<QdrText>();
}

// --- Sprite behaviour --------------------------------------------------------------------------------

void QdrText::destroy() {
    // With the field gone, calcFrame, regenGraphic and the format updates return early, so nothing
    // renders during the rest of the teardown.
    textField = nullptr;
    _font.reset();
    _defaultFormat.reset();
    _formatAdjusted.reset();
    shadowOffset = QdrDestroyUtil::put(shadowOffset);
    // The border canvas is ours alone; nothing else would release it.
    _borderPixels = QdrDestroyUtil::dispose(_borderPixels);
    QdrSprite::destroy();
}

void QdrText::draw() {
    regenGraphic();
    QdrSprite::draw();
}

double QdrText::get_width() {
    // Renders first, so that a text or format change still pending is included in the measurement.
    // get_height does the same.
    regenGraphic();
    return QdrObject::get_width();
}

double QdrText::get_height() {
    regenGraphic();
    return QdrObject::get_height();
}

void QdrText::drawFrame(bool force) {
    // A stale text also forces the base class to redraw its frame, and a forced call in turn makes
    // the text render again.
    _regen = _regen || force;
    QdrSprite::drawFrame(_regen);
}

void QdrText::calcFrame(bool runOnCpp) {
    // Without a field there is nothing to measure or draw, as before construct has made it or
    // after destroy.
    if (!textField) {
        return;
    }
    if (QdrEngineState::renderTile && !runOnCpp) {
        return;
    }
    regenGraphic();
    QdrSprite::calcFrame(runOnCpp);
}

void QdrText::updateColorTransform() {
    // Only alpha: the formats colour the text already.
    if (alpha == 1) {
        colorTransform.alphaMultiplier = 1;
        useColorTransform = false;
    } else {
        colorTransform.alphaMultiplier = alpha;
        useColorTransform = true;
    }
    dirty = true;
}

std::int32_t QdrText::set_color(std::int32_t value) {
    if (!_defaultFormat) {
        return value;
    }
    // Only the RGB part goes into the format: 0xFFFF0000 is stored as 0xFF0000. The full value is
    // kept in `color`. If the RGB part is unchanged, the method returns before touching either,
    // which saves a render.
    const std::uint32_t rgb = static_cast<std::uint32_t>(value) & 0xFFFFFFu;
    if (_defaultFormat->color && *_defaultFormat->color == rgb) {
        return value;
    }
    _defaultFormat->color = rgb;
    color = value;
    updateDefaultFormat();
    return value;
}

qdr::Ref<QdrGraphic> QdrText::set_graphic(const qdr::Ref<QdrGraphic>& value) {
    qdr::Ref<QdrGraphic> old = graphic; // kept alive while the cache lets go of it
    qdr::Ref<QdrGraphic> result = QdrSprite::set_graphic(value);
    // An atlas's graphic is the atlas's to release, not the text's.
    if (QdrEngineState::bitmap() && old && old != value && !_onAtlas) {
        QdrEngineState::bitmap()->removeIfNoUse(old.get());
    }
    return result;
}

qdr::Ref<QdrFramesCollection> QdrText::set_frames(const qdr::Ref<QdrFramesCollection>& value) {
    QdrSprite::set_frames(value);
    // The frames just given count as up to date. Otherwise the next draw would render again and
    // replace an atlas copy that stampOnAtlas has only just set.
    _regen = false;
    return value;
}

bool QdrText::stampOnAtlas(QdrAtlas& atlas) {
    regenGraphic();
    if (!graphic || !graphic->bitmap) {
        return false;
    }
    qdr::Ref<QdrNode> node = atlas.addNode(graphic->bitmap, graphic->key);
    if (!node) {
        return false;
    }
    if (qdr::Ref<QdrImageFrame> packed = node->getImageFrame()) {
        // The flag is set after the frames change, so that set_graphic still sees the old graphic
        // as the text's own and can let it leave the cache.
        set_frames(packed);
        _onAtlas = true;
    }
    return true;
}

QdrText& QdrText::setFormat(const std::optional<std::string>& font, std::int32_t size_, QdrColor color_,
                            const std::optional<std::string>& alignment,
                            std::optional<QdrTextBorderStyle> style, QdrColor borderColor_, bool embedded) {
    if (!style) {
        style = QdrTextBorderStyle::NONE;
    }
    // With embedded fonts a missing name selects the default font; with system fonts it leaves the
    // current font as it is. A missing alignment likewise keeps the current one.
    if (embedded) {
        set_font(font);
    } else if (font) {
        set_systemFont(font);
    }
    set_size(size_);
    set_color(color_);
    if (alignment) {
        set_alignment(alignment);
    }
    set_borderStyle(style);
    set_borderColor(borderColor_);
    set_borderSize(1);
    set_borderQuality(1);
    updateDefaultFormat();
    return *this;
}

// --- Properties --------------------------------------------------------------------------------------

const std::string& QdrText::set_text(const std::string& value) {
    text = value;
    if (textField) {
        const std::string before = textField->get_text();
        textField->set_text(value);
        // Compares what the field holds before and after, not `text` with the new value. After
        // construct with no text the field holds " " while `text` is empty, so set_text("") still
        // changes the field and marks the graphic stale.
        if (textField->get_text() != before) {
            _regen = true;
        }
    }
    return text;
}

std::int32_t QdrText::get_size() const {
    return _defaultFormat && _defaultFormat->size ? qdr::toInt32(*_defaultFormat->size) : 0;
}

std::int32_t QdrText::set_size(std::int32_t value) {
    if (_defaultFormat) {
        _defaultFormat->size = value;
        updateDefaultFormat();
    }
    return value;
}

std::optional<std::string> QdrText::set_font(const std::optional<std::string>& value) {
    if (!textField || !_defaultFormat) {
        return _font;
    }
    textField->set_embedFonts(true);
    // Falls back in steps: a font asset's own name if the id loads, else the given string as it
    // stands, else the default font.
    std::string name = QdrAssets::FONT_DEFAULT;
    if (value) {
        name = *value;
        if (platform::Assets::exists(*value, platform::AssetType::FONT)) {
            if (qdr::Ref<platform::Font> font = platform::Assets::getFont(*value)) {
                name = font->get_fontName();
            }
        }
    }
    _defaultFormat->font = name;
    updateDefaultFormat();
    _font = _defaultFormat->font;
    return _font;
}

bool QdrText::get_embedded() {
    if (textField) {
        textField->set_embedFonts(true);
    }
    return true;
}

std::optional<std::string> QdrText::get_systemFont() const {
    return _defaultFormat ? _defaultFormat->font : std::nullopt;
}

std::optional<std::string> QdrText::set_systemFont(const std::optional<std::string>& value) {
    if (!textField || !_defaultFormat) {
        return value;
    }
    textField->set_embedFonts(false);
    // Only the format gets this name. _font is not touched, so get_font still returns what
    // set_font last chose.
    _defaultFormat->font = value;
    updateDefaultFormat();
    return value;
}

bool QdrText::get_bold() const {
    return _defaultFormat && _defaultFormat->bold.value_or(false);
}

bool QdrText::set_bold(bool value) {
    // An unset bold differs from false as well, so the first set_bold(false) stores an explicit
    // false and marks the text stale; a repeat does nothing.
    if (_defaultFormat && _defaultFormat->bold != value) {
        _defaultFormat->bold = value;
        updateDefaultFormat();
    }
    return value;
}

bool QdrText::get_italic() const {
    return _defaultFormat && _defaultFormat->italic.value_or(false);
}

bool QdrText::set_italic(bool value) {
    if (_defaultFormat && _defaultFormat->italic != value) {
        _defaultFormat->italic = value;
        updateDefaultFormat();
    }
    return value;
}

bool QdrText::get_wordWrap() const {
    return textField && textField->get_wordWrap();
}

bool QdrText::set_wordWrap(bool value) {
    if (textField && textField->get_wordWrap() != value) {
        textField->set_wordWrap(value);
        _regen = true;
    }
    return value;
}

std::string QdrText::get_alignment() const {
    return QdrTextAlign::fromPlatform(_defaultFormat ? _defaultFormat->align : std::nullopt);
}

std::optional<std::string> QdrText::set_alignment(const std::optional<std::string>& value) {
    if (_defaultFormat) {
        // The format gets a checked name while the caller gets its own value back: "middle" is
        // stored as "left" but returned as "middle".
        _defaultFormat->align = QdrTextAlign::toPlatform(value);
        updateDefaultFormat();
    }
    return value;
}

double QdrText::get_fieldWidth() const {
    return textField ? textField->get_width() : 0;
}

double QdrText::set_fieldWidth(double value) {
    if (!textField) {
        return value;
    }
    if (value <= 0) {
        set_wordWrap(false);
        set_autoSize(true);
    } else {
        // Auto-sizing goes off before the width is set, since an auto-sized field fits its width
        // to the text instead of keeping a given one.
        set_autoSize(false);
        set_wordWrap(true);
        textField->set_width(value);
    }
    _regen = true;
    return value;
}

bool QdrText::get_autoSize() const {
    return textField && textField->get_autoSize() != platform::TextFieldAutoSize::NONE;
}

bool QdrText::set_autoSize(bool value) {
    if (textField) {
        textField->set_autoSize(value ? platform::TextFieldAutoSize::LEFT
                                      : platform::TextFieldAutoSize::NONE);
        _regen = true;
    }
    return value;
}

// --- Rendering ---------------------------------------------------------------------------------------

void QdrText::regenGraphic() {
    if (!textField || !_regen) {
        return;
    }
    double w0 = 0;
    double h0 = VERTICAL_GUTTER;
    if (graphic) {
        w0 = graphic->width;
        h0 = graphic->height;
    }
    const double textHeight = textField->get_textHeight();
    const double w1 = boundedSide(textField->get_width());
    // A text height of 0 keeps the present graphic's height, or the 4 pixels of the gutter if
    // there is no graphic yet.
    const double h1 = textHeight == 0 ? h0 : boundedSide(textHeight + VERTICAL_GUTTER);
    // Compared as the bitmap would be sized: a fractional measure must not cost a new bitmap every time.
    const std::int32_t iw = qdr::toInt32(w1);
    // For a text height of 12.6, h1 is 16.6 and ih is 16, which matches a graphic 16 pixels high,
    // so the bitmap is reused. Comparing against 16.6 would never match.
    const std::int32_t ih = qdr::toInt32(h1);
    // A text shown from an atlas must not redraw into the atlas's shared bitmap.
    if (!graphic || !graphic->bitmap || w0 != iw || h0 != ih || _onAtlas) {
        set_height(h1);
        const std::string key =
            QdrEngineState::bitmap() ? QdrEngineState::bitmap()->getUniqueKey("text") : std::string("text");
        makeGraphic(iw, ih, 0x00000000, false, key);
        // Cleared only after makeGraphic, so that a set_graphic call made during it still knows
        // the old graphic belongs to the atlas.
        _onAtlas = false;
        if (!graphic || !graphic->bitmap) {
            // Without a bitmap the request is dropped, so a failed creation is not repeated on
            // every draw but waits for the next change.
            _regen = false;
            return;
        }
        if (_hasBorderAlpha) {
            // The new bitmap is still blank here, so its clone is an empty canvas of exactly the
            // same size.
            _borderPixels = graphic->bitmap->clone();
        }
        // Calls the base getter because this class's get_height would enter regenGraphic again
        // while it is still running.
        frameHeight = qdr::toInt32(QdrObject::get_height());
        textField->set_height(1.2 * QdrObject::get_height());
        _flashRect.setTo(0, 0, w1, h1);
    } else {
        // The text is blended over what is already there, so the previous rendering has to be
        // wiped first. The rectangle is the one stored when this bitmap was made.
        graphic->bitmap->fillRect(_flashRect, 0x00000000);
        if (_hasBorderAlpha) {
            // A canvas from an earlier size would clip the border.
            if (!_borderPixels || _borderPixels->get_width() != graphic->bitmap->get_width() ||
                _borderPixels->get_height() != graphic->bitmap->get_height()) {
                _borderPixels = qdr::make<platform::BitmapData>(
                    graphic->bitmap->get_width(), graphic->bitmap->get_height(), true, 0x00000000);
            } else {
                _borderPixels->fillRect(_flashRect, 0x00000000);
            }
        }
    }
    // An empty text skips the drawing and leaves the graphic fully transparent.
    if (!textField->get_text().empty()) {
        // The one copy here that includes the alignment; applyFormats leaves it out, so the value
        // set now holds for the whole render.
        copyTextFormat(*_defaultFormat, *_formatAdjusted);
        _matrix->identity();
        // The border goes down first so that the text lies on top of it. applyFormats then puts
        // the text's own colours on the field, whatever colours the border steps left there.
        applyBorderStyle();
        applyBorderTransparency();
        applyFormats(*_formatAdjusted, false);
        drawTextFieldTo(*graphic->bitmap);
    }
    // Cleared before set_frame, so that any path from there back into regenGraphic returns at
    // once.
    _regen = false;
    set_frame(frame);
}

void QdrText::drawTextFieldTo(platform::BitmapData& bitmap) {
    if (textField) {
        // The matrix places the text: identity for the text itself, so it lands at the bitmap's
        // origin. Smoothing is off.
        bitmap.draw(*textField, _matrix.get(), nullptr, platform::BlendMode::NORMAL, nullptr, false);
    }
}

void QdrText::applyFormats(platform::TextFormat& target, bool useBorderColor) {
    if (!textField || !_defaultFormat) {
        return;
    }
    // The default format covers the whole text first and the ranges are laid over it in order, so
    // where two ranges overlap the later one wins. In a border pass each range uses its own border
    // colour, not the sprite's.
    copyTextFormat(*_defaultFormat, target, false);
    if (useBorderColor) {
        target.color = borderColor.get_rgb();
    } else {
        target.color = _defaultFormat->color;
    }
    textField->setTextFormat(target);
    const std::int32_t length = textField->get_length();
    for (std::size_t i = 0; i < _formatRanges.size(); ++i) {
        const qdr::Ref<QdrTextFormatRange> range = _formatRanges[i];
        // Sorted by start: every later range starts beyond the text too.
        if (length - 1 < range->get_start()) {
            break;
        }
        if (!range->format || !range->format->format) {
            continue;
        }
        copyTextFormat(*range->format->format, target, false);
        if (useBorderColor) {
            target.color = range->format->borderColor.get_rgb();
        } else {
            target.color = range->format->format->color;
        }
        // The end is cut to the text length: with 5 characters, a range from 3 to 9 formats 3 to
        // 5, while one starting at 5 has already ended the loop.
        textField->setTextFormat(target, range->get_start(), std::min(range->get_end(), length));
    }
}

void QdrText::copyTextFormat(const platform::TextFormat& source, platform::TextFormat& target,
                             bool withAlignment) {
    // Unset fields are copied as unset, so nothing from the range handled before stays behind in a
    // reused target.
    target.font = source.font;
    target.bold = source.bold;
    target.italic = source.italic;
    target.size = source.size;
    target.color = source.color;
    if (withAlignment) {
        target.align = source.align;
    }
}

std::optional<platform::TextFormat> QdrText::dtfCopy() {
    if (!textField) {
        return std::nullopt;
    }
    const platform::TextFormat d = textField->get_defaultTextFormat();
    // Builds a separate format from these nine fields, so changing the result does not alter the
    // field's default.
    return platform::TextFormat(d.font, d.size, d.color, d.bold, d.italic, d.underline, d.url, d.target,
                                d.align);
}

void QdrText::updateDefaultFormat() {
    if (!textField || !_defaultFormat) {
        return;
    }
    // The default format applies only to text set later, so the text already in the field is
    // formatted separately. That also overwrites the range formats, which the next render puts
    // back through applyFormats.
    textField->set_defaultTextFormat(*_defaultFormat);
    textField->setTextFormat(*_defaultFormat);
    _regen = true;
}
