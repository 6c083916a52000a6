// Long by design: one class's members (graphic loading, frames, stamping, drawing) sharing private state.
#include "engine/QdrSprite.h"

#include "core/QdrClass.h"
#include "core/QdrNum.h"
#include "core/QdrPrefetch.h"
#include "core/QdrSlab.h"
#include "engine/QdrCamera.h"
#include "engine/animation/QdrAnimationController.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/frames/QdrFrame.h"
#include "engine/graphics/frames/QdrFramesCollection.h"
#include "engine/graphics/frames/QdrImageFrame.h"
#include "engine/graphics/frames/QdrTileFrames.h"
#include "engine/system/QdrEngineState.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/util/LabelValuePair.h"
#include "engine/util/QdrBitmapDataUtil.h"
#include "engine/util/QdrColorTransformUtil.h"
#include "engine/util/QdrDestroyUtil.h"
#include "engine/util/QdrError.h"
#include "engine/util/QdrStringUtil.h"
#include "platform/display/BitmapData.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Square root of 2, the ratio of a square's half diagonal to its half side. isOnScreen multiplies
// the larger half extent by it, so the bound holds at every rotation.
constexpr double kCullRadius = 1.41421356237;
const char* const kDefaultGraphic = "quadrillo/images/logo/default.png";

} // namespace

// Takes sprites from a slab aligned to the cache line. The size is passed on because a derived
// class that inherits this operator asks for more than sizeof(QdrSprite).
void* QdrSprite::operator new(std::size_t size) {
    return QdrSlab::of<QdrSprite, qdr::kCacheLine>().allocate(size);
}

// Must name the same slab, with the same alignment argument, as operator new, and hand back the
// size that was allocated.
void QdrSprite::operator delete(void* p, std::size_t size) noexcept {
    QdrSlab::of<QdrSprite, qdr::kCacheLine>().deallocate(p, size);
}

QdrSprite::QdrSprite() = default;

// The controller is reference counted and was built with a pointer to this sprite, so it can
// outlive the sprite. Telling it to forget the sprite keeps that pointer from dangling.
QdrSprite::~QdrSprite() {
    if (animation) {
        animation->forgetSprite(this);
    }
}

// Without a graphic the sprite starts with no frames, and the first draw loads the default picture
// through checkEmptyFrame.
void QdrSprite::construct(double x_, double y_, const std::optional<QdrGraphicAsset>& graphic_) {
    QdrObject::construct(x_, y_, 0, 0);
    set_useFramePixels(QdrEngineState::renderBlit);
    if (graphic_) {
        loadGraphic(*graphic_);
    }
}

const QdrClass* QdrSprite::get_qdrClass() const {
    return QdrClass::of<QdrSprite>();
}

void QdrSprite::initVars() {
    // Taken before the object's points, which the sprite's drawn points then follow: the points read by
    // every step and those read by every draw each lie together.
    _halfSize = QdrPoint::get(0, 0);
    QdrObject::initVars();
    animation = qdr::make<QdrAnimationController>(this);
    offset = QdrPoint::get(0, 0);
    origin = QdrPoint::get(0, 0);
    scale = QdrPoint::get(1, 1);
    _matrix->identity();
    colorTransform = platform::ColorTransform();
}

// The animation goes first, so set_frames(nullptr) finds no controller to clear.
// set_frames(nullptr) also releases the graphic's use count, which makes the set_graphic call
// after it a no-op. The frame setters take their empty path here and do not touch the points
// already given up.
void QdrSprite::destroy() {
    QdrObject::destroy();
    animation = QdrDestroyUtil::destroy(animation);
    offset = QdrDestroyUtil::put(offset);
    origin = QdrDestroyUtil::put(origin);
    scale = QdrDestroyUtil::put(scale);
    _halfSize = QdrDestroyUtil::put(_halfSize);
    framePixels = QdrDestroyUtil::dispose(framePixels);
    set_blend(std::nullopt);
    set_frames(nullptr);
    set_graphic(nullptr);
    dropDrawnFrame();
    _frameGraphic = QdrDestroyUtil::destroy(_frameGraphic);
    _idleAnimation = nullptr;
    shader = nullptr;
}

// Destroys the drawn frame only when this sprite made it. Otherwise _frame is the collection's own
// frame, which other sprites may be drawing, and only the reference is dropped.
void QdrSprite::dropDrawnFrame() {
    if (_ownsDrawnFrame) {
        _frame = QdrDestroyUtil::destroy(_frame);
    }
    _frame = nullptr;
    _ownsDrawnFrame = false;
}

qdr::Ref<QdrSprite> QdrSprite::clone() {
    qdr::Ref<QdrSprite> copy = qdr::make<QdrSprite>();
    copy->loadGraphicFromSprite(*this);
    return copy;
}

void QdrSprite::update(double elapsed) {
    QdrObject::update(elapsed);
    updateAnimation(elapsed);
}

void QdrSprite::updateAnimation(double elapsed) {
    if (animation && !animationIdle()) {
        // A second reference keeps the controller alive until update returns, even if something
        // run by it clears or replaces animation.
        qdr::Ref<QdrAnimationController> controller = animation;
        controller->update(elapsed);
    }
}

void QdrSprite::prefetchFields(FramePass pass) const {
    if (pass == FramePass::Update) {
        QdrObject::prefetchFields(pass);
        // Covers the members from animation to _idleAnimation as one block of memory, so it
        // depends on their declaration order. A field moved out of that span is no longer fetched
        // ahead of the step.
        qdr::prefetchRange(&animation, &_idleAnimation + 1);
    } else {
        // The flags and position, then the object's draw fields and the sprite's.
        qdr::prefetchRange(this, &angle + 1);
        qdr::prefetchRange(&pixelPerfectRender, &colorTransform + 1);
    }
}

