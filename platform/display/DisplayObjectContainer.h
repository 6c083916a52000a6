#pragma once

#include "platform/display/DisplayObject.h"

#include <vector>

namespace platform {

/// A display object with children, drawn in index order (index 0 at the bottom).
class DisplayObjectContainer : public DisplayObject {
public:
    DisplayObjectContainer() = default;
    ~DisplayObjectContainer() override;

    // Appends `child` on top; a child already here moves to the top. Throws ArgumentError for
    // null, for this object itself and for one of its ancestors.
    qdr::Ref<DisplayObject> addChild(const qdr::Ref<DisplayObject>& child);
    // Inserts at `index` (0..numChildren); throws RangeError outside it.
    qdr::Ref<DisplayObject> addChildAt(const qdr::Ref<DisplayObject>& child, int index);
    // Throws ArgumentError when `child` is not a child of this container.
    qdr::Ref<DisplayObject> removeChild(const qdr::Ref<DisplayObject>& child);
    qdr::Ref<DisplayObject> removeChildAt(int index);
    void removeChildren();
    // Throws RangeError for a bad index.
    qdr::Ref<DisplayObject> getChildAt(int index) const;
    // -1 when `child` is not a direct child.
    int getChildIndex(const DisplayObject* child) const;
    int getChildIndex(const qdr::Ref<DisplayObject>& child) const { return getChildIndex(child.get()); }
    void setChildIndex(const qdr::Ref<DisplayObject>& child, int index);
    // True for this object itself and for every descendant.
    bool contains(const DisplayObject* obj) const;
    bool contains(const qdr::Ref<DisplayObject>& obj) const { return contains(obj.get()); }
    int get_numChildren() const { return static_cast<int>(_children.size()); }
    const std::vector<qdr::Ref<DisplayObject>>& children() const { return _children; }

    DisplayObjectContainer* asContainer() override { return this; }
    const DisplayObjectContainer* asContainer() const override { return this; }

protected:
    explicit DisplayObjectContainer(Content content) : DisplayObject(content) {}

private:
    // Sends `type` to `obj` and each of its descendants, parents first.
    static void broadcast(DisplayObject* obj, const char* type);

    std::vector<qdr::Ref<DisplayObject>> _children;
};

} // namespace platform
