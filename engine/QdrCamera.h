#pragma once

#include "core/Ref.h"
#include "engine/QdrBasic.h"
#include "engine/QdrCameraFollowStyle.h"
#include "engine/math/QdrMatrix.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRect.h"
#include "engine/system/QdrStaticSlot.h"
#include "engine/util/QdrAxes.h"
#include "platform/display/BlendMode.h"
#include "platform/display/Sprite.h"
#include "platform/filters/BitmapFilter.h"
#include "platform/geom/ColorTransform.h"
#include "platform/geom/Matrix.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QdrDrawBaseItem;
class QdrDrawTilesItem;
class QdrDrawTrianglesItem;
class QdrFrame;
class QdrGraphic;
class QdrObject;
namespace platform {
class BitmapData;
class Graphics;
class Point;
class Rectangle;
} // namespace platform

/// One view of the world: a rectangle of the game screen with a scroll position, zoom, alpha, angle and
/// tint, following a target inside optional scroll bounds, with flash, fade and shake effects.
///
/// Display tree: `flashSprite` (centre of the view on the screen, rotated by `angle`) holds `_scrollRect`
/// (clips to the scaled view size), which holds `canvas`, the surface every draw item, the background and
/// the effect overlays draw on, in game pixels, scaled by the zoom about the view's centre.
///
/// Drawing: sprites hand frames to `drawPixels` / `copyPixels`; consecutive draws with the same graphic,
/// colouring, offsets flag, blend, smoothing and shader share one draw item, and `render` issues one
/// platform call per item in the order the batches were started. Items are recycled through free lists
/// shared by all cameras, so a steady frame allocates nothing on the draw path.
class QdrCamera : public QdrBasic {
public:
    using Callback = std::function<void()>;
    using Shader = qdr::Ref<QdrRefCounted>;

    QdrCamera();
    ~QdrCamera() override;
    void construct(std::int32_t x_ = 0, std::int32_t y_ = 0, std::int32_t width_ = 0,
                   std::int32_t height_ = 0, double zoom_ = 0);

    const QdrClass* get_qdrClass() const override;

    // Zoom used when a camera is given zoom 0 (QdrG.init sets it to the game's zoom).
    static double& defaultZoom() { return defaultZoomSlot.value; }
    // The camera front end's list; objects whose own list is null draw to these. The same list object as
    // the front end's, so changes show through every holder.
    static QdrCameraList& defaultCameras() { return defaultCamerasSlot.value; }

private:
    static QdrStaticSlot<double> defaultZoomSlot;
    static QdrStaticSlot<QdrCameraList> defaultCamerasSlot;

public:
    // Free draw items, shared by all cameras.
    static qdr::Ref<QdrDrawTilesItem>& storageTilesHead();
    static qdr::Ref<QdrDrawTrianglesItem>& storageTrianglesHead();

    // Position of the top-left corner on the game screen, written through set_x / set_y.
    double x = 0;
    double y = 0;
    double scaleX = 0;
    double scaleY = 0;
    double totalScaleX = 0;
    double totalScaleY = 0;
    std::optional<QdrCameraFollowStyle> style;
    // Kept alive while followed; dropped in destroy.
    qdr::Ref<QdrObject> target;
    qdr::Ref<QdrPoint> targetOffset;
    double followLerp = 1;
    qdr::Ref<QdrRect> deadzone;
    std::optional<double> minScrollX;
    std::optional<double> maxScrollX;
    std::optional<double> minScrollY;
    std::optional<double> maxScrollY;
    qdr::Ref<QdrPoint> scroll;
    std::int32_t bgColor = 0;
    bool useBgAlphaBlending = false;
    qdr::Ref<platform::Sprite> flashSprite;
    bool pixelPerfectRender = false;
    // View size in game pixels, written through set_width / set_height (always > 0).
    std::int32_t width = 0;
    std::int32_t height = 0;
    double zoom = 1;
    double alpha = 1;
    double angle = 0;
    std::int32_t color = static_cast<std::int32_t>(0xFFFFFFFFu);
    bool antialiasing = false;
    qdr::Ref<QdrPoint> followLead;
    bool filtersEnabled = true;
    double initialZoom = 1;
    qdr::Ref<platform::Sprite> canvas;

