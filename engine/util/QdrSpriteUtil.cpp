/*
 * Draws vector shapes into sprite bitmaps and offers fills, alpha masks, placement, flicker and
 * fade helpers. A shape call runs beginDraw (clear the canvas, set outline and fill), issues its
 * path commands, then runs endDraw, which stamps the canvas onto the sprite's pixels. The canvas
 * is one shared object, so a drawing has to reach endDraw before another begins. Shapes go over
 * what the bitmap already holds, in the sprite's own coordinates unless a matrix is given. Flicker
 * calls pass to QdrFlicker, and fades run as number tweens on alpha.
 */
#include "engine/util/QdrSpriteUtil.h"

#include "core/QdrNum.h"
#include "engine/QdrObject.h"
#include "engine/QdrSprite.h"
#include "engine/system/QdrEngineState.h"
#include "engine/system/QdrStaticSlot.h"
#include "engine/tweens/QdrTween.h"
#include "engine/tweens/misc/NumTween.h"
#include "platform/display/BitmapData.h"
#include "platform/display/BitmapDataChannel.h"
#include "platform/geom/Point.h"

#include <algorithm>
#include <cstdint>

namespace {

// Made on first use (a platform object, which a slot's default does not make before main), again after a
// reset.
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<platform::Sprite>> spriteUtilCanvas{"QdrSpriteUtil::flashGfxSprite"};

} // namespace

// The slot can be emptied by a reset, after which the next call makes a new canvas. Ask for it at
// each use instead of storing the reference, which would then refer to a released object.
platform::Sprite& QdrSpriteUtil::flashGfxSprite() {
    qdr::Ref<platform::Sprite>& canvas = spriteUtilCanvas.value;
    if (!canvas) {
        canvas = qdr::make<platform::Sprite>();
    }
    return *canvas;
}

platform::Graphics& QdrSpriteUtil::flashGfx() {
    return *flashGfxSprite().get_graphics();
}

// --- Drawing pipeline --------------------------------------------------------------------------------

void QdrSpriteUtil::beginDraw(QdrColor fillColor, LineStyle* lineStyle) {
    // The clear comes first because the whole canvas is stamped at the end: shapes left from the
    // previous drawing would be painted into this sprite too. It also drops the old line style, so
    // a null lineStyle gives a shape without an outline.
    flashGfx().clear();
    setLineStyle(lineStyle);
    startFill(fillColor);
}

void QdrSpriteUtil::startFill(QdrColor fillColor) {
    // Only the value 0 means "no fill". Opaque black, 0xFF000000, is not 0 and is filled.
    if (fillColor.get_value() != 0) {
        flashGfx().beginFill(fillColor.get_rgb(), fillColor.get_alphaFloat());
    }
}

void QdrSpriteUtil::setLineStyle(LineStyle* lineStyle) {
    if (lineStyle == nullptr) {
        return;
    }
    // An outline without a colour is black here, whereas drawLine and drawCurve have already put
    // white in through getDefaultLineStyle. The colour and the string settings are substituted for
    // this call only; thickness, pixel hinting and miter limit are written back into the caller's
    // struct.
    const QdrColor color = lineStyle->color.value_or(QdrColor(0xFF000000u));
    if (!lineStyle->thickness) {
        lineStyle->thickness = 1;
    }
    if (!lineStyle->pixelHinting) {
        lineStyle->pixelHinting = false;
    }
    if (!lineStyle->miterLimit) {
        lineStyle->miterLimit = 3;
    }
    flashGfx().lineStyle(*lineStyle->thickness, color.get_rgb(), color.get_alphaFloat(),
                         *lineStyle->pixelHinting, lineStyle->scaleMode.value_or("normal"),
                         lineStyle->capsStyle.value_or(""), lineStyle->jointStyle.value_or(""),
                         *lineStyle->miterLimit);
}

