// Long by design: the camera's follow, effects (flash, fade, shake) and its display tree share private state.
#include "engine/QdrCamera.h"

#include "core/QdrClass.h"
#include "engine/QdrObject.h"
#include "engine/QdrSprite.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/frames/QdrFrame.h"
#include "engine/graphics/tile/QdrDrawTilesItem.h"
#include "engine/graphics/tile/QdrDrawTrianglesItem.h"
#include "engine/math/QdrMath.h"
#include "engine/math/QdrRandom.h"
#include "engine/math/QdrRect.h"
#include "engine/system/QdrEngineState.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "engine/system/scaleModes/BaseScaleMode.h"
#include "engine/util/QdrColorTransformUtil.h"
#include "engine/util/QdrDestroyUtil.h"
#include "platform/display/Graphics.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"

#include <algorithm>
#include <cmath>

// Zero here makes set_zoom(0) store zero until a default zoom has been set.
QDR_STATE_SLOT QdrStaticSlot<double> QdrCamera::defaultZoomSlot{"QdrCamera::defaultZoom", [] { return 0.0; }};
// Starts as an empty list, not null, so objects without a list of their own have a list object to
// return.
QDR_STATE_SLOT QdrStaticSlot<QdrCameraList> QdrCamera::defaultCamerasSlot{
    "QdrCamera::defaultCameras", [] { return std::make_shared<std::vector<qdr::Ref<QdrCamera>>>(); }};

namespace {

// Falls back to 1 while no scale mode or scale point exists, which leaves camera geometry in plain
// game units.
double windowScaleX() {
    const qdr::Ref<qdr::BaseScaleMode>& mode = QdrEngineState::scaleMode();
    return mode && mode->scale ? mode->scale->get_x() : 1.0;
}

double windowScaleY() {
    const qdr::Ref<qdr::BaseScaleMode>& mode = QdrEngineState::scaleMode();
    return mode && mode->scale ? mode->scale->get_y() : 1.0;
}

// The largest useful followLerp. updateFollow multiplies followLerp by framerate / 60, so this
// value always becomes a factor of exactly 1: at 120 updates per second it is 0.5, and 0.5 * 120 /
// 60 = 1.
double maxLerp() {
    return 60.0 / QdrEngineState::updateFramerate;
}

} // namespace

QdrCamera::QdrCamera() = default;
QdrCamera::~QdrCamera() {
    // The draw stack links its items both ways (older.next, newer.nextTyped); a camera dropped without
    // destroy must still hand them back, or the pair keeps itself alive.
    clearDrawStack();
}

namespace {
// Heads of the free lists of draw items, chained through nextTyped. They are shared by all
// cameras, so an item released by one camera can be reused by another.
QDR_BASE_SLOT QdrStaticSlot<qdr::Ref<QdrDrawTilesItem>> cameraTilesHead{
    "QdrCamera::storageTilesHead", [] { return qdr::Ref<QdrDrawTilesItem>(); },
    QdrStaticRegistry::Kind::BASE};
QDR_BASE_SLOT QdrStaticSlot<qdr::Ref<QdrDrawTrianglesItem>> cameraTrianglesHead{
    "QdrCamera::storageTrianglesHead", [] { return qdr::Ref<QdrDrawTrianglesItem>(); },
    QdrStaticRegistry::Kind::BASE};
} // namespace

// Handed out by reference because newItem pops from the list and clearDrawStack pushes onto it by
// assigning the head.
qdr::Ref<QdrDrawTilesItem>& QdrCamera::storageTilesHead() {
    return cameraTilesHead.value;
}

qdr::Ref<QdrDrawTrianglesItem>& QdrCamera::storageTrianglesHead() {
    return cameraTrianglesHead.value;
}

void QdrCamera::construct(std::int32_t x_, std::int32_t y_, std::int32_t width_, std::int32_t height_,
                          double zoom_) {
    // The points and sprites are made before the setters below run. The update methods skip null
    // members, so a setter called too early would leave the display tree unplaced without any
    // error.
    _bounds = QdrRect::get();
    _scrollRect = qdr::make<platform::Sprite>();
    initialZoom = 1;
    _point = QdrPoint::get();
    _fxShakeAxes = QdrAxes::XY;
    _fxFadeCompleted = true;
    _scrollTarget = QdrPoint::get();
    _flashOffset = QdrPoint::get();
    filtersEnabled = true;
    followLead = QdrPoint::get();
    flashSprite = qdr::make<platform::Sprite>();
    scroll = QdrPoint::get();
    followLerp = maxLerp();
    targetOffset = QdrPoint::get();
    QdrBasic::construct();
    set_x(x_);
    set_y(y_);
    // A size of zero or less means the full game size. set_width itself ignores such values, so
    // the choice has to be made here.
    set_width(width_ > 0 ? width_ : QdrEngineState::width());
    set_height(height_ > 0 ? height_ : QdrEngineState::height());
    flashSprite->addChild(_scrollRect);
    // An empty clip rectangle is installed first because updateScrollRect does nothing for a
    // sprite that has none.
    _scrollRect->set_scrollRect(platform::Rectangle(0, 0, 0, 0));
    pixelPerfectRender = QdrEngineState::renderBlit;
    canvas = qdr::make<platform::Sprite>();
    _scrollRect->addChild(canvas);
    _transform.identity();
    set_color(static_cast<std::int32_t>(0xFFFFFFFFu));
    set_zoom(zoom_);
    // set_zoom ran while initialZoom was still 1, so the layout is recomputed below. With width
    // 320, zoom 2 and window scale 1, the clip width goes from 320 to 640 and the canvas x from
    // -160 to 0.
    initialZoom = zoom;
    updateScrollRect();
    updateFlashOffset();
    updateFlashSpritePosition();
    updateInternalSpritePositions();
    bgColor = QdrEngineState::cameras() ? QdrEngineState::cameras()->get_bgColor()
                                        : static_cast<std::int32_t>(0xFF000000u);
}