    void destroy() override;
    void update(double elapsed) override;
    bool set_visible(bool value) override;

    // Draw stack.
    // The camera's current quad batch (extended or newly started), held by the camera until the next one.
    virtual const qdr::Ref<QdrDrawTilesItem>&
    startQuadBatch(QdrGraphic* graphic, bool colored, bool hasColorOffsets = false,
                   std::optional<platform::BlendMode> blend = std::nullopt, bool smooth = false,
                   const Shader& shader = nullptr);
    virtual qdr::Ref<QdrDrawTrianglesItem>
    startTrianglesBatch(QdrGraphic* graphic, bool smoothing = false, bool colored = false,
                        std::optional<platform::BlendMode> blend = std::nullopt);
    virtual qdr::Ref<QdrDrawTrianglesItem>
    getNewDrawTrianglesItem(QdrGraphic* graphic, bool smooth = false, bool colored = false,
                            std::optional<platform::BlendMode> blend = std::nullopt);
    virtual void clearDrawStack();
    virtual void render();
    virtual void drawPixels(QdrFrame* frame, platform::BitmapData* pixels, const platform::Matrix& matrix,
                            const platform::ColorTransform* transform = nullptr,
                            std::optional<platform::BlendMode> blend = std::nullopt, bool smoothing = false,
                            const Shader& shader = nullptr);
    virtual void copyPixels(QdrFrame* frame, platform::BitmapData* pixels,
                            const platform::Rectangle* sourceRect, const platform::Point& destPoint,
                            const platform::ColorTransform* transform = nullptr,
                            std::optional<platform::BlendMode> blend = std::nullopt, bool smoothing = false,
                            const Shader& shader = nullptr);
    virtual void drawTriangles(QdrGraphic* graphic, std::span<const double> vertices,
                               std::span<const int> indices, std::span<const double> uvtData,
                               std::span<const std::int32_t> colors = {}, QdrPoint* position = nullptr,
                               std::optional<platform::BlendMode> blend = std::nullopt, bool repeat = false,
                               bool smoothing = false);
    virtual void fill(std::int32_t color_, bool blendAlpha = true, double fillAlpha = 1,
                      platform::Graphics* graphics = nullptr);

    // Follow, scroll bounds and effects.
    virtual void updateScroll();
    virtual void updateFollow();
    virtual void updateFlash(double elapsed);
    virtual void updateFade(double elapsed);
    virtual void completeFade();
    virtual void updateShake(double elapsed);
    virtual void follow(const qdr::Ref<QdrObject>& targetObject,
                        QdrCameraFollowStyle followStyle = QdrCameraFollowStyle::LOCKON,
                        std::optional<double> lerp = std::nullopt);
    virtual void snapToTarget();
    virtual void focusOn(QdrPoint& point);
    virtual void flash(std::int32_t color_ = static_cast<std::int32_t>(0xFFFFFFFFu), double duration = 1,
                       Callback onComplete = nullptr, bool force = false);
    virtual void fade(std::int32_t color_ = static_cast<std::int32_t>(0xFF000000u), double duration = 1,
                      bool fadeIn = false, Callback onComplete = nullptr, bool force = false);
    virtual void shake(double intensity = 0.05, double duration = 0.5, Callback onComplete = nullptr,
                       bool force = true, std::optional<QdrAxes> axes = std::nullopt);
    virtual void stopFX();
    virtual void setFilters(std::optional<std::vector<qdr::Ref<platform::BitmapFilter>>> filters);
    virtual QdrCamera& copyFrom(QdrCamera& camera);
    virtual void drawFX();
    virtual void setScrollBoundsRect(double x_ = 0, double y_ = 0, double width_ = 0, double height_ = 0,
                                     bool updateWorld = false);
    virtual void setScrollBounds(std::optional<double> minX, std::optional<double> maxX,
                                 std::optional<double> minY, std::optional<double> maxY);