// Fills gaps in the caller's struct in place and returns a copy of it. With null it completes a
// fresh style, which the caller must keep alive while its address is in use.
QdrSpriteUtil::LineStyle QdrSpriteUtil::getDefaultLineStyle(LineStyle* lineStyle) {
    LineStyle fresh;
    LineStyle& style = lineStyle ? *lineStyle : fresh;
    if (!style.thickness) {
        style.thickness = 1;
    }
    if (!style.color) {
        style.color = QdrColor(0xFFFFFFFFu);
    }
    return style;
}

QdrSprite& QdrSpriteUtil::endDraw(QdrSprite& sprite, DrawStyle* drawStyle) {
    // The fill is closed before the canvas is rasterised; reversing the two would stamp a shape
    // whose fill is still open.
    flashGfx().endFill();
    return updateSpriteGraphic(sprite, drawStyle);
}

QdrSprite& QdrSpriteUtil::updateSpriteGraphic(QdrSprite& sprite, DrawStyle* drawStyle) {
    DrawStyle fresh;
    DrawStyle& style = drawStyle ? *drawStyle : fresh;
    if (!style.smoothing) {
        style.smoothing = false;
    }
    // A sprite without a bitmap gets no drawing but is still marked dirty below. Unset matrix,
    // colour transform and clip rectangle go to draw as null pointers.
    if (qdr::Ref<platform::BitmapData> pixels = sprite.get_pixels()) {
        pixels->draw(static_cast<const platform::DisplayObject&>(flashGfxSprite()),
                     style.matrix ? &*style.matrix : nullptr,
                     style.colorTransform ? &*style.colorTransform : nullptr,
                     style.blendMode.value_or(platform::BlendMode::NORMAL),
                     style.clipRect ? &*style.clipRect : nullptr, *style.smoothing);
    }
    sprite.dirty = true;
    return sprite;
}

// --- Shapes ------------------------------------------------------------------------------------------

QdrSprite& QdrSpriteUtil::drawLine(QdrSprite& sprite, double startX, double startY, double endX, double endY,
                                   LineStyle* lineStyle, DrawStyle* drawStyle) {
    LineStyle style = getDefaultLineStyle(lineStyle);
    // The fill colour 0 makes startFill skip the fill. A caller's style was completed in place on
    // the line above, so passing its pointer is enough; the local copy serves only the null case.
    beginDraw(0, lineStyle ? lineStyle : &style);
    flashGfx().moveTo(startX, startY);
    flashGfx().lineTo(endX, endY);
    return endDraw(sprite, drawStyle);
}

QdrSprite& QdrSpriteUtil::drawCurve(QdrSprite& sprite, double startX, double startY, double controlX,
                                    double controlY, double endX, double endY, QdrColor fillColor,
                                    LineStyle* lineStyle, DrawStyle* drawStyle) {
    LineStyle style = getDefaultLineStyle(lineStyle);
    // Unlike the closed shapes, a curve has an outline even when lineStyle is null: one pixel
    // thick and white.
    beginDraw(fillColor, lineStyle ? lineStyle : &style);
    flashGfx().moveTo(startX, startY);
    flashGfx().curveTo(controlX, controlY, endX, endY);
    return endDraw(sprite, drawStyle);
}

QdrSprite& QdrSpriteUtil::drawRect(QdrSprite& sprite, double x, double y, double width, double height,
                                   QdrColor fillColor, LineStyle* lineStyle, DrawStyle* drawStyle) {
    beginDraw(fillColor, lineStyle);
    flashGfx().drawRect(x, y, width, height);
    return endDraw(sprite, drawStyle);
}

QdrSprite& QdrSpriteUtil::drawRoundRect(QdrSprite& sprite, double x, double y, double width, double height,
                                        double ellipseWidth, double ellipseHeight, QdrColor fillColor,
                                        LineStyle* lineStyle, DrawStyle* drawStyle) {
    beginDraw(fillColor, lineStyle);
    flashGfx().drawRoundRect(x, y, width, height, ellipseWidth, ellipseHeight);
    return endDraw(sprite, drawStyle);
}