const QdrClass* QdrCamera::get_qdrClass() const {
    return QdrClass::of<QdrCamera>();
}

void QdrCamera::destroy() {
    // The null checks let a second destroy pass through, since the sprites are cleared further
    // down.
    if (flashSprite && _scrollRect) {
        QdrDestroyUtil::removeChild(flashSprite, _scrollRect);
    }
    if (canvas) {
        QdrDestroyUtil::removeChild(_scrollRect, canvas);
        canvas->removeChildren();
        canvas = nullptr;
    }
    if (_headOfDrawStack) {
        clearDrawStack();
    }
    // Every pooled value goes back, so repeated camera resets do not drain the pools.
    _bounds = QdrDestroyUtil::put(_bounds);
    scroll = QdrDestroyUtil::put(scroll);
    targetOffset = QdrDestroyUtil::put(targetOffset);
    deadzone = QdrDestroyUtil::put(deadzone);
    followLead = QdrDestroyUtil::put(followLead);
    _point = QdrDestroyUtil::put(_point);
    _scrollTarget = QdrDestroyUtil::put(_scrollTarget);
    _flashOffset = QdrDestroyUtil::put(_flashOffset);
    _lastTargetPosition = QdrDestroyUtil::put(_lastTargetPosition);
    target = nullptr;
    flashSprite = nullptr;
    _scrollRect = nullptr;
    // Dropping the callbacks releases whatever they captured, which could otherwise live as long
    // as this camera object.
    _fxFlashComplete = nullptr;
    _fxFadeComplete = nullptr;
    _fxShakeComplete = nullptr;
    QdrBasic::destroy();
}

// --- Geometry ----------------------------------------------------------------------------------------

void QdrCamera::setScale(double x_, double y_) {
    scaleX = x_;
    scaleY = y_;
    // The total scale joins the camera's zoom with the window scale: zoom 2 in a window scaled by
    // 1.5 gives 3. It is stored, so a change of window scale only arrives through another call,
    // which onResize makes.
    totalScaleX = x_ * windowScaleX();
    totalScaleY = y_ * windowScaleY();
    // Reset first because scale multiplies onto whatever the matrix already holds.
    _transform.identity();
    _transform.scale(totalScaleX, totalScaleY);
    updateFlashSpritePosition();
    updateScrollRect();
    updateInternalSpritePositions();
}

// Zero asks for the default zoom. The return value is the zoom really stored, which then differs
// from the argument.
double QdrCamera::set_zoom(double value) {
    zoom = value == 0 ? defaultZoom() : value;
    setScale(zoom, zoom);
    return zoom;
}

// Places the sprite from x, y and the flash offset without reading its old position. That also
// wipes any shake offset, which update and stopFX rely on.
void QdrCamera::updateFlashSpritePosition() {
    if (flashSprite && _flashOffset) {
        flashSprite->set_x(x * windowScaleX() + _flashOffset->get_x());
        flashSprite->set_y(y * windowScaleY() + _flashOffset->get_y());
    }
}

// Half the view size in window pixels, taken from initialZoom and not from the current zoom,
// because the visible area keeps its size while zooming. Width 320, initialZoom 2 and window scale
// 1.5 give 480.
void QdrCamera::updateFlashOffset() {
    if (_flashOffset) {
        _flashOffset->set(width * 0.5 * windowScaleX() * initialZoom,
                          height * 0.5 * windowScaleY() * initialZoom);
    }
}

void QdrCamera::updateScrollRect() {
    if (!_scrollRect || !_scrollRect->hasScrollRect()) {
        return;
    }
    const platform::Rectangle rect(0, 0, width * initialZoom * windowScaleX(),
                                   height * initialZoom * windowScaleY());
    _scrollRect->set_scrollRect(rect);
    // Centres the clip on the origin of flashSprite. Since flashSprite sits half a view to the
    // right and down, the two cancel and the view's top left corner lands at the camera's x and y.
    // It also makes rotation turn about the middle of the view.
    _scrollRect->set_x(-0.5 * rect.width);
    _scrollRect->set_y(-0.5 * rect.height);
}

void QdrCamera::updateInternalSpritePositions() {
    if (!canvas) {
        return;
    }
    // Shifts the canvas so that zooming keeps the middle of the view in place. With width 320,
    // initialZoom 1, zoom 2 and window scale 1 the shift is -160, and canvas point 160 appears at
    // 160 * 2 - 160 = 160, still the middle.
    canvas->set_x((scaleX - initialZoom) * (width * -0.5) * windowScaleX());
    canvas->set_y((scaleY - initialZoom) * (height * -0.5) * windowScaleY());
    canvas->set_scaleX(totalScaleX);
    canvas->set_scaleY(totalScaleY);
}