    // Geometry.
    virtual void updateFlashSpritePosition();
    virtual void updateFlashOffset();
    virtual void updateScrollRect();
    virtual void updateInternalSpritePositions();
    virtual void checkResize() {}
    virtual void setSize(std::int32_t width_, std::int32_t height_);
    virtual void setPosition(double x_ = 0, double y_ = 0);
    virtual void setScale(double x_, double y_);
    virtual void onResize();
    virtual bool containsPoint(const QdrPoint& point, double width_ = 0, double height_ = 0) const;
    virtual double set_followLerp(double value);
    // A value that is not positive, or unchanged, is refused but still returned.
    virtual std::int32_t set_width(std::int32_t value);
    virtual std::int32_t set_height(std::int32_t value);
    virtual double set_zoom(double value);
    virtual double set_alpha(double value);
    virtual double set_angle(double value);
    virtual std::int32_t set_color(std::int32_t value);
    virtual bool set_antialiasing(bool value);
    virtual double set_x(double value);
    virtual double set_y(double value);

    // Read-only views of the effect state, the draw stack and the display tree.
    double get_fxFlashAlpha() const { return _fxFlashAlpha; }
    double get_fxFadeAlpha() const { return _fxFadeAlpha; }
    bool get_fxFadeCompleted() const { return _fxFadeCompleted; }
    double get_fxShakeDuration() const { return _fxShakeDuration; }
    const qdr::Ref<QdrPoint>& get_scrollTarget() const { return _scrollTarget; }
    const qdr::Ref<QdrPoint>& get_flashOffset() const { return _flashOffset; }
    const qdr::Ref<platform::Sprite>& get_scrollRectSprite() const { return _scrollRect; }
    const qdr::Ref<QdrDrawBaseItem>& get_headOfDrawStack() const { return _headOfDrawStack; }
    const qdr::Ref<QdrDrawBaseItem>& get_currentDrawItem() const { return _currentDrawItem; }
    const platform::Matrix& get_transform() const { return _transform; }
    const std::optional<std::vector<qdr::Ref<platform::BitmapFilter>>>& get_filters() const {
        return _filters;
    }

private:
    // Takes an item from a free list (reset) or makes one, then links it on top of the draw stack.
    template <class Item> qdr::Ref<Item> newItem(qdr::Ref<Item>& storageHead, qdr::Ref<Item>& typedHead);
    void pushItem(const qdr::Ref<QdrDrawBaseItem>& item);

    qdr::Ref<QdrPoint> _flashOffset;
    std::int32_t _fxFlashColor = 0;
    double _fxFlashDuration = 0;
    Callback _fxFlashComplete;
    double _fxFlashAlpha = 0;
    std::int32_t _fxFadeColor = 0;
    qdr::Ref<QdrPoint> _lastTargetPosition;
    qdr::Ref<QdrPoint> _scrollTarget;
    double _fxFadeDuration = 0;
    bool _fxFadeIn = false;
    Callback _fxFadeComplete;
    bool _fxFadeCompleted = true;
    double _fxFadeAlpha = 0;
    double _fxShakeIntensity = 0;
    double _fxShakeDuration = 0;
    Callback _fxShakeComplete;
    QdrAxes _fxShakeAxes = QdrAxes::XY;
    qdr::Ref<QdrPoint> _point;
    std::optional<std::vector<qdr::Ref<platform::BitmapFilter>>> _filters;
    qdr::Ref<platform::Sprite> _scrollRect;
    qdr::Ref<QdrRect> _bounds;
    platform::Matrix _transform;
    qdr::Ref<QdrMatrix> _helperMatrix = qdr::make<QdrMatrix>();
    qdr::Ref<QdrDrawBaseItem> _currentDrawItem;
    qdr::Ref<QdrDrawBaseItem> _headOfDrawStack;
    qdr::Ref<QdrDrawTilesItem> _headTiles;
    qdr::Ref<QdrDrawTrianglesItem> _headTriangles;
};