QdrSprite& QdrSpriteUtil::drawCircle(QdrSprite& sprite, double x, double y, double radius, QdrColor fillColor,
                                     LineStyle* lineStyle, DrawStyle* drawStyle) {
    // A coordinate of -1 asks for the graphic's centre on that axis alone, so -1 cannot be used as
    // a real position. The midpoint is in the sprite's parent space and the canvas is local, hence
    // the subtraction: a sprite at x 100 with its midpoint at 116 gives a centre of 16.
    if (x == -1 || y == -1) {
        qdr::Ref<QdrPoint> midpoint = sprite.getGraphicMidpoint();
        if (x == -1) {
            x = midpoint->get_x() - sprite.get_x();
        }
        if (y == -1) {
            y = midpoint->get_y() - sprite.get_y();
        }
        // Returns the point to the pool once both axes have been read; it must not be touched
        // after this.
        midpoint->put();
    }
    // Any radius below 1, fractions included, is replaced by half the shorter frame side: a 32 by
    // 20 frame gives 10.
    if (radius < 1) {
        radius = std::min(sprite.frameWidth, sprite.frameHeight) * 0.5;
    }
    beginDraw(fillColor, lineStyle);
    flashGfx().drawCircle(x, y, radius);
    return endDraw(sprite, drawStyle);
}

QdrSprite& QdrSpriteUtil::drawEllipse(QdrSprite& sprite, double x, double y, double width, double height,
                                      QdrColor fillColor, LineStyle* lineStyle, DrawStyle* drawStyle) {
    beginDraw(fillColor, lineStyle);
    flashGfx().drawEllipse(x, y, width, height);
    return endDraw(sprite, drawStyle);
}

QdrSprite& QdrSpriteUtil::drawTriangle(QdrSprite& sprite, double x, double y, double height,
                                       QdrColor fillColor, LineStyle* lineStyle, DrawStyle* drawStyle) {
    // The given position is the top left corner of the bounding box, not the apex, and the base is
    // as wide as the height. With x 10, y 20 and height 40 the path runs (30, 20), (50, 60), (10,
    // 60) and back to (30, 20).
    const double half = height * 0.5;
    beginDraw(fillColor, lineStyle);
    flashGfx().moveTo(x + half, y);
    flashGfx().lineTo(x + height, y + height);
    flashGfx().lineTo(x, y + height);
    flashGfx().lineTo(x + half, y);
    return endDraw(sprite, drawStyle);
}

QdrSprite& QdrSpriteUtil::drawPolygon(QdrSprite& sprite, std::vector<qdr::Ref<QdrPoint>>& vertices,
                                      QdrColor fillColor, LineStyle* lineStyle, DrawStyle* drawStyle) {
    // There is no first point to start from.
    if (vertices.empty()) {
        return sprite;
    }
    beginDraw(fillColor, lineStyle);
    const qdr::Ref<QdrPoint> first = vertices.front();
    if (first) {
        flashGfx().moveTo(first->get_x(), first->get_y());
    }
    // A null vertex here is skipped, which joins its neighbours directly. No segment back to the
    // first vertex is issued by this loop.
    for (std::size_t i = 1; i < vertices.size(); ++i) {
        if (const qdr::Ref<QdrPoint>& p = vertices[i]) {
            flashGfx().lineTo(p->get_x(), p->get_y());
        }
    }
    return endDraw(sprite, drawStyle);
}

// --- Fills and masks ---------------------------------------------------------------------------------

QdrSprite& QdrSpriteUtil::fill(QdrSprite& sprite, QdrColor fillColor) {
    qdr::Ref<platform::BitmapData> pixels = sprite.get_pixels();
    if (!pixels) {
        return sprite;
    }
    pixels->fillRect(pixels->get_rect(), fillColor.get_value());
    // If framePixels is this same bitmap, the fill is already in it and no redraw needs to be
    // requested.
    if (sprite.framePixels != pixels) {
        sprite.dirty = true;
    }
    return sprite;
}