void QdrCamera::onResize() {
    // The offset comes first because setScale positions flashSprite with it. Passing the unchanged
    // scale is enough to pick up the new window scale.
    updateFlashOffset();
    setScale(scaleX, scaleY);
}

std::int32_t QdrCamera::set_width(std::int32_t value) {
    // Unchanged, zero and negative widths are ignored, yet the requested value is still returned.
    // Read width to learn what is in force.
    if (value != width && value > 0) {
        width = value;
        updateFlashOffset();
        updateScrollRect();
        updateInternalSpritePositions();
        // Listeners are told after the layout is updated, so they see the camera in its new shape.
        // The local reference keeps it alive during the dispatch.
        if (QdrEngineState::cameras() && QdrEngineState::cameras()->cameraResized) {
            qdr::Ref<QdrCamera> self = qdr::self(this);
            QdrEngineState::cameras()->cameraResized->dispatch(self);
        }
    }
    return value;
}

// Follows the same rules as set_width and sends its own resize signal.
std::int32_t QdrCamera::set_height(std::int32_t value) {
    if (value != height && value > 0) {
        height = value;
        updateFlashOffset();
        updateScrollRect();
        updateInternalSpritePositions();
        if (QdrEngineState::cameras() && QdrEngineState::cameras()->cameraResized) {
            qdr::Ref<QdrCamera> self = qdr::self(this);
            QdrEngineState::cameras()->cameraResized->dispatch(self);
        }
    }
    return value;
}

void QdrCamera::setSize(std::int32_t width_, std::int32_t height_) {
    // A resize listener may drop the last other reference to this camera; it must outlive both halves.
    const auto keep = qdr::keepAlive(this);
    // Each half signals on its own. When both sizes change, listeners are called twice, and the
    // first time they see the new width with the old height.
    set_width(width_);
    set_height(height_);
}

double QdrCamera::set_x(double value) {
    x = value;
    updateFlashSpritePosition();
    return value;
}

double QdrCamera::set_y(double value) {
    y = value;
    updateFlashSpritePosition();
    return value;
}

void QdrCamera::setPosition(double x_, double y_) {
    set_x(x_);
    set_y(y_);
}

double QdrCamera::set_alpha(double value) {
    alpha = std::clamp(value, 0.0, 1.0);
    if (canvas) {
        canvas->set_alpha(value);
    }
    return value;
}

double QdrCamera::set_angle(double value) {
    angle = value;
    if (flashSprite) {
        // Only the outer sprite is turned. The clip and canvas are its descendants and rotate with
        // it.
        flashSprite->set_rotation(value);
    }
    return value;
}

std::int32_t QdrCamera::set_color(std::int32_t value) {
    color = value;
    if (!canvas) {
        return value;
    }
    // Edits a copy and sets it back, so the alpha multiplier and the offsets survive a tint. Only
    // the low 24 bits of the color act here: 0xFF8000 gives red 1, green 128 / 255 = 0.502 and
    // blue 0.
    platform::ColorTransform ct = canvas->colorTransform();
    const auto rgb = static_cast<std::uint32_t>(value);
    ct.redMultiplier = ((rgb >> 16) & 0xFF) / 255.0;
    ct.greenMultiplier = ((rgb >> 8) & 0xFF) / 255.0;
    ct.blueMultiplier = (rgb & 0xFF) / 255.0;
    canvas->setColorTransform(ct);
    return value;
}

bool QdrCamera::set_antialiasing(bool value) {
    antialiasing = value;
    return value;
}

bool QdrCamera::set_visible(bool value) {
    // Hiding the outer sprite hides the whole display branch, while the base setter records the
    // flag.
    if (flashSprite) {
        flashSprite->set_visible(value);
    }
    return QdrBasic::set_visible(value);
}

// Takes a box whose top left corner is given relative to the view. Touching an edge counts as
// outside: with width_ 16, x = -16 is out and x = -15 is in.
bool QdrCamera::containsPoint(const QdrPoint& point, double width_, double height_) const {
    return point.get_x() + width_ > 0 && point.get_x() < width && point.get_y() + height_ > 0 &&
           point.get_y() < height;
}

void QdrCamera::setFilters(std::optional<std::vector<qdr::Ref<platform::BitmapFilter>>> filters) {
    // Only stored here. The next update passes the list to flashSprite, or an empty list when
    // there is none or filters are disabled.
    _filters = std::move(filters);
}

// --- Follow and scroll bounds ------------------------------------------------------------------------

double QdrCamera::set_followLerp(double value) {
    // Clamped to 0 through maxLerp, so at 120 updates per second a request for 1 is stored and
    // returned as 0.5.
    followLerp = QdrMath::bound(value, 0.0, maxLerp());
    return followLerp;
}