void QdrSprite::prefetchParts(FramePass pass) const {
    if (pass == FramePass::Update) {
        QdrObject::prefetchParts(pass);
        if (!animationIdle()) {
            qdr::prefetchObject(animation.get());
        }
        return;
    }
    qdr::prefetchObject(scrollFactor.get());
    qdr::prefetchObject(offset.get());
    qdr::prefetchObject(origin.get());
    qdr::prefetchObject(scale.get());
    // draw rewrites _point for each camera and drawComplex rebuilds _matrix in place, whereas the
    // points above serve as inputs to that work.
    qdr::prefetchObject(_point.get(), true);
    qdr::prefetchObject(_matrix.get(), true);
}

// --- Loading -----------------------------------------------------------------------------------------

QdrSprite& QdrSprite::loadGraphicFromSprite(QdrSprite& source) {
    // Has to come first: set_frames resets the hitbox, the baked rotation angle and the clip
    // rectangle, all of which are copied from the source below.
    set_frames(source.frames);
    bakedRotationAngle = source.bakedRotationAngle;
    if (bakedRotationAngle > 0) {
        // set_frames made the hitbox as large as a frame, and a baked frame can be larger than the
        // picture it shows. The source's own hitbox is taken over and centred in the frame.
        set_width(source.get_width());
        set_height(source.get_height());
        centerOffsets(false);
    }
    set_antialiasing(source.antialiasing);
    if (animation && source.animation) {
        animation->copyFrom(*source.animation);
    }
    graphicLoaded();
    // Both sprites now refer to the same rectangle object, so a change made through one is seen by
    // the other the next time its frame is set.
    set_clipRect(source.clipRect);
    return *this;
}

// Gets the graphic from the bitmap front end and shows it whole or cut into tiles. If no graphic
// comes back, the sprite keeps what it had. Everything else is reset by set_frames.
QdrSprite& QdrSprite::loadGraphic(const QdrGraphicAsset& asset, bool animated, std::int32_t width_,
                                  std::int32_t height_, bool unique, const std::optional<std::string>& key) {
    qdr::Ref<QdrGraphic> graph =
        QdrEngineState::bitmap() ? QdrEngineState::bitmap()->add(asset, unique, key) : nullptr;
    if (!graph) {
        return *this;
    }
    // Zero means derive the size. An animated strip is taken to hold square tiles as tall as the
    // picture: 64 by 16 gives a width of min(16, 64) = 16 and a height of min(16, 16) = 16, so
    // four tiles. A still picture uses its full size.
    if (width_ == 0) {
        width_ = animated ? graph->height : graph->width;
        width_ = std::min(width_, graph->width);
    }
    if (height_ == 0) {
        height_ = animated ? width_ : graph->height;
        height_ = std::min(height_, graph->height);
    }
    if (animated) {
        set_frames(QdrTileFrames::fromGraphic(graph, QdrPoint::get(width_, height_)));
    } else {
        set_frames(graph->get_imageFrame());
    }
    return *this;
}

// Shows a sheet that holds the picture at evenly spaced angles, so that turning the sprite becomes
// a choice of tile. The sheet is looked up by a composed key first and generated only if absent. A
// negative frame_ uses the whole picture as the brush.
QdrSprite& QdrSprite::loadRotatedGraphic(const QdrGraphicAsset& asset, std::int32_t rotations,
                                         std::int32_t frame_, bool antiAliasing, bool autoBuffer,
                                         const std::optional<std::string>& key) {
    // No rotations means no sheet (and no angle step to divide by).
    if (rotations < 1 || !QdrEngineState::bitmap()) {
        return *this;
    }
    qdr::Ref<QdrGraphic> brushGraphic = QdrEngineState::bitmap()->add(asset, false, key);
    if (!brushGraphic || !brushGraphic->bitmap) {
        return *this;
    }
    qdr::Ref<platform::BitmapData> brush = brushGraphic->bitmap;
    std::string sheetKey = brushGraphic->key.value_or("");
    if (frame_ >= 0) {
        // The strip is read as squares whose side is its height. For 64 by 16, count is 4, and
        // frame_ 5 wraps to 5 % 4 = 1, which is copied from x = 16.
        const std::int32_t size = brush->get_height();
        const std::int32_t count = size > 0 ? brush->get_width() / size : 0;
        // A strip narrower than tall holds no whole square: the picture itself is the brush.
        if (count > 0) {
            if (frame_ >= count) {
                frame_ = frame_ % count;
            }
            sheetKey += ':';
            sheetKey += std::to_string(frame_);
            qdr::Ref<platform::BitmapData> full = brush;
            brush = qdr::make<platform::BitmapData>(size, size, true, 0);
            // _flashRect is only borrowed as the copy window here. The set_frames call below puts
            // it back to the frame's size through resetSize.
            _flashRect.setTo(size * frame_, 0, size, size);
            brush->copyPixels(*full, _flashRect, _flashPointZero);
        }
    }
    // The key grows with each choice: source "ship", square 1, 16 rotations and a buffer give
    // "ship:1:16:true".
    sheetKey += ':';
    sheetKey += std::to_string(rotations);
    sheetKey += autoBuffer ? ":true" : ":false";
    qdr::Ref<QdrGraphic> sheet = QdrEngineState::bitmap()->get(sheetKey);
    if (!sheet) {
        sheet = QdrGraphic::fromBitmapData(
            QdrBitmapDataUtil::generateRotations(*brush, rotations, antiAliasing, autoBuffer), false,
            sheetKey);
    }
    if (!sheet) {
        return *this;
    }
    std::int32_t max = std::max(brush->get_height(), brush->get_width());
    // A square turned by 45 degrees is about 1.41 times as wide, so tiles of 1.5 times the longer
    // side keep its corners. A 32 pixel brush gets 48 pixel tiles.
    if (autoBuffer) {
        max = qdr::toInt32(max * 1.5);
    }
    set_frames(QdrTileFrames::fromGraphic(sheet, QdrPoint::get(max, max)));
    // set_frames sized the hitbox to the enlarged tile. It goes back to the brush's size, with the
    // offset centring it in the tile.
    if (autoBuffer) {
        set_width(brush->get_width());
        set_height(brush->get_height());
        centerOffsets(false);
    }
    // Set after set_frames, which clears it. 16 rotations give steps of 22.5 degrees. A value
    // above 0 also tells the drawing code not to turn the picture a second time.
    bakedRotationAngle = 360.0 / rotations;
    if (animation) {
        animation->createPrerotated();
    }
    return *this;
}

