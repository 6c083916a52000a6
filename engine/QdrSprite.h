#pragma once

#include "core/Ref.h"
#include "engine/QdrObject.h"
#include "engine/animation/QdrAnimationController.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/QdrGraphicAsset.h"
#include "engine/graphics/frames/QdrFrame.h"
#include "engine/graphics/frames/QdrFramesCollection.h"
#include "engine/math/QdrMatrix.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRect.h"
#include "platform/display/BitmapData.h"
#include "platform/display/BlendMode.h"
#include "platform/geom/ColorTransform.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QdrCamera;

/// The engine's drawable object: a moving object that holds one use of a cached graphic, the frames cut
/// from it, the current frame and an animation controller, and draws that frame, placed by origin, offset,
/// scale, angle and flips and coloured by tint, alpha and blend, into each camera it is on.
///
/// In tile rendering every draw goes through `drawComplex`, which hands the camera one quad. `framePixels`
/// (the current frame as a bitmap of its own, flips and colour applied) is only built for pixel queries,
/// stamps, and sprites that draw from it (`useFramePixels`).
class QdrSprite : public QdrObject {
public:
    /// Which flips a facing direction turns on; a missing field reads as false.
    struct FacingFlip {
        bool x = false;
        bool y = false;
    };
    using Shader = qdr::Ref<QdrRefCounted>;

    QdrSprite();
    ~QdrSprite() override;
    // From a slab of their own, each on a cache line: sprites made in turn lie next to each other, apart from
    // their controllers and rectangles, and the fields read every frame take the same few lines in every
    // sprite. A subclass of another size uses the ordinary heap, as does every sprite in a sanitizer build.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
    void construct(double x_ = 0, double y_ = 0,
                   const std::optional<QdrGraphicAsset>& graphic_ = std::nullopt);

    const QdrClass* get_qdrClass() const override;

    // Lifetime and step.
    void initVars() override;
    void destroy() override;
    void update(double elapsed) override;
    void draw() override;
    void prefetchFields(FramePass pass) const override;
    void prefetchParts(FramePass pass) const override;
    bool isOnScreen(QdrCamera* camera = nullptr) override;
    double set_angle(double value) override;
    virtual qdr::Ref<QdrSprite> clone();
    virtual void updateAnimation(double elapsed);

    // Loading; each returns the sprite itself.
    virtual QdrSprite& loadGraphicFromSprite(QdrSprite& source);
    virtual QdrSprite& loadGraphic(const QdrGraphicAsset& asset, bool animated = false,
                                   std::int32_t width_ = 0, std::int32_t height_ = 0, bool unique = false,
                                   const std::optional<std::string>& key = std::nullopt);
    // A sheet of rotationCount turned copies of the picture (or of square frame `frame` of a one-row
    // strip), cached by key, shown by picking the frame for the angle. A count below 1 changes nothing.
    virtual QdrSprite& loadRotatedGraphic(const QdrGraphicAsset& asset, std::int32_t rotations = 16,
                                          std::int32_t frame_ = -1, bool antiAliasing = false,
                                          bool autoBuffer = false,
                                          const std::optional<std::string>& key = std::nullopt);
    virtual QdrSprite& loadRotatedFrame(const qdr::Ref<QdrFrame>& frame_, std::int32_t rotations = 16,
                                        bool antiAliasing = false, bool autoBuffer = false);
    virtual QdrSprite& makeGraphic(std::int32_t width_, std::int32_t height_,
                                   std::int32_t color_ = static_cast<std::int32_t>(0xFFFFFFFFu),
                                   bool unique = false, const std::optional<std::string>& key = std::nullopt);
    virtual QdrSprite& setFrames(const qdr::Ref<QdrFramesCollection>& collection, bool saveAnimations = true);
    virtual void graphicLoaded() {}

    // Frames and sizes.
    virtual void resetSize();
    virtual void resetFrameSize();
    virtual void resetSizeFromFrame();
    virtual void resetFrame();
    virtual void setGraphicSize(std::int32_t width_ = 0, std::int32_t height_ = 0);
    virtual void updateHitbox();
    virtual void resetHelpers();
    virtual void checkEmptyFrame();
    virtual void centerOffsets(bool adjustPosition = false);
    virtual void centerOrigin();
    virtual qdr::Ref<QdrPoint> getGraphicMidpoint(qdr::Ref<QdrPoint> point = nullptr);
    virtual void setFacingFlip(std::int32_t direction, bool flipX_, bool flipY_);

    // Drawing and colour.
    virtual bool isSimpleRender(QdrCamera* camera = nullptr);
    virtual bool isSimpleRenderBlit(QdrCamera* camera = nullptr);
    virtual void drawSimple(QdrCamera& camera);
    virtual void drawComplex(QdrCamera& camera);
    virtual void updateTrig();
    virtual bool checkFlipX();
    virtual bool checkFlipY();
    virtual void updateColorTransform();
    virtual void setColorTransform(double redMultiplier = 1, double greenMultiplier = 1,
                                   double blueMultiplier = 1, double alphaMultiplier = 1,
                                   std::int32_t redOffset = 0, std::int32_t greenOffset = 0,
                                   std::int32_t blueOffset = 0, std::int32_t alphaOffset = 0);

    // Pixels.
    virtual void drawFrame(bool force = false);
    virtual void calcFrame(bool runOnCpp = false);
    virtual qdr::Ref<platform::BitmapData> updateFramePixels();
    // Raises std::runtime_error "Cannot stamp to or from a QdrSprite with no graphics." when either side
    // has no graphic.
    virtual void stamp(QdrSprite& brush, std::int32_t x_ = 0, std::int32_t y_ = 0);
    virtual bool pixelsOverlapPoint(QdrPoint& point, std::int32_t mask = 0xFF, QdrCamera* camera = nullptr);
    // Positions are returned only when asked for (else none).
    virtual std::optional<std::vector<qdr::Ref<QdrPoint>>>
    replaceColor(std::int32_t color_, std::int32_t newColor, bool fetchPositions = false);

