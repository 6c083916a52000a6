/*
 * Both entry points go through track first, which records the mouse position, hit-tests the point
 * and settles _over, so _over is set by the time move or button sends its own event to it. Hit
 * testing and event coordinates both map the stage point through the inverse of an object's
 * concatenated matrix.
 */
#include "platform/ui/MouseInput.h"

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"
#include "platform/geom/Rectangle.h"

namespace platform {

namespace {

// Children are tried from last to first and before the object's own content, so the topmost hit
// wins. An invisible object hides its whole subtree.
DisplayObject* hitIn(DisplayObject& object, double x, double y) {
    if (!object.get_visible()) {
        return nullptr;
    }
    if (DisplayObjectContainer* c = object.asContainer()) {
        for (int i = c->get_numChildren() - 1; i >= 0; --i) {
            qdr::Ref<DisplayObject> child = c->getChildAt(i);
            if (child) {
                if (DisplayObject* hit = hitIn(*child, x, y)) {
                    return hit;
                }
            }
        }
    }
    Rectangle bounds;
    if (!object.contentBounds(bounds)) {
        return nullptr;
    }
    Matrix toLocal = object.get_concatenatedMatrix();
    toLocal.invert();
    const Point p = toLocal.transformPoint(Point(x, y));
    return bounds.contains(p.x, p.y) ? &object : nullptr;
}

} // namespace

DisplayObject* MouseInput::hitTest(Stage& stage, double x, double y) {
    DisplayObject* hit = hitIn(stage, x, y);
    return hit ? hit : &stage;
}

void MouseInput::send(const char* type, DisplayObject& target, double x, double y) {
    MouseEvent e(type, x, y, _down);
    Matrix toLocal = target.get_concatenatedMatrix();
    toLocal.invert();
    const Point p = toLocal.transformPoint(Point(x, y));
    e.localX = p.x;
    e.localY = p.y;
    target.dispatchEvent(e);
}

void MouseInput::track(double x, double y) {
    _stage->setMousePosition(x, y);
    qdr::Ref<DisplayObject> hit = qdr::self<DisplayObject>(hitTest(*_stage, x, y));
    if (hit != _over) {
        // _over moves on before either event goes out, so this reference holds the previous target
        // through its mouseOut.
        qdr::Ref<DisplayObject> old = _over;
        _over = hit;
        if (old) {
            send(MouseEvent::MOUSE_OUT, *old, x, y);
        }
        send(MouseEvent::MOUSE_OVER, *hit, x, y);
    }
}

void MouseInput::move(double x, double y) {
    track(x, y);
    send(MouseEvent::MOUSE_MOVE, *_over, x, y);
}

void MouseInput::button(double x, double y, bool down) {
    track(x, y);
    // Set after track, so out and over events caused by this call still carry the previous button
    // state.
    _down = down;
    send(down ? MouseEvent::MOUSE_DOWN : MouseEvent::MOUSE_UP, *_over, x, y);
}

} // namespace platform