QdrSprite& QdrSprite::loadRotatedFrame(const qdr::Ref<QdrFrame>& frame_, std::int32_t rotations,
                                       bool antiAliasing, bool autoBuffer) {
    if (!frame_ || !frame_->parent || !QdrEngineState::bitmap()) {
        return *this;
    }
    // The key joins the parent graphic's key with the frame's name, or with its rectangle when it
    // has no name, so that different frames of one atlas get different entries.
    const std::string key = frame_->parent->key.value_or("") + ":" +
                            (frame_->name ? *frame_->name : (frame_->frame ? frame_->frame->toString() : ""));
    qdr::Ref<QdrGraphic> graph = QdrEngineState::bitmap()->get(key);
    if (!graph) {
        graph = QdrGraphic::fromBitmapData(frame_->paint(), false, key);
    }
    if (!graph) {
        return *this;
    }
    // The painted bitmap holds just this frame, so -1 makes all of it the brush instead of cutting
    // a square out of it.
    return loadRotatedGraphic(graph, rotations, -1, antiAliasing, autoBuffer);
}

QdrSprite& QdrSprite::makeGraphic(std::int32_t width_, std::int32_t height_, std::int32_t color_, bool unique,
                                  const std::optional<std::string>& key) {
    qdr::Ref<QdrGraphic> graph = QdrEngineState::bitmap()
                                     ? QdrEngineState::bitmap()->create(width_, height_, color_, unique, key)
                                     : nullptr;
    if (graph) {
        set_frames(graph->get_imageFrame());
    }
    return *this;
}

QdrSprite& QdrSprite::setFrames(const qdr::Ref<QdrFramesCollection>& collection, bool saveAnimations) {
    if (!saveAnimations) {
        set_frames(collection);
        return *this;
    }
    // Read before set_frames, which puts the controller's index back to 0.
    const std::int32_t index = animation ? animation->frameIndex : 0;
    set_frames(collection);
    set_frame(collection ? collection->getByIndex(index) : nullptr);
    return *this;
}

// --- Frames and sizes --------------------------------------------------------------------------------

qdr::Ref<QdrFramesCollection> QdrSprite::set_frames(const qdr::Ref<QdrFramesCollection>& value) {
    // Every loader ends up here. Existing animations refer to frames of the old collection, so
    // they are destroyed before it is replaced.
    if (animation) {
        animation->destroyAnimations();
    }
    if (value) {
        set_graphic(qdr::self<QdrGraphic>(value->parent));
        frames = value;
        // Needs frames to be in place already, and must precede resetHelpers, which works from the
        // frame size this call sets.
        set_frame(value->getByIndex(0));
        numFrames = value->get_numFrames();
        // Sets the hitbox to the frame size and centres the origin, so a caller that wants other
        // values has to apply them after set_frames.
        resetHelpers();
        bakedRotationAngle = 0;
        if (animation) {
            // Zeroed before the set_clipRect call below, which picks the current frame again by
            // this index and would otherwise look up an old position in the new collection.
            animation->frameIndex = 0;
        }
        graphicLoaded();
    } else {
        // Cleared before set_frame(nullptr), which falls back to frame 0 for as long as a
        // collection with frames is present.
        frames = nullptr;
        set_frame(nullptr);
        set_graphic(nullptr);
        // The drawn copy would still name the released graphic.
        dropDrawnFrame();
    }
    // A clip belongs to the previous picture. With frames present, this also selects the current
    // frame again, this time unclipped.
    set_clipRect(nullptr);
    return value;
}

