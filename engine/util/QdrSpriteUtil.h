#pragma once

#include "core/Ref.h"
#include "engine/effects/QdrFlicker.h"
#include "engine/math/QdrPoint.h"
#include "engine/system/QdrAssets.h"
#include "engine/tweens/TweenOptions.h"
#include "engine/util/QdrColor.h"
#include "platform/display/BlendMode.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/geom/ColorTransform.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Rectangle.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QdrObject;
class QdrSprite;

/// Static helpers for sprites: vector shapes painted into a sprite's own bitmap (built on one shared
/// off-screen canvas and rasterised with a single draw), fills, alpha masks, keeping sprites on the screen,
/// laying objects out in a row, and fades.
///
/// A shape paints the sprite's `pixels`, the bitmap of its graphic: every sprite sharing that graphic shows
/// the change. Line and draw styles are records of optional fields; the operations write the defaults they
/// pick into a record the caller passes, so the caller sees them afterwards.
class QdrSpriteUtil {
public:
    /// How a shape's outline is stroked; an unset field takes the operation's default.
    struct LineStyle {
        std::optional<double> thickness;
        std::optional<QdrColor> color;
        std::optional<bool> pixelHinting;
        std::optional<std::string> scaleMode;
        std::optional<std::string> capsStyle;
        std::optional<std::string> jointStyle;
        std::optional<double> miterLimit;
    };
    /// How a shape is drawn into the sprite's bitmap; an unset field takes the operation's default.
    struct DrawStyle {
        std::optional<platform::Matrix> matrix;
        std::optional<platform::ColorTransform> colorTransform;
        std::optional<platform::BlendMode> blendMode;
        std::optional<platform::Rectangle> clipRect;
        std::optional<bool> smoothing;
    };
    using Callback = qdr::TweenOptions::Callback;

    QdrSpriteUtil() = delete;

    // The shared canvas (never on the display list) and its graphics.
    static platform::Sprite& flashGfxSprite();
    static platform::Graphics& flashGfx();

    // Drawing pipeline. A fill colour of exactly 0 means no fill; a colour goes to the canvas as its RGB
    // with alpha (colour >> 24) / 255.
    static void beginDraw(QdrColor fillColor, LineStyle* lineStyle = nullptr);
    // Nothing without a style; a style without colour draws black (not written back). Missing thickness,
    // pixel hinting and miter limit are written back as 1, false and 3.
    static void setLineStyle(LineStyle* lineStyle);
    // Completes the record with thickness 1 and white where missing; with none, a new such record.
    static LineStyle getDefaultLineStyle(LineStyle* lineStyle);
    static QdrSprite& endDraw(QdrSprite& sprite, DrawStyle* drawStyle = nullptr);
    // Rasterises the canvas into the sprite's pixels (smoothing written back as false when missing) and
    // marks the sprite dirty.
    static QdrSprite& updateSpriteGraphic(QdrSprite& sprite, DrawStyle* drawStyle = nullptr);

