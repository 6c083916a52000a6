/*
 * Keeps an ordered child list and the matching parent pointers in step while listeners may change
 * the tree in the middle of an operation. Adding links the child first and then sends its events;
 * removing sends the events first and then unlinks, so in both cases they can travel through this
 * container. After listeners have run, indices and parents are checked again rather than
 * remembered. The list owns its children through counted references, whereas a child's pointer
 * back to its parent is raw.
 */
#include "platform/display/DisplayObjectContainer.h"

#include "platform/core/ArgumentError.h"
#include "platform/core/RangeError.h"
#include "platform/display/Stage.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

DisplayObjectContainer::~DisplayObjectContainer() {
    for (const qdr::Ref<DisplayObject>& c : _children) {
        // A child can outlive this container through another reference, and its raw parent pointer
        // would then dangle.
        c->setParent(nullptr);
    }
}

qdr::Ref<DisplayObject> DisplayObjectContainer::addChild(const qdr::Ref<DisplayObject>& child) {
    int n = get_numChildren();
    if (child && child->get_parent() == this) {
        // The child leaves its old slot before it is inserted again, so the last valid index is
        // one lower: with 3 children it is 2.
        --n;
    }
    return addChildAt(child, n);
}

qdr::Ref<DisplayObject> DisplayObjectContainer::addChildAt(const qdr::Ref<DisplayObject>& child, int index) {
    if (!child) {
        throw ArgumentError("addChildAt: the child is null");
    }
    // contains also returns true for the object itself, so this one test rejects both
    // self-insertion and cycles.
    if (const DisplayObjectContainer* c = child->asContainer();
        c && (c->contains(this) || dynamic_cast<const Stage*>(c) != nullptr)) {
        throw ArgumentError("addChildAt: an object cannot be added to itself or to one of its descendants");
    }
    // `child` may refer to an entry of a child list that the moves below erase.
    qdr::Ref<DisplayObject> keep = child; // NOLINT(performance-unnecessary-copy-initialization)
    // A move within the same parent only reorders and sends no events. The count does not grow, so
    // index must be below it.
    if (child->get_parent() == this) {
        if (index < 0 || index >= get_numChildren()) {
            throw RangeError("addChildAt: index out of range");
        }
        setChildIndex(child, index);
        return child;
    }
    // Checked before the old parent is touched, so a bad index leaves the child where it was.
    if (index < 0 || index > get_numChildren()) {
        throw RangeError("addChildAt: index out of range");
    }
    if (DisplayObjectContainer* old = child->get_parent()) {
        old->removeChild(child);
        // Listeners run by the removal may have shortened this list, and inserting past its end
        // would be undefined.
        index = std::min(index, get_numChildren());
    }
    _children.insert(_children.begin() + index, child);
    child->setParent(this);
    Event added(Event::ADDED, true);
    child->dispatchEvent(added);
    // A listener for ADDED may have moved the child away, in which case it must not be announced
    // as on this stage.
    if (get_stage() && child->get_parent() == this) {
        broadcast(child.get(), Event::ADDED_TO_STAGE);
    }
    return child;
}

qdr::Ref<DisplayObject> DisplayObjectContainer::removeChild(const qdr::Ref<DisplayObject>& child) {
    const int i = getChildIndex(child.get());
    if (i < 0) {
        throw ArgumentError("removeChild: the object is not a child of this container");
    }
    return removeChildAt(i);
}

qdr::Ref<DisplayObject> DisplayObjectContainer::removeChildAt(int index) {
    if (index < 0 || index >= get_numChildren()) {
        throw RangeError("removeChildAt: index out of range");
    }
    qdr::Ref<DisplayObject> child = _children[static_cast<std::size_t>(index)];
    // The child is still linked here, so REMOVED can bubble through this container and its
    // listeners still find the parent.
    Event removed(Event::REMOVED, true);
    child->dispatchEvent(removed);
    if (get_stage()) {
        broadcast(child.get(), Event::REMOVED_FROM_STAGE);
    }
    // A listener may already have moved the child elsewhere.
    const int now = getChildIndex(child.get());
    // The index is looked up again because listeners may also have shifted siblings; the one
    // passed in could now name another child.
    if (now >= 0) {
        _children.erase(_children.begin() + now);
        child->setParent(nullptr);
    }
    return child;
}

void DisplayObjectContainer::removeChildren() {
    // Taking the last child avoids shifting the rest, and re-reading the count also removes
    // children that listeners add meanwhile.
    while (get_numChildren() > 0) {
        removeChildAt(get_numChildren() - 1);
    }
}

qdr::Ref<DisplayObject> DisplayObjectContainer::getChildAt(int index) const {
    if (index < 0 || index >= get_numChildren()) {
        throw RangeError("getChildAt: index out of range");
    }
    return _children[static_cast<std::size_t>(index)];
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
    for (std::size_t i = 0; i < _children.size(); ++i) {
        if (_children[i].get() == child) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void DisplayObjectContainer::setChildIndex(const qdr::Ref<DisplayObject>& child, int index) {
    const int from = getChildIndex(child.get());
    if (from < 0) {
        throw ArgumentError("setChildIndex: the object is not a child of this container");
    }
    if (index < 0 || index >= get_numChildren()) {
        throw RangeError("setChildIndex: index out of range");
    }
    qdr::Ref<DisplayObject> keep =
        child; // NOLINT(performance-unnecessary-copy-initialization): see addChildAt
    _children.erase(_children.begin() + from);
    // The index is the position in the finished list: moving A to 2 in [A, B, C] leaves [B, C] and
    // then gives [B, C, A].
    _children.insert(_children.begin() + index, keep);
}

bool DisplayObjectContainer::contains(const DisplayObject* obj) const {
    for (const DisplayObject* o = obj; o; o = o->get_parent()) {
        if (o == this) {
            return true;
        }
    }
    return false;
}

void DisplayObjectContainer::broadcast(DisplayObject* obj, const char* type) {
    // A listener may remove obj from its parent and release it, yet its children are still to be
    // visited.
    const auto keep = qdr::keepAlive(obj);
    Event e(type);
    obj->dispatchEvent(e);
    if (DisplayObjectContainer* c = obj->asContainer()) {
        // Indices and a re-read length: listeners may change the children.
        for (int i = 0; i < c->get_numChildren(); ++i) {
            broadcast(c->_children[static_cast<std::size_t>(i)].get(), type);
        }
    }
}

} // namespace platform