// Keeps two references: frame is the collection's frame as chosen, and _frame is what gets drawn,
// either that same object or a private clipped copy. Null selects frame 0 if the collection has
// one, and otherwise returns with _frame untouched.
qdr::Ref<QdrFrame> QdrSprite::set_frame(const qdr::Ref<QdrFrame>& value) {
    frame = value;
    if (value) {
        resetFrameSize();
        dirty = true;
    } else if (frames && frames->get_numFrames() > 0 && numFrames >= 1) {
        frame = frames->getByIndex(0);
        dirty = true;
    } else {
        return nullptr;
    }
    // This graphic was painted from the previous frame. While it exists, updateFramePixels takes
    // the pixels as current, so it has to go when the frame changes.
    if (QdrEngineState::renderTile && _frameGraphic) {
        _frameGraphic = QdrDestroyUtil::destroy(_frameGraphic);
    }
    if (!frame) {
        return nullptr;
    }
    if (clipRect) {
        // The clipped result goes into a frame owned by this sprite, because clipping the shared
        // one would cut the picture for its other users.
        _frame = frame->clipTo(*clipRect, ownDrawnFrame());
        _ownsDrawnFrame = true;
    } else {
        // Drawn as it is: a copy per sprite would cost every draw the copy's own cache lines.
        if (_ownsDrawnFrame) {
            dropDrawnFrame();
        }
        _frame = frame;
    }
    return frame;
}

qdr::Ref<QdrGraphic> QdrSprite::set_graphic(const qdr::Ref<QdrGraphic>& value) {
    qdr::Ref<QdrGraphic> old = graphic; // alive while its count drops
    // The new graphic is counted up before the old one is counted down, and setting the same
    // graphic again changes neither. Going from A with count 2 to B with count 0 leaves A at 1 and
    // B at 1.
    if (value && value != old) {
        value->set_useCount(value->get_useCount() + 1);
    }
    if (old && old != value) {
        old->set_useCount(old->get_useCount() - 1);
    }
    graphic = value;
    return value;
}

qdr::Ref<QdrRect> QdrSprite::set_clipRect(const qdr::Ref<QdrRect>& rect) {
    if (rect) {
        // Rounds halves upwards, so 2.5 becomes 3 and -2.5 becomes -2. The caller's own rectangle
        // is changed, not a copy.
        rect->x = std::floor(rect->x + 0.5);
        rect->y = std::floor(rect->y + 0.5);
        rect->width = std::floor(rect->width + 0.5);
        rect->height = std::floor(rect->height + 0.5);
    }
    clipRect = rect;
    // The clip takes effect only when set_frame builds the clipped copy. After editing the
    // rectangle in place, call this setter again or resetFrame.
    if (frames) {
        set_frame(frames->getByIndex(animation ? animation->frameIndex : 0));
    }
    return rect;
}

void QdrSprite::resetFrameSize() {
    // A missing frame or source size leaves the previous dimensions standing. The source size is
    // used, so the dimensions are not taken from the clip rectangle.
    if (frame && frame->sourceSize) {
        frameWidth = qdr::toInt32(frame->sourceSize->get_x());
        frameHeight = qdr::toInt32(frame->sourceSize->get_y());
    }
    if (_halfSize) {
        _halfSize->set(0.5 * frameWidth, 0.5 * frameHeight);
    }
    resetSize();
}

void QdrSprite::resetSize() {
    // _flashRect is the area that drawSimple copies and that the colour transform covers, so it
    // has to match the frame size.
    _flashRect.setTo(0, 0, frameWidth, frameHeight);
}

void QdrSprite::resetSizeFromFrame() {
    set_width(frameWidth);
    set_height(frameHeight);
}

// Selecting the same frame again rebuilds the drawn frame and marks the pixels dirty.
void QdrSprite::resetFrame() {
    set_frame(frame);
}

void QdrSprite::resetHelpers() {
    resetFrameSize();
    resetSizeFromFrame();
    // _flashRect2 normally spans the whole graphic. stamp narrows it for a moment and then
    // restores it.
    _flashRect2.x = 0;
    _flashRect2.y = 0;
    if (graphic) {
        _flashRect2.width = graphic->width;
        _flashRect2.height = graphic->height;
    }
    centerOrigin();
    // Blitting draws from framePixels, so they are painted at once instead of waiting for the next
    // draw.
    if (QdrEngineState::renderBlit) {
        dirty = true;
        updateFramePixels();
    }
}

void QdrSprite::centerOrigin() {
    if (origin) {
        origin->set(0.5 * frameWidth, 0.5 * frameHeight);
    }
}

// Fits the hitbox to the scaled picture. A 20 by 10 frame at scale 2 gets a 40 by 20 hitbox and
// offset (-10, -5). The picture scales about its centre, now at x + 10 + 10, so it covers x to x +
// 40, exactly the hitbox. The absolute value keeps the size positive for a negative scale.
void QdrSprite::updateHitbox() {
    if (!scale || !offset) {
        return;
    }
    set_width(std::fabs(scale->get_x()) * frameWidth);
    set_height(std::fabs(scale->get_y()) * frameHeight);
    offset->set(-0.5 * (get_width() - frameWidth), -0.5 * (get_height() - frameHeight));
    centerOrigin();
}

// Centres the hitbox in the unscaled frame: a frame 20 wide with a hitbox 10 wide gives offset 5.
// With adjustPosition, x also moves by 5. Drawing subtracts the offset again, so the picture stays
// at the old x while the hitbox shifts.
void QdrSprite::centerOffsets(bool adjustPosition) {
    if (!offset) {
        return;
    }
    offset->set_x((frameWidth - get_width()) * 0.5);
    offset->set_y((frameHeight - get_height()) * 0.5);
    if (adjustPosition) {
        set_x(get_x() + offset->get_x());
        set_y(get_y() + offset->get_y());
    }
}

