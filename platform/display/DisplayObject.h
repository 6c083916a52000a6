#pragma once

#include "core/Ref.h"
#include "platform/events/EventDispatcher.h"
#include "platform/filters/BitmapFilter.h"
#include "platform/geom/ColorTransform.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Rectangle.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class DisplayObjectContainer;
class Stage;
class Transform;

/// A node of the display list: position, scale, rotation (degrees), alpha (unclamped), visibility, colour
/// transform, scroll rectangle and filters, composed down the tree. Events dispatched on a display object
/// run the capture phase from the root down, the target, then bubble back up when the event bubbles.
class DisplayObject : public EventDispatcher {
public:
    // What an object draws of its own, below its children. Each drawing class passes its kind to the
    // constructor and subclasses inherit it, so the renderer switches on it rather than testing types.
    enum class Content : std::uint8_t { None, Bitmap, Text, Sprite, Shape, Direct };

    DisplayObject() : DisplayObject(Content::None) {}
    ~DisplayObject() override;
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    double get_x() const { return _x; }
    double set_x(double v) { return _x = v; }
    double get_y() const { return _y; }
    double set_y(double v) { return _y = v; }
    double get_scaleX() const { return _scaleX; }
    double set_scaleX(double v) { return _scaleX = v; }
    double get_scaleY() const { return _scaleY; }
    double set_scaleY(double v) { return _scaleY = v; }
    double get_rotation() const { return _rotation; }
    double set_rotation(double degrees) { return _rotation = degrees; }
    double get_alpha() const { return _alpha; }
    double set_alpha(double v) { return _alpha = v; }
    bool get_visible() const { return _visible; }
    bool set_visible(bool v) { return _visible = v; }
    const std::string& get_name() const { return _name; }
    void set_name(std::string v) { _name = std::move(v); }

    DisplayObjectContainer* get_parent() const { return _parent; }
    // The stage this object is on, or null. Virtual so that a root class can answer the stage early.
    virtual Stage* get_stage() const;
    // The topmost ancestor (this object when it has no parent).
    const DisplayObject* get_root() const;

    // A view of this object's transform: `colorTransform` reads as a copy and applies on assignment.
    qdr::Ref<Transform> get_transform();
    const ColorTransform& colorTransform() const { return _colorTransform; }
    void setColorTransform(const ColorTransform& ct) { _colorTransform = ct; }

    // A copy of the scroll rectangle, or none.
    std::optional<Rectangle> get_scrollRect() const;
    // Clips the content to `r` (local coordinates) and shows r's top-left at the local origin; none
    // removes the clipping.
    void set_scrollRect(const std::optional<Rectangle>& r);
    bool hasScrollRect() const { return _hasScrollRect; }
    const Rectangle& scrollRectValue() const { return _scrollRect; }

    const std::vector<qdr::Ref<BitmapFilter>>& get_filters() const { return _filters; }
    void set_filters(std::vector<qdr::Ref<BitmapFilter>> f) { _filters = std::move(f); }

    // Size of the bounds in the parent's coordinates (children included, scale and rotation applied).
    double get_width() const;
    double get_height() const;
    // Scale so that the unrotated width (height) becomes `v`; nothing happens for empty content.
    double set_width(double v);
    double set_height(double v);

    // The bounds of this object and its children in `targetCoordinateSpace` (null: this object's own).
    Rectangle getBounds(const DisplayObject* targetCoordinateSpace) const;

    // Scale, then rotation, then translation (quarter turns are exact).
    Matrix get_localMatrix() const;
    // Local to root (the stage when on it).
    Matrix get_concatenatedMatrix() const;

    // The stage's last mouse position in this object's coordinates (the origin's when off the stage).
    double get_mouseX() const;
    double get_mouseY() const;

    bool dispatchEvent(Event& event) override;
    // Runs only this object's own listeners (no capture, no bubbling).
    void dispatchAtTarget(Event& event) {
        event.target = this;
        event.eventPhase = Event::AT_TARGET;
        invokeListeners(event, false);
    }

    // Content drawn by this object itself, in local coordinates; false when it has none.
    virtual bool contentBounds(Rectangle& out) const;
    Content content() const { return _content; }

    // The container, when this object is one (saves a cast on every tree walk).
    virtual DisplayObjectContainer* asContainer() { return nullptr; }
    virtual const DisplayObjectContainer* asContainer() const { return nullptr; }

    // Every live display object, oldest first (the frame event reaches each with a listener).
    template <class F> static void forEachLive(F&& f) {
        for (DisplayObject* o = firstLive(); o; o = o->_nextLive) {
            f(o);
        }
    }

protected:
    friend class DisplayObjectContainer;
    explicit DisplayObject(Content content);
    void setParent(DisplayObjectContainer* p) { _parent = p; }

private:
    static DisplayObject*& firstLive();
    static DisplayObject*& lastLive();
    Rectangle boundsWith(const Matrix& toTarget) const;
    void boundsInto(const Matrix& toTarget, bool& any, double& minX, double& minY, double& maxX,
                    double& maxY) const;

    double _x = 0;
    double _y = 0;
    double _scaleX = 1;
    double _scaleY = 1;
    double _rotation = 0;
    double _alpha = 1;
    bool _visible = true;
    const Content _content;
    std::string _name;
    DisplayObjectContainer* _parent = nullptr;
    ColorTransform _colorTransform;
    bool _hasScrollRect = false;
    Rectangle _scrollRect;
    std::vector<qdr::Ref<BitmapFilter>> _filters;
    DisplayObject* _prevLive = nullptr;
    DisplayObject* _nextLive = nullptr;
};

/// The transform of one display object, as its `transform` property hands it out.
class Transform : public QdrRefCounted {
public:
    explicit Transform(qdr::Ref<DisplayObject> owner) : _owner(std::move(owner)) {}
    ColorTransform get_colorTransform() const { return _owner->colorTransform(); }
    void set_colorTransform(const ColorTransform& ct) { _owner->setColorTransform(ct); }
    Matrix get_matrix() const { return _owner->get_localMatrix(); }
    Matrix get_concatenatedMatrix() const { return _owner->get_concatenatedMatrix(); }

private:
    qdr::Ref<DisplayObject> _owner;
};

} // namespace platform
