// The border styles: shadow and outlines drawn as offset copies of the text, and a translucent border.
#include "engine/text/QdrText.h"

#include "engine/graphics/QdrGraphic.h"

#include <algorithm>

// Draws a text sprite's border by stamping the same text several times at small offsets. The
// setters store the settings and raise _regen when a redraw is due; the style goes first because
// the later setters ask hasBorder(). applyBorderStyle then moves the shared _matrix from copy to
// copy through copyTextWithOffset. For a translucent colour the copies collect in _borderPixels,
// which applyBorderTransparency lays onto the graphic.
QdrText& QdrText::setBorderStyle(std::optional<QdrTextBorderStyle> style, QdrColor color_, double thickness,
                                 double quality) {
    set_borderStyle(style);
    set_borderColor(color_);
    set_borderSize(thickness);
    set_borderQuality(quality);
    return *this;
}

std::optional<QdrTextBorderStyle> QdrText::set_borderStyle(std::optional<QdrTextBorderStyle> value) {
    if (value != borderStyle) {
        _regen = true;
    }
    borderStyle = value;
    return value;
}

QdrColor QdrText::set_borderColor(QdrColor value) {
    // Without a border the colour is only stored: choosing a style later raises _regen itself.
    if (value.get_value() != borderColor.get_value() && hasBorder()) {
        _regen = true;
    }
    _hasBorderAlpha = value.get_alphaFloat() < 1;
    borderColor = value;
    return value;
}

double QdrText::set_borderSize(double value) {
    if (value != borderSize && hasBorder()) {
        _regen = true;
    }
    borderSize = value;
    return value;
}

double QdrText::set_borderQuality(double value) {
    value = std::clamp(value, 0.0, 1.0);
    if (value != borderQuality && hasBorder()) {
        _regen = true;
    }
    borderQuality = value;
    return value;
}

void QdrText::applyBorderStyle() {
    if (!borderStyle || *borderStyle == QdrTextBorderStyle::NONE || !_formatAdjusted) {
        return;
    }
    // Size 4 at quality 0.5 gives 2 passes with a step of 2. At quality 0 the count is raised to
    // 1, which also keeps the division below from dividing by zero.
    std::int32_t passes = qdr::toInt32(borderSize * borderQuality);
    if (passes <= 0) {
        passes = 1;
    }
    const double step = borderSize / passes;
    applyFormats(*_formatAdjusted, true);
    switch (*borderStyle) {
    case QdrTextBorderStyle::SHADOW: {
        for (std::int32_t k = 0; k < passes; ++k) {
            copyTextWithOffset(step, step);
        }
        // The loop has moved _matrix by borderSize on both axes; a missing shadowOffset counts as
        // (1, 1), which takes it back exactly.
        const double sx = shadowOffset ? shadowOffset->get_x() : 1;
        const double sy = shadowOffset ? shadowOffset->get_y() : 1;
        _matrix->translate(-sx * borderSize, -sy * borderSize);
        break;
    }
    case QdrTextBorderStyle::OUTLINE: {
        // Offsets add up in _matrix: with c = 1 the copies land on (-1,-1), (0,-1), (1,-1), (1,0),
        // (1,1), (0,1), (-1,1) and (-1,0), and the closing translate returns to (0,0) for the
        // next, wider ring.
        double c = step;
        for (std::int32_t k = 0; k < passes; ++k) {
            copyTextWithOffset(-c, -c); // upper left
            copyTextWithOffset(c, 0);   // upper middle
            copyTextWithOffset(c, 0);   // upper right
            copyTextWithOffset(0, c);   // middle right
            copyTextWithOffset(0, c);   // lower right
            copyTextWithOffset(-c, 0);  // lower middle
            copyTextWithOffset(-c, 0);  // lower left
            copyTextWithOffset(0, -c);  // middle left
            _matrix->translate(c, 0);
            c += step;
        }
        break;
    }
    case QdrTextBorderStyle::OUTLINE_FAST: {
        double c = step;
        for (std::int32_t k = 0; k < passes; ++k) {
            copyTextWithOffset(-c, -c);    // upper left
            copyTextWithOffset(2 * c, 0);  // upper right
            copyTextWithOffset(0, 2 * c);  // lower right
            copyTextWithOffset(-2 * c, 0); // lower left
            _matrix->translate(c, -c);
            c += step;
        }
        break;
    }
    case QdrTextBorderStyle::NONE:
        break;
    }
}

void QdrText::applyBorderTransparency() {
    if (!_hasBorderAlpha || !_borderPixels || !graphic || !graphic->bitmap) {
        return;
    }
    if (!_borderColorTransform) {
        _borderColorTransform.emplace();
    }
    // Alpha is applied once to the finished layer: two overlapping copies drawn at alpha 0.5 each
    // would build up to 0.75.
    _borderColorTransform->alphaMultiplier = borderColor.get_alphaFloat();
    _borderPixels->colorTransform(_borderPixels->get_rect(), *_borderColorTransform);
    graphic->bitmap->draw(static_cast<const platform::BitmapDrawable&>(*_borderPixels), nullptr, nullptr,
                          platform::BlendMode::NORMAL, nullptr, false);
}

// The offset counts from the previous copy. _matrix moves even without a target, so the callers'
// closing translates still fit.
void QdrText::copyTextWithOffset(double dx, double dy) {
    platform::BitmapData* target =
        _hasBorderAlpha ? _borderPixels.get() : (graphic ? graphic->bitmap.get() : nullptr);
    _matrix->translate(dx, dy);
    if (target) {
        drawTextFieldTo(*target);
    }
}