// Changes only the scale; call updateHitbox afterwards if the hitbox should follow. A size of zero
// or less on one axis copies the other axis's factor to keep the proportions: a 20 by 10 frame
// with (40, 0) gets scale 2 on both axes.
void QdrSprite::setGraphicSize(std::int32_t width_, std::int32_t height_) {
    if ((width_ <= 0 && height_ <= 0) || !scale) {
        return;
    }
    const double sx = static_cast<double>(width_) / frameWidth;
    const double sy = static_cast<double>(height_) / frameHeight;
    scale->set(sx, sy);
    if (width_ <= 0) {
        scale->set_x(sy);
    } else if (height_ <= 0) {
        scale->set_y(sx);
    }
}

// A supplied point is overwritten and returned, and null obtains a new one. The midpoint uses the
// frame size without scale or offset, so it can differ from the hitbox's centre.
qdr::Ref<QdrPoint> QdrSprite::getGraphicMidpoint(qdr::Ref<QdrPoint> point) {
    if (!point) {
        point = QdrPoint::get();
    }
    point->set(get_x() + frameWidth * 0.5, get_y() + frameHeight * 0.5);
    return point;
}

void QdrSprite::setFacingFlip(std::int32_t direction, bool flipX_, bool flipY_) {
    _facingFlip[direction] = FacingFlip{flipX_, flipY_};
}

std::int32_t QdrSprite::set_facing(std::int32_t direction) {
    // A direction with no registered flips still becomes the facing but leaves the current flips
    // as they are.
    const auto it = _facingFlip.find(direction);
    if (it != _facingFlip.end()) {
        const FacingFlip flip = it->second;
        set_flipX(flip.x);
        set_flipY(flip.y);
    }
    facing = direction;
    return direction;
}

void QdrSprite::checkEmptyFrame() {
    if (!_frame) {
        loadGraphic(std::string(kDefaultGraphic));
    }
}

// --- Drawing -----------------------------------------------------------------------------------------

void QdrSprite::draw() {
    checkEmptyFrame();
    // Without even the default picture there is nothing to hand to a camera; nor from a frame whose graphic
    // was destroyed under the sprite (the drawn frame is the shared one, not a copy).
    if (alpha == 0 || !_frame || _frame->type == QdrFrameType::EMPTY || !_frame->parent) {
        return;
    }
    if (dirty) {
        // In tile mode this returns early unless useFramePixels is set. The dirty flag then stays
        // on until something asks for the pixels, such as pixelsOverlapPoint.
        calcFrame(useFramePixels);
    }
    // Read through the owner on every pass instead of copied (a copy costs two atomic count changes per
    // sprite): a list replaced while drawing is then never read after it is freed.
    const QdrCameraList& list = get_cameras();
    for (std::size_t i = 0; list && i < list->size(); ++i) {
        qdr::Ref<QdrCamera> camera = (*list)[i];
        if (!camera || !camera->get_visible() || !camera->get_exists() || !isOnScreen(camera.get())) {
            continue;
        }
        // isOnScreen has already refused a sprite without offset, origin, scale or scrollFactor,
        // so the code below uses the first three unchecked.
        if (!_point || !_frame) {
            return;
        }
        // _point carries the top left corner on this camera into drawSimple or drawComplex. Both
        // modify it, so it is worked out anew for each camera.
        getScreenPosition(_point, camera.get());
        _point->subtractPoint(*offset);
        if (isSimpleRender(camera.get())) {
            drawSimple(*camera);
        } else {
            drawComplex(*camera);
        }
    }
}

// Tests the sprite against the camera's view, using the default camera when given null. Touching
// an edge counts as visible. A missing camera or point gives false.
bool QdrSprite::isOnScreen(QdrCamera* camera) {
    if (!camera) {
        camera = QdrEngineState::camera().get();
    }
    if (!camera || !camera->scroll || !offset || !origin || !scale || !scrollFactor) {
        return false;
    }
    const double left = get_x() - offset->get_x() - scrollFactor->get_x() * camera->scroll->get_x();
    const double top = get_y() - offset->get_y() - scrollFactor->get_y() * camera->scroll->get_y();
    // A baked rotation shows its angle through the chosen tile, so the frame's box does not turn
    // and a plain rectangle test is exact.
    if ((angle == 0 || bakedRotationAngle > 0) && scale->get_x() == 1 && scale->get_y() == 1) {
        return left <= camera->width && left + frameWidth >= 0 && top <= camera->height &&
               top + frameHeight >= 0;
    }
    double rx = _halfSize->get_x();
    double ry = _halfSize->get_y();
    // With the origin off centre, the farthest edge sets the reach: for a frame 20 wide, origin x
    // = 0 gives 20 where a centred origin gives 10.
    if (origin->get_x() != rx) {
        rx = std::max(std::fabs(frameWidth - origin->get_x()), std::fabs(origin->get_x()));
    }
    if (origin->get_y() != ry) {
        ry = std::max(std::fabs(frameHeight - origin->get_y()), std::fabs(origin->get_y()));
    }
    rx *= std::fabs(scale->get_x());
    ry *= std::fabs(scale->get_y());
    // Uses a circle around the origin, which no rotation can leave. Half extents of 20 and 10 give
    // 20 * 1.414 = 28.3, more than the true 22.4, so a sprite near the edge may be drawn
    // needlessly but is not dropped.
    const double r = std::max(rx, ry) * kCullRadius;
    const double cx = left + origin->get_x();
    const double cy = top + origin->get_y();
    return cx + r >= 0 && cx - r <= camera->width && cy + r >= 0 && cy - r <= camera->height;
}

bool QdrSprite::isSimpleRender(QdrCamera* camera) {
    // Tile mode takes the matrix path for every sprite, so drawSimple is reached only when
    // blitting.
    return QdrEngineState::renderTile ? false : isSimpleRenderBlit(camera);
}