void QdrCamera::follow(const qdr::Ref<QdrObject>& targetObject, QdrCameraFollowStyle followStyle,
                       std::optional<double> lerp) {
    style = followStyle;
    target = targetObject;
    // Without a lerp the maximum is used, which makes updateFollow copy the scroll target outright
    // instead of easing.
    set_followLerp(lerp.value_or(maxLerp()));
    // The remembered position belongs to the previous target. Keeping it would turn the distance
    // between the two targets into a burst of lead.
    _lastTargetPosition = QdrDestroyUtil::put(_lastTargetPosition);
    deadzone = QdrDestroyUtil::put(deadzone);
    const double w = width;
    const double h = height;
    switch (followStyle) {
    case QdrCameraFollowStyle::LOCKON: {
        const double tw = target ? target->get_width() : 0;
        const double th = target ? target->get_height() : 0;
        // A zone exactly the size of the target, raised by a quarter of its height. For a 320 by
        // 240 view and a 16 by 32 target it is at 152, 96. The size is read once, so a target that
        // changes size later needs another follow call.
        deadzone = QdrRect::get((w - tw) / 2, (h - th) / 2 - th * 0.25, tw, th);
        break;
    }
    case QdrCameraFollowStyle::PLATFORMER: {
        const double dw = w / 8;
        const double dh = h / 3;
        // Narrow and tall, raised by a quarter of the zone's height. A 320 by 240 view gives a 40
        // by 80 zone at 140, 60.
        deadzone = QdrRect::get((w - dw) / 2, (h - dh) / 2 - dh * 0.25, dw, dh);
        break;
    }
    case QdrCameraFollowStyle::TOPDOWN: {
        const double s = std::max(w, h) / 4;
        // A centred square built from the longer side: 320 by 240 gives 80 by 80 at 120, 80. The
        // tight style below halves it to 40 by 40 at 140, 100.
        deadzone = QdrRect::get((w - s) / 2, (h - s) / 2, s, s);
        break;
    }
    case QdrCameraFollowStyle::TOPDOWN_TIGHT: {
        const double s = std::max(w, h) / 8;
        deadzone = QdrRect::get((w - s) / 2, (h - s) / 2, s, s);
        break;
    }
    case QdrCameraFollowStyle::SCREEN_BY_SCREEN:
        // updateFollow uses this zone only as a sign that one exists. The paging itself works with
        // the camera's size.
        deadzone = QdrRect::get(0, 0, w, h);
        break;
    // With no zone, updateFollow centres on the target's midpoint.
    case QdrCameraFollowStyle::NO_DEAD_ZONE:
        break;
    }
}

void QdrCamera::updateFollow() {
    if (!target || !scroll || !_scrollTarget) {
        return;
    }
    qdr::Ref<QdrObject> followed = target; // a callback of the target's setters may drop it
    // This route writes scroll directly, so followLerp and followLead have no effect on it.
    if (!deadzone) {
        qdr::Ref<QdrPoint> mid = followed->getMidpoint(_point);
        if (targetOffset) {
            mid->addPoint(*targetOffset);
        }
        focusOn(*mid);
        return;
    }
    const double tx = followed->get_x() + (targetOffset ? targetOffset->get_x() : 0);
    const double ty = followed->get_y() + (targetOffset ? targetOffset->get_y() : 0);
    const double w = width;
    const double h = height;
    if (style == QdrCameraFollowStyle::SCREEN_BY_SCREEN) {
        // Turns at most one page per axis and call, judged by the target's top left corner after
        // the offset. With width 320 and scroll 0, a target at x = 325 moves the scroll target to
        // 320.
        if (tx >= scroll->get_x() + w) {
            _scrollTarget->set_x(_scrollTarget->get_x() + w);
        } else if (tx < scroll->get_x()) {
            _scrollTarget->set_x(_scrollTarget->get_x() - w);
        }
        if (ty >= scroll->get_y() + h) {
            _scrollTarget->set_y(_scrollTarget->get_y() + h);
        } else if (ty < scroll->get_y()) {
            _scrollTarget->set_y(_scrollTarget->get_y() - h);
        }
    } else {
        const QdrRect& d = *deadzone;
        // The largest scroll that keeps the target's left side inside the zone. With the zone at x
        // = 140 and the target at 100, the edge is -40, so a scroll target of 0 moves to -40 and
        // the target shows at 140.
        double edge = tx - d.x;
        if (_scrollTarget->get_x() > edge) {
            _scrollTarget->set_x(edge);
        }
        // The smallest scroll that keeps the right side inside. For a zone from 140 to 180 and a
        // 16 wide target at 200 it is 36. When the target is wider than the zone both tests fire,
        // and this later one wins.
        edge = tx + followed->get_width() - d.x - d.width;
        if (_scrollTarget->get_x() < edge) {
            _scrollTarget->set_x(edge);
        }
        edge = ty - d.y;
        if (_scrollTarget->get_y() > edge) {
            _scrollTarget->set_y(edge);
        }
        edge = ty + followed->get_height() - d.y - d.height;
        if (_scrollTarget->get_y() < edge) {
            _scrollTarget->set_y(edge);
        }
    }
    // Lead applies to sprites only. It is added after the zone tests, so it may push the scroll
    // target past them.
    if (dynamic_cast<QdrSprite*>(followed.get())) {
        // On the first call the remembered position equals the current one, so no lead is added.
        // Later, a move of 4 with a lead of 2 shifts the scroll target by 8.
        if (!_lastTargetPosition) {
            _lastTargetPosition = QdrPoint::get(followed->get_x(), followed->get_y());
        }
        const double leadX = followLead ? followLead->get_x() : 0;
        const double leadY = followLead ? followLead->get_y() : 0;
        _scrollTarget->set_x(_scrollTarget->get_x() +
                             (followed->get_x() - _lastTargetPosition->get_x()) * leadX);
        _scrollTarget->set_y(_scrollTarget->get_y() +
                             (followed->get_y() - _lastTargetPosition->get_y()) * leadY);
        _lastTargetPosition->set_x(followed->get_x());
        _lastTargetPosition->set_y(followed->get_y());
    }
    if (followLerp >= maxLerp()) {
        scroll->copyFrom(*_scrollTarget);
    } else {
        // Scales the step by the framerate: a followLerp of 0.25 covers a quarter of the remaining
        // distance at 60 updates per second and half of it at 120. Below maxLerp the factor stays
        // under 1, so scroll does not overshoot.
        const double k = followLerp * QdrEngineState::updateFramerate / 60.0;
        scroll->set_x(scroll->get_x() + (_scrollTarget->get_x() - scroll->get_x()) * k);
        scroll->set_y(scroll->get_y() + (_scrollTarget->get_y() - scroll->get_y()) * k);
    }
}