    // Shapes, in the pixel space of the sprite's bitmap. Without a line style only lines and curves get an
    // outline (white, 1 pixel).
    static QdrSprite& drawLine(QdrSprite& sprite, double startX, double startY, double endX, double endY,
                               LineStyle* lineStyle = nullptr, DrawStyle* drawStyle = nullptr);
    static QdrSprite& drawCurve(QdrSprite& sprite, double startX, double startY, double controlX,
                                double controlY, double endX, double endY, QdrColor fillColor = 0,
                                LineStyle* lineStyle = nullptr, DrawStyle* drawStyle = nullptr);
    static QdrSprite& drawRect(QdrSprite& sprite, double x, double y, double width, double height,
                               QdrColor fillColor = 0xFFFFFFFFu, LineStyle* lineStyle = nullptr,
                               DrawStyle* drawStyle = nullptr);
    static QdrSprite& drawRoundRect(QdrSprite& sprite, double x, double y, double width, double height,
                                    double ellipseWidth, double ellipseHeight,
                                    QdrColor fillColor = 0xFFFFFFFFu, LineStyle* lineStyle = nullptr,
                                    DrawStyle* drawStyle = nullptr);
    // x or y of exactly -1 takes the centre of the frame; a radius below 1 half the frame's shorter side.
    static QdrSprite& drawCircle(QdrSprite& sprite, double x = -1, double y = -1, double radius = -1,
                                 QdrColor fillColor = 0xFFFFFFFFu, LineStyle* lineStyle = nullptr,
                                 DrawStyle* drawStyle = nullptr);
    // (x, y) is the top-left corner of the bounding box.
    static QdrSprite& drawEllipse(QdrSprite& sprite, double x, double y, double width, double height,
                                  QdrColor fillColor = 0xFFFFFFFFu, LineStyle* lineStyle = nullptr,
                                  DrawStyle* drawStyle = nullptr);
    // An isosceles triangle pointing up, as wide as it is high.
    static QdrSprite& drawTriangle(QdrSprite& sprite, double x, double y, double height,
                                   QdrColor fillColor = 0xFFFFFFFFu, LineStyle* lineStyle = nullptr,
                                   DrawStyle* drawStyle = nullptr);
    // The vertices in order, without a closing segment; the array is left as it was. No vertices: nothing.
    static QdrSprite& drawPolygon(QdrSprite& sprite, std::vector<qdr::Ref<QdrPoint>>& vertices,
                                  QdrColor fillColor = 0xFFFFFFFFu, LineStyle* lineStyle = nullptr,
                                  DrawStyle* drawStyle = nullptr);

    // The whole bitmap in one colour, alpha included.
    static QdrSprite& fill(QdrSprite& sprite, QdrColor fillColor);
    // A copy of the source with the mask's alpha becomes the output's pixels; null (nothing changed) when
    // either does not resolve to a bitmap.
    static QdrSprite* alphaMask(QdrSprite& output, const QdrBitmapSource& source,
                                const QdrBitmapSource& mask);
    static QdrSprite& alphaMaskQdrSprite(QdrSprite& sprite, QdrSprite& mask, QdrSprite& output);

    // Keeping sprites on the game screen, through the position setters.
    static QdrSprite& screenWrap(QdrSprite& sprite, bool left = true, bool right = true, bool top = true,
                                 bool bottom = true);
    // A high bound of 0 or less is the game's size; when a low bound exceeds its high one, the high wins.
    static QdrSprite& bound(QdrSprite& sprite, double minX = 0, double maxX = 0, double minY = 0,
                            double maxY = 0);
    // Object i goes to (startX + i * horizontal, startY + i * vertical); a missing spacing is 0. Null entries
    // are skipped.
    static void space(const std::vector<qdr::Ref<QdrObject>>& objects, std::int32_t startX,
                      std::int32_t startY, std::optional<std::int32_t> horizontalSpacing = std::nullopt,
                      std::optional<std::int32_t> verticalSpacing = std::nullopt);

    // Flicker effects, forwarded to QdrFlicker with the same defaults.
    static qdr::Ref<QdrFlicker> flicker(const qdr::Ref<QdrObject>& object, double duration = 1,
                                        double interval = 0.04, bool endVisibility = true,
                                        bool forceRestart = true,
                                        QdrFlicker::Callback completionCallback = nullptr,
                                        QdrFlicker::Callback progressCallback = nullptr);
    static bool isFlickering(const qdr::Ref<QdrObject>& object);
    // Returns the object it was given.
    static const qdr::Ref<QdrObject>& stopFlickering(const qdr::Ref<QdrObject>& object);

    // Alpha tweens on the global tween manager; each returns the sprite.
    static QdrSprite& fadeIn(QdrSprite& sprite, double duration = 1,
                             std::optional<bool> resetAlpha = std::nullopt, Callback onComplete = nullptr);
    static QdrSprite& fadeOut(QdrSprite& sprite, double duration = 1, Callback onComplete = nullptr);
    static void alphaTween(QdrSprite& sprite, double value);

private:
    static void startFill(QdrColor fillColor);
    static QdrSprite& fade(QdrSprite& sprite, double to, double duration, Callback onComplete);
};