    // Properties.
    qdr::Ref<platform::BitmapData> get_pixels() const;
    virtual qdr::Ref<platform::BitmapData> set_pixels(const qdr::Ref<platform::BitmapData>& pixels);
    const qdr::Ref<QdrFrame>& get_frame() const { return frame; }
    virtual qdr::Ref<QdrFrame> set_frame(const qdr::Ref<QdrFrame>& value);
    const qdr::Ref<QdrFramesCollection>& get_frames() const { return frames; }
    virtual qdr::Ref<QdrFramesCollection> set_frames(const qdr::Ref<QdrFramesCollection>& value);
    const qdr::Ref<QdrGraphic>& get_graphic() const { return graphic; }
    virtual qdr::Ref<QdrGraphic> set_graphic(const qdr::Ref<QdrGraphic>& value);
    const qdr::Ref<QdrRect>& get_clipRect() const { return clipRect; }
    virtual qdr::Ref<QdrRect> set_clipRect(const qdr::Ref<QdrRect>& rect);
    std::int32_t get_facing() const { return facing; }
    virtual std::int32_t set_facing(std::int32_t direction);
    double get_alpha() const { return alpha; }
    virtual double set_alpha(double value);
    std::int32_t get_color() const { return color; }
    virtual std::int32_t set_color(std::int32_t value);
    std::optional<platform::BlendMode> get_blend() const { return blend; }
    virtual std::optional<platform::BlendMode> set_blend(std::optional<platform::BlendMode> value);
    bool get_flipX() const { return flipX; }
    virtual bool set_flipX(bool value);
    bool get_flipY() const { return flipY; }
    virtual bool set_flipY(bool value);
    bool get_antialiasing() const { return antialiasing; }
    virtual bool set_antialiasing(bool value);
    bool get_useFramePixels() const { return useFramePixels; }
    virtual bool set_useFramePixels(bool value);

    // The frame that is drawn: the current frame itself, or the sprite's own derived copy while it is
    // clipped (clipRect) or drawn from its frame pixels; and the private graphic of useFramePixels.
    const qdr::Ref<QdrFrame>& get_drawnFrame() const { return _frame; }
    const qdr::Ref<QdrGraphic>& get_frameGraphic() const { return _frameGraphic; }
    const qdr::Ref<QdrPoint>& get_halfSize() const { return _halfSize; }
    const QdrMatrix& get_matrix() const { return *_matrix; }

    // Kept by the animation controller: `idle` when it has neither a current nor a pre-rotated animation.
    // While `animation` is that idle controller, update and draw do not read it (it would cost each sprite
    // a cache miss a frame).
    void noteAnimationIdle(const QdrAnimationController* controller, bool idle) {
        _idleAnimation = idle ? controller : nullptr;
    }

private:
    bool animationIdle() const { return animation.get() == _idleAnimation; }
    // The drawn frame to derive into: the sprite's own copy, or null (make one) while it draws `frame`.
    qdr::Ref<QdrFrame> ownDrawnFrame() const { return _ownsDrawnFrame ? _frame : nullptr; }
    void dropDrawnFrame();

    // The fields. What a draw reads every frame comes first, right after the object's draw fields: the drawn
    // frame ends the object's fourth line, the animation pair (which a step reads too) starts the fifth, and
    // the rest of what a draw reads ends in the seventh. The rest after it.
protected:
    qdr::Ref<QdrFrame> _frame;

public:
    qdr::Ref<QdrAnimationController> animation;

protected:
    const QdrAnimationController* _idleAnimation = nullptr;

public:
    qdr::Ref<platform::BitmapData> framePixels;
    qdr::Ref<QdrPoint> origin;
    qdr::Ref<QdrPoint> offset;
    qdr::Ref<QdrPoint> scale;
    Shader shader;

protected:
    qdr::Ref<QdrMatrix> _matrix = qdr::make<QdrMatrix>();

public:
    double bakedRotationAngle = 0;
    std::int32_t frameWidth = 0;
    std::int32_t frameHeight = 0;
    bool dirty = true;
    bool useColorTransform = false;

protected:
    bool flipX = false;
    bool flipY = false;
    bool antialiasing = false;
    bool useFramePixels = true;
    bool _angleChanged = true;
    // Whether `_frame` is the sprite's own copy (else it is `frame` itself).
    bool _ownsDrawnFrame = false;
    std::optional<platform::BlendMode> blend;
    double alpha = 1;

public:
    platform::ColorTransform colorTransform;

protected:
    double _sinAngle = 0;
    double _cosAngle = 1;

public:
    std::int32_t numFrames = 0;

protected:
    std::int32_t facing = QdrObject::RIGHT;
    std::int32_t color = 0xffffff;
    qdr::Ref<QdrFrame> frame;
    qdr::Ref<QdrFramesCollection> frames;
    qdr::Ref<QdrGraphic> graphic;
    qdr::Ref<QdrRect> clipRect;
    qdr::Ref<QdrGraphic> _frameGraphic;
    std::int32_t _facingHorizontalMult = 1;
    std::int32_t _facingVerticalMult = 1;
    qdr::Ref<QdrPoint> _halfSize;
    platform::Point _flashPoint;
    platform::Rectangle _flashRect;
    platform::Rectangle _flashRect2;
    platform::Point _flashPointZero;
    std::unordered_map<std::int32_t, FacingFlip> _facingFlip;
};