QdrSprite* QdrSpriteUtil::alphaMask(QdrSprite& output, const QdrBitmapSource& source,
                                    const QdrBitmapSource& mask) {
    qdr::Ref<platform::BitmapData> data = QdrAssets::resolveBitmapData(source);
    qdr::Ref<platform::BitmapData> maskData = QdrAssets::resolveBitmapData(mask);
    // Null tells the caller that a source did not resolve; output has not been changed at that
    // point.
    if (!data || !maskData) {
        return nullptr;
    }
    // The mask goes into a clone, since the resolved bitmap may be in use elsewhere. The mask's
    // alpha replaces the source's and is not multiplied with it: source alpha 128 under mask alpha
    // 64 becomes 64, with the colour kept from the source.
    qdr::Ref<platform::BitmapData> copy = data->clone();
    copy->copyChannel(*maskData, platform::Rectangle(0, 0, copy->get_width(), copy->get_height()),
                      platform::Point(0, 0), platform::BitmapDataChannel::ALPHA,
                      platform::BitmapDataChannel::ALPHA);
    output.set_pixels(copy);
    return &output;
}

QdrSprite& QdrSpriteUtil::alphaMaskQdrSprite(QdrSprite& sprite, QdrSprite& mask, QdrSprite& output) {
    // The frame is drawn before the pixels are fetched, so the clone is taken after that drawing.
    // Because the result is built in the clone, output may be the same sprite as either input.
    // When a bitmap is absent, output comes back unchanged, not null as in alphaMask.
    sprite.drawFrame();
    qdr::Ref<platform::BitmapData> pixels = sprite.get_pixels();
    qdr::Ref<platform::BitmapData> maskPixels = mask.get_pixels();
    if (!pixels || !maskPixels) {
        return output;
    }
    qdr::Ref<platform::BitmapData> copy = pixels->clone();
    // The hitbox may be larger than either bitmap: copyChannel clips to both.
    copy->copyChannel(*maskPixels, platform::Rectangle(0, 0, sprite.get_width(), sprite.get_height()),
                      platform::Point(0, 0), platform::BitmapDataChannel::ALPHA,
                      platform::BitmapDataChannel::ALPHA);
    output.set_pixels(copy);
    return output;
}

// --- Placement ---------------------------------------------------------------------------------------

QdrSprite& QdrSpriteUtil::screenWrap(QdrSprite& sprite, bool left, bool right, bool top, bool bottom) {
    // Leaving by the left counts from the moment half the frame is outside: with a 32 wide frame,
    // x -16 wraps to the engine width. The else matters, as the new x would meet the right-hand
    // test at once and be sent on to 0. The vertical pair works the same way.
    if (left && sprite.get_x() + sprite.frameWidth * 0.5 <= 0) {
        sprite.set_x(QdrEngineState::width());
    } else if (right && sprite.get_x() >= QdrEngineState::width()) {
        sprite.set_x(0);
    }
    if (top && sprite.get_y() + sprite.frameHeight * 0.5 <= 0) {
        sprite.set_y(QdrEngineState::height());
    } else if (bottom && sprite.get_y() >= QdrEngineState::height()) {
        sprite.set_y(0);
    }
    return sprite;
}

QdrSprite& QdrSpriteUtil::bound(QdrSprite& sprite, double minX, double maxX, double minY, double maxY) {
    // A maximum of 0 or less stands for the engine's own size on that axis.
    if (maxX <= 0) {
        maxX = QdrEngineState::width();
    }
    if (maxY <= 0) {
        maxY = QdrEngineState::height();
    }
    // The limits apply to the top left corner, so the frame size comes off first: a maximum of 640
    // with a 32 wide frame allows x up to 608.
    maxX -= sprite.frameWidth;
    maxY -= sprite.frameHeight;
    double x = sprite.get_x() < minX ? minX : sprite.get_x();
    // The maximum is applied last and wins when the range is narrower than the frame: 0 to 20 with
    // a 32 wide frame puts x at -12.
    x = x > maxX ? maxX : x;
    sprite.set_x(x);
    double y = sprite.get_y() < minY ? minY : sprite.get_y();
    y = y > maxY ? maxY : y;
    sprite.set_y(y);
    return sprite;
}