void QdrCamera::snapToTarget() {
    if (!target || !scroll || !_scrollTarget) {
        return;
    }
    // With a dead zone, this first brings the scroll target up to date, and the copy then drops
    // the easing still left. Scroll bounds are not applied here but by the next updateScroll.
    updateFollow();
    scroll->copyFrom(*_scrollTarget);
}

void QdrCamera::focusOn(QdrPoint& point) {
    // The coordinates are read before putWeak because the point may go back to its pool there and
    // must not be used afterwards.
    const double px = point.get_x();
    const double py = point.get_y();
    point.putWeak();
    if (scroll) {
        scroll->set(px - width * 0.5, py - height * 0.5);
    }
}

void QdrCamera::updateScroll() {
    if (!scroll) {
        return;
    }
    const double z = zoom / QdrEngineState::initialZoom;
    const double w = width;
    // The strip at each side that zooming in hides. With width 320 and z = 2 it is 80, as only the
    // middle 160 units show. Zooming out makes it negative, which tightens the limits instead.
    const double h = height;
    const double marginX = (z - 1) * w / (2 * z);
    const double marginY = (z - 1) * h / (2 * z);
    std::optional<double> lowX, highX, lowY, highY;
    if (minScrollX) {
        // Limits are meant for the visible area, not for scroll itself. With a margin of 80, a
        // minimum of 0 allows scroll -80, and a maximum of 1000 allows 1000 + 80 - 320 = 760. A
        // limit that is not set stays empty.
        lowX = *minScrollX - marginX;
    }
    if (maxScrollX) {
        highX = *maxScrollX + marginX - w;
    }
    if (minScrollY) {
        lowY = *minScrollY - marginY;
    }
    if (maxScrollY) {
        highY = *maxScrollY + marginY - h;
    }
    scroll->set_x(QdrMath::bound(scroll->get_x(), lowX, highX));
    scroll->set_y(QdrMath::bound(scroll->get_y(), lowY, highY));
}

void QdrCamera::setScrollBounds(std::optional<double> minX, std::optional<double> maxX,
                                std::optional<double> minY, std::optional<double> maxY) {
    minScrollX = minX;
    maxScrollX = maxX;
    minScrollY = minY;
    maxScrollY = maxY;
    // Applied at once, so scroll already lies within the new limits when the call returns.
    updateScroll();
}

void QdrCamera::setScrollBoundsRect(double x_, double y_, double width_, double height_, bool updateWorld) {
    if (updateWorld && QdrEngineState::worldBounds()) {
        // World bounds belong to the engine, not to this camera, so this affects more than the
        // view.
        QdrEngineState::worldBounds()->set(x_, y_, width_, height_);
    }
    // Turns position and size into edges: x 100 and width 500 become limits 100 and 600.
    setScrollBounds(x_, x_ + width_, y_, y_ + height_);
}

QdrCamera& QdrCamera::copyFrom(QdrCamera& camera) {
    // Takes over the scroll bounds, the target and the dead zone only. Follow style, lerp, lead
    // and offset stay as they are, and without a target in the source so does this camera's dead
    // zone.
    setScrollBounds(camera.minScrollX, camera.maxScrollX, camera.minScrollY, camera.maxScrollY);
    target = camera.target;
    if (target) {
        if (!camera.deadzone) {
            deadzone = QdrDestroyUtil::put(deadzone);
        } else {
            if (!deadzone) {
                // This camera needs a rectangle of its own, because each camera returns its dead
                // zone to the pool in follow and destroy.
                deadzone = QdrRect::get(0, 0, 0, 0);
            }
            const qdr::Ref<QdrRect> other = camera.deadzone; // may go back to its pool below
            deadzone->set(other->x, other->y, other->width, other->height);
            other->putWeak();
        }
    }
    return *this;
}

// --- Effects -----------------------------------------------------------------------------------------