bool QdrSprite::isSimpleRenderBlit(QdrCamera* camera) {
    const bool plain = (angle == 0 || bakedRotationAngle > 0) && scale && scale->get_x() == 1 &&
                       scale->get_y() == 1 && !blend;
    if (!plain) {
        return false;
    }
    // Without a camera to ask, the sprite's own setting decides, and an unset one counts as false.
    return camera ? isPixelPerfectRender(camera) : pixelPerfectRender.value_or(false);
}

void QdrSprite::drawSimple(QdrCamera& camera) {
    if (isPixelPerfectRender(&camera)) {
        _point->set(std::floor(_point->get_x()), std::floor(_point->get_y()));
    }
    _flashPoint.x = _point->get_x();
    _flashPoint.y = _point->get_y();
    camera.copyPixels(_frame.get(), framePixels.get(), &_flashRect, _flashPoint, &colorTransform, blend,
                      antialiasing);
}

// Builds the matrix in an order that matters: origin to zero, scale, turn, then move into place.
// For origin (10, 5), _point (100, 50) and scale 2, the corner (0, 0) goes to (-10, -5), then
// (-20, -10), and by adding (110, 55) lands on (90, 45). Scaling before the first move would pivot
// about the corner.
void QdrSprite::drawComplex(QdrCamera& camera) {
    const bool fx = checkFlipX();
    const bool fy = checkFlipY();
    QdrMatrix& m = *_matrix;
    _frame->prepareMatrix(m, 0, fx, fy);
    m.translate(-origin->get_x(), -origin->get_y());
    // A scale of 1 would multiply every entry by 1, which changes none: an unscaled, unturned sprite's
    // matrix is its frame's moved.
    const double sx = scale->get_x();
    const double sy = scale->get_y();
    if (sx != 1 || sy != 1) {
        m.scale(sx, sy);
    }
    if (bakedRotationAngle <= 0) {
        updateTrig();
        if (angle != 0) {
            m.rotateWithTrig(_cosAngle, _sinAngle);
        }
    }
    _point->write(_point->get_x() + origin->get_x(), _point->get_y() + origin->get_y());
    m.translate(_point->get_x(), _point->get_y());
    if (isPixelPerfectRender(&camera)) {
        // Floors only the translation, so the picture starts on a whole pixel while scale and
        // rotation stay exact.
        m.tx = std::floor(m.tx);
        m.ty = std::floor(m.ty);
    }
    camera.drawPixels(_frame.get(), framePixels.get(), *_matrix, &colorTransform, blend, antialiasing,
                      shader);
}

void QdrSprite::updateTrig() {
    // Sine and cosine are recomputed only after set_angle has flagged a change. Code that writes
    // angle directly must set _angleChanged too, or the old rotation is drawn.
    if (_angleChanged) {
        const double radians = std::numbers::pi / 180 * angle;
        _sinAngle = std::sin(radians);
        _cosAngle = std::cos(radians);
        _angleChanged = false;
    }
}

double QdrSprite::set_angle(double value) {
    // Compared before the base setter stores the new value. On a change, the animation runs with
    // zero elapsed time, so the controller can react at once and no playing time passes.
    const bool changed = angle != value;
    QdrObject::set_angle(value);
    if (changed) {
        _angleChanged = true;
        updateAnimation(0);
    }
    return angle;
}

bool QdrSprite::checkFlipX() {
    // Unequal means mirrored, so two flips cancel: flipX true on a frame stored with flipX true
    // draws unmirrored.
    bool result = _frame ? flipX != _frame->flipX : flipX;
    // A mirrored animation mirrors once more.
    if (animation && !animationIdle() && animation->get_curAnim()) {
        result = result != animation->get_curAnim()->flipX;
    }
    return result;
}

bool QdrSprite::checkFlipY() {
    bool result = _frame ? flipY != _frame->flipY : flipY;
    if (animation && !animationIdle() && animation->get_curAnim()) {
        result = result != animation->get_curAnim()->flipY;
    }
    return result;
}

bool QdrSprite::set_flipX(bool value) {
    if (QdrEngineState::renderTile) {
        _facingHorizontalMult = value ? -1 : 1;
    }
    // Keeps a pending repaint and adds one when the flip changes, because flips are painted into
    // framePixels.
    dirty = dirty || flipX != value;
    flipX = value;
    return value;
}

bool QdrSprite::set_flipY(bool value) {
    if (QdrEngineState::renderTile) {
        _facingVerticalMult = value ? -1 : 1;
    }
    dirty = dirty || flipY != value;
    flipY = value;
    return value;
}

double QdrSprite::set_alpha(double value) {
    if (value == alpha) {
        return value;
    }
    // Values outside the range are clamped, so 1.5 is stored as 1.
    alpha = std::clamp(value, 0.0, 1.0);
    updateColorTransform();
    return alpha;
}

std::int32_t QdrSprite::set_color(std::int32_t value) {
    if (value == color) {
        return value;
    }
    color = value;
    updateColorTransform();
    return color;
}

std::optional<platform::BlendMode> QdrSprite::set_blend(std::optional<platform::BlendMode> value) {
    blend = value;
    return value;
}

bool QdrSprite::set_antialiasing(bool value) {
    antialiasing = value;
    return value;
}