void QdrSpriteUtil::space(const std::vector<qdr::Ref<QdrObject>>& objects, std::int32_t startX,
                          std::int32_t startY, std::optional<std::int32_t> horizontalSpacing,
                          std::optional<std::int32_t> verticalSpacing) {
    const std::int32_t h = horizontalSpacing.value_or(0);
    const std::int32_t v = verticalSpacing.value_or(0);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const qdr::Ref<QdrObject> object = objects[i];
        if (!object) {
            continue;
        }
        // The position follows the list index, so a null entry leaves its gap open: start 10 and
        // spacing 20 with the second entry null gives 10 and 50. An omitted spacing is 0, which
        // lines the objects up on that axis. Plain int32 overflow would be undefined, hence the
        // wrap helpers.
        const auto index = static_cast<std::int32_t>(i);
        object->set_x(qdr::wrapAdd(startX, qdr::wrapMul(index, h)));
        object->set_y(qdr::wrapAdd(startY, qdr::wrapMul(index, v)));
    }
}

// --- Flicker ---------------------------------------------------------------------------------------

qdr::Ref<QdrFlicker> QdrSpriteUtil::flicker(const qdr::Ref<QdrObject>& object, double duration,
                                            double interval, bool endVisibility, bool forceRestart,
                                            QdrFlicker::Callback completionCallback,
                                            QdrFlicker::Callback progressCallback) {
    return QdrFlicker::flicker(object, duration, interval, endVisibility, forceRestart,
                               std::move(completionCallback), std::move(progressCallback));
}

bool QdrSpriteUtil::isFlickering(const qdr::Ref<QdrObject>& object) {
    return QdrFlicker::isFlickering(object.get());
}

// Hands back the caller's own reference, not a new one, so the result is valid only as long as the
// argument.
const qdr::Ref<QdrObject>& QdrSpriteUtil::stopFlickering(const qdr::Ref<QdrObject>& object) {
    QdrFlicker::stopFlickering(object.get());
    return object;
}

// --- Fades -------------------------------------------------------------------------------------------

QdrSprite& QdrSpriteUtil::fadeIn(QdrSprite& sprite, double duration, std::optional<bool> resetAlpha,
                                 Callback onComplete) {
    // Without the reset the fade starts from the present alpha and still takes the full duration:
    // from 0.5 it covers only the remaining half, at half the rate.
    if (resetAlpha.value_or(false)) {
        sprite.set_alpha(0);
    }
    return fade(sprite, 1, duration, std::move(onComplete));
}

QdrSprite& QdrSpriteUtil::fadeOut(QdrSprite& sprite, double duration, Callback onComplete) {
    return fade(sprite, 0, duration, std::move(onComplete));
}

QdrSprite& QdrSpriteUtil::fade(QdrSprite& sprite, double to, double duration, Callback onComplete) {
    qdr::TweenOptions options;
    options.onComplete = std::move(onComplete);
    // The tween holds the sprite while it runs (when the sprite is shared at all).
    QdrSprite* target = &sprite;
    qdr::Ref<QdrSprite> keep = qdr::keepAlive(target);
    // The starting alpha is read now, when the tween is requested. The lambda carries both the raw
    // pointer it writes through and the reference that keeps the sprite alive, so neither depends
    // on this call's locals.
    QdrTween::num(sprite.get_alpha(), to, duration, options,
                  [target, keep](double value) { alphaTween(*target, value); });
    return sprite;
}

void QdrSpriteUtil::alphaTween(QdrSprite& sprite, double value) {
    sprite.set_alpha(value);
}