void QdrCamera::flash(std::int32_t color_, double duration, Callback onComplete, bool force) {
    // A running flash wins unless forced. A forced one replaces the old callback, which is then
    // not called.
    if (!force && _fxFlashAlpha > 0) {
        return;
    }
    _fxFlashColor = color_;
    // updateFlash divides by the duration, so zero or less becomes a tiny value that finishes
    // almost at once.
    _fxFlashDuration = duration <= 0 ? 0.000001 : duration;
    _fxFlashComplete = std::move(onComplete);
    _fxFlashAlpha = 1;
}

void QdrCamera::fade(std::int32_t color_, double duration, bool fadeIn, Callback onComplete, bool force) {
    // The flag, not the alpha, tells whether a fade is running: a finished fade out keeps alpha 1
    // and the screen stays covered.
    if (!_fxFadeCompleted && !force) {
        return;
    }
    _fxFadeColor = color_;
    _fxFadeIn = fadeIn;
    _fxFadeDuration = duration <= 0 ? 0.000001 : duration;
    _fxFadeComplete = std::move(onComplete);
    // Starts just inside the range. Being above zero, even a fade out is drawn before its first
    // update.
    _fxFadeAlpha = fadeIn ? 0.999999 : 0.000001;
    _fxFadeCompleted = false;
}

void QdrCamera::shake(double intensity, double duration, Callback onComplete, bool force,
                      std::optional<QdrAxes> axes) {
    // The duration doubles as the time left, so a value above zero means a shake is running.
    // Starting one with zero or less has no effect, and its callback is not called.
    if (!force && _fxShakeDuration > 0) {
        return;
    }
    _fxShakeIntensity = intensity;
    _fxShakeComplete = std::move(onComplete);
    _fxShakeDuration = duration;
    _fxShakeAxes = axes.value_or(QdrAxes::XY);
}

void QdrCamera::stopFX() {
    // Zeroing the flash alpha and the shake time ends both without calling their callbacks.
    _fxFlashAlpha = 0;
    _fxFadeAlpha = 0;
    _fxShakeDuration = 0;
    // Removes the last shake offset now instead of at the next update.
    updateFlashSpritePosition();
}

void QdrCamera::updateFlash(double elapsed) {
    if (_fxFlashAlpha > 0) {
        // Falls from 1 to 0 over the duration: with 0.5 seconds, a step of 0.1 takes off 0.2. Once
        // at or below zero the outer test fails, so the callback runs once per flash.
        _fxFlashAlpha -= elapsed / _fxFlashDuration;
        if (_fxFlashAlpha <= 0 && _fxFlashComplete) {
            Callback done = _fxFlashComplete; // the callback may start a new flash
            done();
        }
    }
}

void QdrCamera::updateFade(double elapsed) {
    if (_fxFadeCompleted) {
        return;
    }
    if (_fxFadeIn) {
        _fxFadeAlpha -= elapsed / _fxFadeDuration;
        if (_fxFadeAlpha <= 0) {
            // The end value is set before the callback runs, so a fade started inside the callback
            // keeps its own starting alpha.
            _fxFadeAlpha = 0;
            completeFade();
        }
    } else {
        _fxFadeAlpha += elapsed / _fxFadeDuration;
        if (_fxFadeAlpha >= 1) {
            _fxFadeAlpha = 1;
            completeFade();
        }
    }
}

void QdrCamera::completeFade() {
    // Marked complete before the callback, because fade would otherwise refuse a new unforced fade
    // started from it.
    _fxFadeCompleted = true;
    if (_fxFadeComplete) {
        // Runs a copy, since a new fade replaces the stored callback while this one is executing.
        Callback done = _fxFadeComplete;
        done();
    }
}

void QdrCamera::updateShake(double elapsed) {
    if (_fxShakeDuration <= 0) {
        return;
    }
    _fxShakeDuration -= elapsed;
    // The last step adds no offset, and update has just restored the resting position, so the
    // sprite ends in place.
    if (_fxShakeDuration <= 0) {
        if (_fxShakeComplete) {
            Callback done = _fxShakeComplete;
            done();
        }
        return;
    }
    if (!flashSprite) {
        return;
    }
    if (_fxShakeAxes != QdrAxes::Y) {
        // Intensity is a fraction of the view size: 0.05 of width 320 allows 16 units either way,
        // or 32 pixels at zoom 2 and window scale 1. The offset is added to the current position
        // and would pile up if update did not reset it first.
        const double range = _fxShakeIntensity * width;
        flashSprite->set_x(flashSprite->get_x() +
                           QdrEngineState::random()->float_(-range, range) * zoom * windowScaleX());
    }
    if (_fxShakeAxes != QdrAxes::X) {
        const double range = _fxShakeIntensity * height;
        flashSprite->set_y(flashSprite->get_y() +
                           QdrEngineState::random()->float_(-range, range) * zoom * windowScaleY());
    }
}

void QdrCamera::update(double elapsed) {
    qdr::Ref<QdrCamera> self = qdr::self(this); // an effect callback may remove this camera
    if (target) {
        updateFollow();
    }
    // Runs after following so that the scroll bounds have the last word over the target.
    updateScroll();
    updateFlash(elapsed);
    updateFade(elapsed);
    // Checked after the effects because one of their callbacks may have destroyed the camera,
    // which clears this sprite.
    if (flashSprite) {
        flashSprite->set_filters(
            filtersEnabled && _filters ? *_filters : std::vector<qdr::Ref<platform::BitmapFilter>>{});
    }
    // Must come before updateShake, which adds its offset to this resting position.
    updateFlashSpritePosition();
    updateShake(elapsed);
}