// Turns colour and alpha into channel multipliers. Colour 0xff8000 gives red 255 / 255 = 1, green
// 128 / 255 = 0.502 and blue 0. White at full alpha needs no transform, so the flag lets
// updateFramePixels skip that pass.
void QdrSprite::updateColorTransform() {
    useColorTransform = alpha != 1 || color != 0xffffff;
    if (useColorTransform) {
        const auto rgb = static_cast<std::uint32_t>(color);
        QdrColorTransformUtil::setMultipliers(colorTransform, ((rgb >> 16) & 0xff) / 255.0,
                                              ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha);
    } else {
        QdrColorTransformUtil::setMultipliers(colorTransform, 1, 1, 1, 1);
    }
    dirty = true;
}

void QdrSprite::setColorTransform(double redMultiplier, double greenMultiplier, double blueMultiplier,
                                  double alphaMultiplier, std::int32_t redOffset, std::int32_t greenOffset,
                                  std::int32_t blueOffset, std::int32_t alphaOffset) {
    auto channel = [](double m) { return std::clamp(qdr::roundHalfUp(m * 255), 0, 255); };
    // Packs the multipliers into a colour of whole bytes: 0.5 gives 127.5, rounded up to 128, and
    // 2.0 is held at 255.
    set_color(channel(redMultiplier) * 65536 + channel(greenMultiplier) * 256 + channel(blueMultiplier));
    set_alpha(alphaMultiplier);
    // Comes after set_color and set_alpha, since both can rewrite the multipliers through
    // updateColorTransform. Repeating them here restores the exact values, including those above 1
    // that the packed colour cannot hold.
    QdrColorTransformUtil::setMultipliers(colorTransform, redMultiplier, greenMultiplier, blueMultiplier,
                                          alphaMultiplier);
    QdrColorTransformUtil::setOffsets(colorTransform, redOffset, greenOffset, blueOffset, alphaOffset);
    useColorTransform =
        alpha != 1 || color != 0xffffff || redOffset != 0 || greenOffset != 0 || blueOffset != 0;
    dirty = true;
}

// --- Pixels ------------------------------------------------------------------------------------------

void QdrSprite::drawFrame(bool force) {
    // In tile mode the pixels are not kept up by draw unless useFramePixels is set, so they are
    // requested explicitly and force makes no difference.
    if (QdrEngineState::renderTile) {
        dirty = true;
        calcFrame(true);
    } else if (force || dirty) {
        dirty = true;
        calcFrame();
    }
}

void QdrSprite::calcFrame(bool runOnCpp) {
    checkEmptyFrame();
    if (QdrEngineState::renderTile && !runOnCpp) {
        return;
    }
    updateFramePixels();
}

// Paints the drawn frame, with flips and colour applied, into framePixels. Returns the existing
// bitmap when nothing is dirty, and may return null if no frame was ever painted.
qdr::Ref<platform::BitmapData> QdrSprite::updateFramePixels() {
    if (!_frame || !dirty) {
        return framePixels;
    }
    // The private graphic was made from these pixels, so its presence means they are already
    // painted. set_frame discards it when the frame is set again.
    if (QdrEngineState::renderTile && _frameGraphic) {
        dirty = false;
        return framePixels;
    }
    const bool fx = checkFlipX();
    const bool fy = checkFlipY();
    if (!fx && !fy && _frame->type == QdrFrameType::REGULAR) {
        // The existing bitmap is passed in and the result stored back, since paint may return a
        // different one.
        framePixels = _frame->paint(framePixels, &_flashPointZero, false, true);
    } else {
        framePixels = _frame->paintRotatedAndFlipped(framePixels, &_flashPointZero, 0, fx, fy, false, true);
    }
    if (framePixels && useColorTransform) {
        framePixels->colorTransform(_flashRect, colorTransform);
    }
    if (QdrEngineState::renderTile && useFramePixels && framePixels) {
        _frameGraphic = QdrDestroyUtil::destroy(_frameGraphic);
        // Outside the cache, over a copy: the private graphic disposes its bitmap when it goes, and the
        // sprite's own pixels must outlive it.
        _frameGraphic = QdrGraphic::fromBitmapData(framePixels->clone(), false, std::nullopt, false);
        if (_frameGraphic && _frameGraphic->get_imageFrame()) {
            qdr::Ref<QdrFrame> whole = _frameGraphic->get_imageFrame()->get_frame();
            if (whole) {
                // From here on the sprite draws its private pixels through a frame of its own. The
                // shared frame remains in frame, and set_frame returns to it.
                _frame = whole->copyTo(ownDrawnFrame());
                _ownsDrawnFrame = true;
            }
        }
    }
    dirty = false;
    return framePixels;
}

bool QdrSprite::set_useFramePixels(bool value) {
    // Outside tile mode drawing works from framePixels, so the flag is forced on and a request for
    // false returns true.
    if (!QdrEngineState::renderTile) {
        useFramePixels = true;
        return true;
    }
    if (value != useFramePixels) {
        useFramePixels = value;
        // Setting the frame again drops the private graphic and marks the pixels dirty, so the
        // repaint below starts from the collection's frame.
        set_frame(frame);
        if (value) {
            updateFramePixels();
        }
    }
    return value;
}

qdr::Ref<platform::BitmapData> QdrSprite::get_pixels() const {
    return graphic ? graphic->bitmap : nullptr;
}