void QdrCamera::drawFX() {
    if (!canvas) {
        return;
    }
    platform::Graphics* g = canvas->get_graphics().get();
    auto overlay = [this, g](std::int32_t fxColor, double fxAlpha) {
        const auto argb = static_cast<std::uint32_t>(fxColor);
        double a = (argb >> 24) & 0xFF;
        // An alpha byte of zero counts as opaque, so plain RGB values work. Otherwise the byte
        // scales the effect: 0x80FFFFFF at effect alpha 0.5 is filled with 128 * 0.5 / 255, about
        // 0.25.
        if (a == 0) {
            a = 255;
        }
        fill(static_cast<std::int32_t>(argb & 0xFFFFFF), true, a * fxAlpha / 255.0, g);
    };
    if (_fxFlashAlpha > 0) {
        overlay(_fxFlashColor, _fxFlashAlpha);
    }
    // Drawn after the flash, so the fade lies on top when both are active.
    if (_fxFadeAlpha > 0) {
        overlay(_fxFadeColor, _fxFadeAlpha);
    }
}

// --- Draw stack --------------------------------------------------------------------------------------

void QdrCamera::pushItem(const qdr::Ref<QdrDrawBaseItem>& item) {
    // The next links keep the draw order across both item types, while nextTyped links items of
    // one type, newest first. The current item is the tail of the first chain.
    if (!_headOfDrawStack) {
        _headOfDrawStack = item;
    }
    if (_currentDrawItem) {
        _currentDrawItem->next = item;
    }
    _currentDrawItem = item;
}

// Takes an item from the free list, or makes one when the list is empty, and puts it at the head
// of the camera's typed list. The caller still has to fill it in and pass it to pushItem.
template <class Item>
qdr::Ref<Item> QdrCamera::newItem(qdr::Ref<Item>& storageHead, qdr::Ref<Item>& typedHead) {
    qdr::Ref<Item> item;
    if (storageHead) {
        item = storageHead;
        // The free list must move on before nextTyped is pointed at the typed list below, or the
        // remaining free items would be lost.
        storageHead = item->nextTyped;
        item->reset();
    } else {
        item = qdr::make<Item>();
    }
    item->nextTyped = typedHead;
    typedHead = item;
    return item;
}

const qdr::Ref<QdrDrawTilesItem>& QdrCamera::startQuadBatch(QdrGraphic* graphic, bool colored,
                                                            bool hasColorOffsets,
                                                            std::optional<platform::BlendMode> blend,
                                                            bool smooth, const Shader& shader) {
    const std::int32_t blendCode = blend ? QdrDrawBaseItem::blendToInt(blend) : 0;
    // Only the newest item may be extended. Joining an older batch would draw the new quad beneath
    // whatever was added since. Every property that the batch shares must match as well.
    if (_currentDrawItem && _currentDrawItem->type == QdrDrawItemType::TILES && _headTiles &&
        _headTiles->graphics.get() == graphic && _headTiles->colored == colored &&
        _headTiles->hasColorOffsets == hasColorOffsets && _headTiles->blending == blendCode &&
        _headTiles->antialiasing == smooth && _headTiles->shader == shader) {
        return _headTiles;
    }
    qdr::Ref<QdrDrawTilesItem> item = newItem(storageTilesHead(), _headTiles);
    item->graphics = qdr::self<QdrGraphic>(graphic);
    item->antialiasing = smooth;
    item->colored = colored;
    item->hasColorOffsets = hasColorOffsets;
    item->blending = blendCode;
    item->shader = shader;
    pushItem(item);
    // The reference is to the member itself and changes meaning when another batch starts or the
    // stack is cleared, so use it at once or copy it.
    return _headTiles;
}

qdr::Ref<QdrDrawTrianglesItem> QdrCamera::startTrianglesBatch(QdrGraphic* graphic, bool smoothing,
                                                              bool colored,
                                                              std::optional<platform::BlendMode> blend) {
    // Follows the same rule as quad batches: extend the newest item if it matches, otherwise open
    // a new one to preserve the draw order.
    if (_currentDrawItem && _currentDrawItem->type == QdrDrawItemType::TRIANGLES && _headTriangles &&
        _headTriangles->graphics.get() == graphic && _headTriangles->antialiasing == smoothing &&
        _headTriangles->colored == colored &&
        _headTriangles->blending == QdrDrawBaseItem::blendToInt(blend)) {
        return _headTriangles;
    }
    return getNewDrawTrianglesItem(graphic, smoothing, colored, blend);
}

// Opens a new batch even when the current one would match, for callers that need a separate item.
qdr::Ref<QdrDrawTrianglesItem> QdrCamera::getNewDrawTrianglesItem(QdrGraphic* graphic, bool smooth,
                                                                  bool colored,
                                                                  std::optional<platform::BlendMode> blend) {
    qdr::Ref<QdrDrawTrianglesItem> item = newItem(storageTrianglesHead(), _headTriangles);
    item->graphics = qdr::self<QdrGraphic>(graphic);
    item->antialiasing = smooth;
    item->colored = colored;
    item->blending = QdrDrawBaseItem::blendToInt(blend);
    pushItem(item);
    return item;
}