qdr::Ref<platform::BitmapData> QdrSprite::set_pixels(const qdr::Ref<platform::BitmapData>& pixels) {
    if (!QdrEngineState::bitmap()) {
        return pixels;
    }
    // A bitmap the front end already knows keeps its key and graphic. Only an unknown one is
    // added, under a fresh unique key.
    const std::optional<std::string> key = QdrEngineState::bitmap()->findKeyForBitmap(pixels.get());
    if (!key) {
        set_graphic(QdrEngineState::bitmap()->add(pixels, false, QdrEngineState::bitmap()->getUniqueKey()));
    } else {
        set_graphic(QdrEngineState::bitmap()->get(*key));
    }
    if (graphic) {
        set_frames(graphic->get_imageFrame());
    }
    return pixels;
}

// Paints the brush's current pixels into this sprite's graphic. The bitmap is changed in place, so
// other sprites showing the same graphic display the stamp too.
void QdrSprite::stamp(QdrSprite& brush, std::int32_t x_, std::int32_t y_) {
    // Runs before the checks because it can load the default graphic into an empty brush and fills
    // the framePixels read below.
    brush.drawFrame();
    if (!graphic || !brush.graphic) {
        throw QdrError("Cannot stamp to or from a QdrSprite with no graphics.");
    }
    qdr::Ref<platform::BitmapData> bitmapData = brush.framePixels;
    if (!bitmapData || !frame || !frame->frame || !graphic->bitmap) {
        return;
    }
    // Positions are relative to the current frame, so its place in the sheet is added: with a
    // frame at (32, 0), a stamp at (3, 4) lands at (35, 4).
    const double fx = frame->frame->x;
    const double fy = frame->frame->y;
    if (isSimpleRenderBlit(nullptr)) {
        _flashPoint.x = x_ + fx;
        _flashPoint.y = y_ + fy;
        _flashRect2.width = bitmapData->get_width();
        _flashRect2.height = bitmapData->get_height();
        graphic->bitmap->copyPixels(*bitmapData, _flashRect2, _flashPoint, nullptr, nullptr, true);
        // The rectangle held the brush's size for the copy and goes back to spanning the whole
        // graphic.
        _flashRect2.width = graphic->bitmap->get_width();
        _flashRect2.height = graphic->bitmap->get_height();
    } else {
        // The matrix is shared with drawComplex, so it is cleared first. The steps then turn and
        // scale the brush about its own origin.
        _matrix->identity();
        _matrix->translate(-brush.origin->get_x(), -brush.origin->get_y());
        _matrix->scale(brush.scale->get_x(), brush.scale->get_y());
        if (brush.angle != 0) {
            _matrix->rotate(brush.angle * (std::numbers::pi / 180));
        }
        _matrix->translate(x_ + fx + brush.origin->get_x(), y_ + fy + brush.origin->get_y());
        graphic->bitmap->draw(*bitmapData, _matrix.get(), nullptr,
                              brush.blend.value_or(platform::BlendMode::NORMAL), nullptr, brush.antialiasing);
    }
    // When blitting, framePixels are a copy of the graphic, so the stamp shows only after they are
    // repainted.
    if (QdrEngineState::renderBlit) {
        dirty = true;
        calcFrame();
    }
}

// Tests one pixel of the unscaled, unturned frame. The point is passed to putWeak exactly once on
// every path, after its last read, so callers should not count on a weak point afterwards.
bool QdrSprite::pixelsOverlapPoint(QdrPoint& point, std::int32_t mask, QdrCamera* camera) {
    if (!camera) {
        camera = QdrEngineState::camera().get();
    }
    if (!camera || !camera->scroll || !_point || !offset) {
        point.putWeak();
        return false;
    }
    getScreenPosition(_point, camera);
    _point->subtractPoint(*offset);
    // Converts the point to frame coordinates. With scroll 0 and the picture's corner at (100,
    // 50), the point (105, 52) reads pixel (5, 2).
    _flashPoint.x = point.get_x() - camera->scroll->get_x() - _point->get_x();
    _flashPoint.y = point.get_y() - camera->scroll->get_y() - _point->get_y();
    point.putWeak();
    if (_flashPoint.x < 0 || _flashPoint.x > frameWidth || _flashPoint.y < 0 || _flashPoint.y > frameHeight) {
        return false;
    }
    // Paints now if needed, since tile mode may have left the pixels dirty.
    qdr::Ref<platform::BitmapData> bitmap = updateFramePixels();
    if (!bitmap) {
        return false;
    }
    // One past the last column or row reads as transparent.
    const auto pixel = static_cast<std::uint32_t>(
        bitmap->getPixel32(qdr::toInt32(_flashPoint.x), qdr::toInt32(_flashPoint.y)));
    // The pixel's alpha byte is weighted by the sprite's alpha: 200 at alpha 0.5 gives 100, which
    // misses a mask of 128.
    return ((pixel >> 24) & 0xFF) * alpha >= mask;
}

std::optional<std::vector<qdr::Ref<QdrPoint>>>
QdrSprite::replaceColor(std::int32_t color_, std::int32_t newColor, bool fetchPositions) {
    if (!graphic || !graphic->bitmap) {
        return std::nullopt;
    }
    // Recolours the graphic's bitmap in place, so the change reaches every sprite that shares it.
    std::optional<std::vector<qdr::Ref<QdrPoint>>> positions =
        QdrBitmapDataUtil::replaceColor(*graphic->bitmap, color_, newColor, fetchPositions);
    if (!fetchPositions) {
        return std::nullopt;
    }
    if (!positions) {
        // A caller that asked for positions gets an empty list when none were returned, which sets
        // that case apart from having no bitmap.
        positions.emplace();
    }
    dirty = true;
    return positions;
}