void QdrCamera::clearDrawStack() {
    qdr::Ref<QdrDrawTilesItem> tiles = _headTiles;
    while (tiles) {
        // The successor is saved first because nextTyped is about to point into the free list.
        qdr::Ref<QdrDrawTilesItem> following = tiles->nextTyped;
        tiles->reset();
        tiles->nextTyped = storageTilesHead();
        storageTilesHead() = tiles;
        tiles = following;
    }
    qdr::Ref<QdrDrawTrianglesItem> triangles = _headTriangles;
    while (triangles) {
        qdr::Ref<QdrDrawTrianglesItem> following = triangles->nextTyped;
        triangles->reset();
        triangles->nextTyped = storageTrianglesHead();
        storageTrianglesHead() = triangles;
        triangles = following;
    }
    // The heads must be dropped once the items are pooled. A head left set would let newItem chain
    // free items into the next frame's list.
    _currentDrawItem = nullptr;
    _headOfDrawStack = nullptr;
    _headTiles = nullptr;
    _headTriangles = nullptr;
}

void QdrCamera::render() {
    // Walks in the order the items were pushed, with quads and triangles mixed. The stack is left
    // intact and emptied only by clearDrawStack.
    for (qdr::Ref<QdrDrawBaseItem> item = _headOfDrawStack; item; item = item->next) {
        item->render(*this);
    }
}

void QdrCamera::drawPixels(QdrFrame* frame, platform::BitmapData* /*pixels*/, const platform::Matrix& matrix,
                           const platform::ColorTransform* transform,
                           std::optional<platform::BlendMode> blend, bool smoothing, const Shader& shader) {
    // The frame's graphic keys the batch; a frame without one has nothing to draw from.
    if (!frame || !frame->parent) {
        return;
    }
    // Both flags are part of the batch key, so tinted and plain quads end up in separate batches.
    // No transform means neither.
    const bool colored = transform && QdrColorTransformUtil::hasRGBMultipliers(*transform);
    const bool hasColorOffsets = transform && QdrColorTransformUtil::hasRGBAOffsets(*transform);
    const qdr::Ref<QdrDrawTilesItem>& item =
        startQuadBatch(frame->parent, colored, hasColorOffsets, blend, smoothing, shader);
    // Copies into a scratch matrix that copyPixels uses as well, so nothing in it lasts beyond one
    // call.
    _helperMatrix->setTo(matrix.a, matrix.b, matrix.c, matrix.d, matrix.tx, matrix.ty);
    item->addQuad(*frame, *_helperMatrix, transform);
}

void QdrCamera::copyPixels(QdrFrame* frame, platform::BitmapData* /*pixels*/,
                           const platform::Rectangle* /*sourceRect*/, const platform::Point& destPoint,
                           const platform::ColorTransform* transform,
                           std::optional<platform::BlendMode> blend, bool smoothing, const Shader& shader) {
    if (!frame || !frame->parent) {
        return;
    }
    _helperMatrix->identity();
    // Places the frame by translation alone: destination 100, 50 with frame offset 4, 2 gives 104,
    // 52. The source rectangle is ignored because the frame names its own area.
    _helperMatrix->translate(destPoint.x + frame->offset->get_x(), destPoint.y + frame->offset->get_y());
    const bool colored = transform && QdrColorTransformUtil::hasRGBMultipliers(*transform);
    const bool hasColorOffsets = transform && QdrColorTransformUtil::hasRGBAOffsets(*transform);
    startQuadBatch(frame->parent, colored, hasColorOffsets, blend, smoothing, shader)
        ->addQuad(*frame, *_helperMatrix, transform);
}

void QdrCamera::drawTriangles(QdrGraphic* graphic, std::span<const double> vertices,
                              std::span<const int> indices, std::span<const double> uvtData,
                              std::span<const std::int32_t> colors, QdrPoint* position,
                              std::optional<platform::BlendMode> blend, bool /*repeat*/, bool smoothing) {
    if (!graphic || !_bounds) {
        return;
    }
    // Refreshed on each call because the view size may have changed since the last one. The
    // rectangle is gone after destroy, hence the check above.
    _bounds->set(0, 0, width, height);
    const bool colored = !colors.empty();
    startTrianglesBatch(graphic, smoothing, colored, blend)
        ->addTriangles(vertices, indices, uvtData, colors, position, _bounds.get());
}

void QdrCamera::fill(std::int32_t color_, bool /*blendAlpha*/, double fillAlpha,
                     platform::Graphics* graphics) {
    if (fillAlpha == 0) {
        return;
    }
    // A given graphics target wins over the canvas. With neither, nothing is drawn.
    platform::Graphics* g = graphics ? graphics : (canvas ? canvas->get_graphics().get() : nullptr);
    if (!g) {
        return;
    }
    // The top byte of the color is dropped, so opacity comes from fillAlpha alone.
    g->beginFill(static_cast<std::uint32_t>(color_) & 0xFFFFFF, fillAlpha);
    // Reaches one unit past the view on every side: at width 320 it spans -1 to 321.
    g->drawRect(-1, -1, width + 2, height + 2);
    g->endFill();
}
