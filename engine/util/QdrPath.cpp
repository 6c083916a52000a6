/*
 * Drives an object through a list of points by steering its velocity, not by moving it step by
 * step. start or restart picks the first node and the direction; each update then measures the
 * distance to the current node, lets advancePath snap and move the index on arrival, and aims the
 * velocity at the node that results. The mode holds both the travel pattern and the axis bits. A
 * run ends through onEnd, which gives the object back its immovable flag, and cancel also stops
 * it. The set of owned nodes decides which points destroy puts back.
 */
#include "engine/util/QdrPath.h"

#include "core/QdrClass.h"
#include "engine/QdrObject.h"
#include "engine/math/QdrPoint.h"
#include "engine/system/QdrStaticSlot.h"

#include <cmath>

// Copies the array but not the points, so later changes to a caller's point move the node too.
void QdrPath::construct(const Nodes* nodes) {
    if (nodes) {
        _nodes = *nodes;
    }
}

const QdrClass* QdrPath::get_qdrClass() const {
    return QdrClass::of<QdrPath>();
}

namespace {
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<QdrPoint>> pathScratchPoint{"QdrPath::scratchPoint",
                                                                  [] { return QdrPoint::get(); }};
} // namespace

// The point is shared between paths, so its contents hold only until the next
// setReferencePosition.
QdrPoint& QdrPath::scratchPoint() {
    return *pathScratchPoint.value;
}

QdrPath& QdrPath::reset() {
    autoCenter = true;
    return *this;
}

QdrPath& QdrPath::setProperties(double speed_, std::int32_t mode, bool autoRotate) {
    // Direction comes from the mode and the sign of _inc, so a negative speed is folded to its
    // size.
    speed = std::abs(speed_);
    _mode = mode;
    _autoRotate = autoRotate;
    return *this;
}

// A null list keeps the current nodes, which allows a rerun with new properties. With no nodes at
// all, nothing is restarted.
QdrPath& QdrPath::start(const Nodes* nodes, double speed_, std::int32_t mode, bool autoRotate,
                        bool nodesAsReference) {
    if (nodes) {
        // Either way the points are the caller's; only the array differs.
        (void)nodesAsReference;
        _nodes = *nodes;
        _hasNodes = true;
        _ownedNodes.clear();
    }
    setProperties(speed_, mode, autoRotate);
    if (!_nodes.empty()) {
        restart();
    }
    return *this;
}

QdrPath& QdrPath::restart() {
    finished = false;
    // Makes the next update save the immovable flag afresh.
    _firstUpdate = true;
    active = !_nodes.empty();
    if (active) {
        // Whole-value comparison: a backward mode with an axis bit starts forward.
        if (_mode == BACKWARD || _mode == LOOP_BACKWARD) {
            nodeIndex = static_cast<std::int32_t>(_nodes.size()) - 1;
            _inc = -1;
        } else {
            nodeIndex = 0;
            _inc = 1;
        }
    }
    return *this;
}

// Clamps the index: with 5 nodes, 9 becomes 4 and -2 becomes 0. The upper bound goes first so that
// an empty list ends at 0, not -1. The object is snapped to that node and the path moves on to the
// following one, which may complete the run and call onComplete.
QdrPath& QdrPath::setNode(std::int32_t index) {
    std::int32_t count = static_cast<std::int32_t>(_nodes.size());
    if (index > count - 1) {
        index = count - 1;
    }
    if (index < 0) {
        index = 0;
    }
    nodeIndex = index;
    advancePath(true);
    return *this;
}

// Measures from the object's centre when autoCenter is set: at (10, 20) with size 16 x 8 the point
// is (18, 24).
void QdrPath::setReferencePosition() {
    QdrPoint& point = scratchPoint();
    point.set(object->get_x(), object->get_y());
    if (autoCenter) {
        point.add(object->get_width() * 0.5, object->get_height() * 0.5);
    }
}

void QdrPath::update(double elapsed) {
    if (!object) {
        return;
    }
    // A node index outside the list (nodes removed while running, or a backward mode with an axis bit that
    // ran past the end) ends the run instead of reading a missing node.
    if (nodeIndex < 0 || static_cast<std::size_t>(nodeIndex) >= _nodes.size()) {
        cancel();
        return;
    }
    // Pins the object for the rest of the call, because onComplete may run inside advancePath and
    // drop it.
    const auto keep = qdr::keepAlive(object);
    if (_firstUpdate) {
        _wasObjectImmovable = object->get_immovable();
        object->set_immovable(true);
        _firstUpdate = false;
    }
    setReferencePosition();
    QdrPoint& point = scratchPoint();
    qdr::Ref<QdrPoint> node = _nodes[static_cast<std::size_t>(nodeIndex)];
    double deltaX = node->get_x() - point.get_x();
    double deltaY = node->get_y() - point.get_y();
    bool horizontalOnly = (_mode & HORIZONTAL_ONLY) > 0;
    bool verticalOnly = (_mode & VERTICAL_ONLY) > 0;
    // The distance this frame can cover. Arrival is strictly below it: at speed 100 and 0.02
    // seconds the step is 2, so 1.5 away arrives and exactly 2 does not.
    double step = speed * elapsed;
    bool arrived = false;
    if (horizontalOnly) {
        arrived = std::abs(deltaX) < step;
    } else if (verticalOnly) {
        arrived = std::abs(deltaY) < step;
    } else {
        arrived = std::sqrt(deltaX * deltaX + deltaY * deltaY) < step;
    }
    if (arrived) {
        node = advancePath(true);
    }
    // The callback may have destroyed this path and cleared object, so it is tested again.
    if (!object || speed == 0) {
        return;
    }
    if (!node) {
        if (finished) {
            cancel();
        }
        return;
    }
    // Read again, since the snap has moved the object and the callback may have used the shared
    // point.
    setReferencePosition();
    if (point.equals(*node)) {
        object->velocity->set(0, 0);
    } else {
        calculateVelocity(*node, horizontalOnly, verticalOnly);
    }
    if (_autoRotate) {
        object->angularVelocity = 0;
        object->angularAcceleration = 0;
        object->set_angle(angle);
    }
    // Tested last so that the velocity set above does not outlive the run. A callback that
    // restarted the path has cleared finished, and the run goes on.
    if (finished) {
        cancel();
    }
}

// Expects the scratch point to hold the object's reference position already. Angle 0 faces
// negative y, 90 positive x, 180 positive y and -90 negative x.
void QdrPath::calculateVelocity(QdrPoint& node, bool horizontalOnly, bool verticalOnly) {
    if (!object || !object->velocity) {
        return;
    }
    QdrPoint& point = scratchPoint();
    QdrPoint& velocity = *object->velocity;
    if (horizontalOnly || point.get_y() == node.get_y()) {
        velocity.set_x(node.get_x() > point.get_x() ? speed : -speed);
        angle = velocity.get_x() < 0 ? -90 : 90;
        // With an axis bit the other component is left to whatever else drives it; without one it
        // is zeroed so the object keeps to the straight line.
        if (!horizontalOnly) {
            velocity.set_y(0);
        }
    } else if (verticalOnly || point.get_x() == node.get_x()) {
        velocity.set_y(node.get_y() > point.get_y() ? speed : -speed);
        angle = velocity.get_y() < 0 ? 0 : 180;
        if (!verticalOnly) {
            velocity.set_x(0);
        }
    } else {
        angle = point.angleBetween(node);
        // Begins as full speed at angle 0 and is turned about the origin, which keeps its length
        // equal to speed.
        velocity.set(0, -speed);
        velocity.rotate(*QdrPoint::weak(0, 0), angle);
    }
}

qdr::Ref<QdrPoint> QdrPath::advancePath(bool snap) {
    auto count = static_cast<std::int32_t>(_nodes.size());
    // Undoes the centring of setReferencePosition: a node at x 18 puts an object 16 wide at x 10.
    // An axis bit leaves the other coordinate alone.
    if (snap && object && nodeIndex >= 0 && nodeIndex < count) {
        qdr::Ref<QdrPoint> reached = _nodes[static_cast<std::size_t>(nodeIndex)];
        if ((_mode & VERTICAL_ONLY) == 0) {
            object->set_x(reached->get_x() - (autoCenter ? object->get_width() * 0.5 : 0));
        }
        if ((_mode & HORIZONTAL_ONLY) == 0) {
            object->set_y(reached->get_y() - (autoCenter ? object->get_height() * 0.5 : 0));
        }
    }
    nodeIndex += _inc;
    bool callComplete = false;
    if ((_mode & BACKWARD) > 0) {
        if (nodeIndex < 0) {
            nodeIndex = 0;
            callComplete = true;
            // Ends the run before onComplete is called, so a callback can restart the path without
            // being undone afterwards.
            onEnd();
        }
    } else if ((_mode & LOOP_FORWARD) > 0) {
        if (nodeIndex >= count) {
            callComplete = true;
            nodeIndex = 0;
        }
    } else if ((_mode & LOOP_BACKWARD) > 0) {
        if (nodeIndex < 0) {
            nodeIndex = count - 1;
            callComplete = true;
            if (nodeIndex < 0) {
                nodeIndex = 0;
            }
        }
    } else if ((_mode & YOYO) > 0) {
        if (_inc > 0) {
            if (nodeIndex >= count) {
                // The end node has just been reached, so the way back starts one before it: with 4
                // nodes the index goes from 4 to 2. A single node clamps to 0.
                nodeIndex = count - 2;
                if (nodeIndex < 0) {
                    nodeIndex = 0;
                }
                _inc = -_inc;
                callComplete = true;
            }
        } else if (nodeIndex < 0) {
            nodeIndex = 1;
            if (nodeIndex >= count) {
                nodeIndex = count - 1;
            }
            if (nodeIndex < 0) {
                nodeIndex = 0;
            }
            _inc = -_inc;
            callComplete = true;
        }
    } else {
        if (nodeIndex >= count) {
            nodeIndex = count - 1;
            callComplete = true;
            onEnd();
        }
    }
    if (callComplete && onComplete) {
        Callback callback = onComplete; // the callback may replace itself
        callback(*this);
    }
    // Checked against the live list, not count, because the callback may have changed the nodes.
    if (nodeIndex >= 0 && static_cast<std::size_t>(nodeIndex) < _nodes.size()) {
        return _nodes[static_cast<std::size_t>(nodeIndex)];
    }
    return nullptr;
}

// Stops the object without calling onComplete. The nodes stay, so restart can run the path again.
QdrPath& QdrPath::cancel() {
    onEnd();
    if (object && object->velocity) {
        object->velocity->set(0, 0);
    }
    return *this;
}

void QdrPath::onEnd() {
    finished = true;
    active = false;
    // Clearing the saved flag makes a second call harmless: advancePath and then cancel may both
    // end the same run, and only the first restores it.
    if (_wasObjectImmovable.has_value() && object) {
        object->set_immovable(*_wasObjectImmovable);
    }
    _wasObjectImmovable.reset();
}

void QdrPath::destroy() {
    for (const qdr::Ref<QdrPoint>& node : _nodes) {
        // Points passed in by reference or as a whole list belong to the caller and are only
        // dropped.
        if (node && _ownedNodes.count(node.get()) > 0) {
            node->put();
        }
    }
    _ownedNodes.clear();
    _nodes.clear();
    _hasNodes = false;
    object = nullptr;
    onComplete = nullptr;
}

void QdrPath::insertNode(qdr::Ref<QdrPoint> node, std::int32_t index, bool owned) {
    if (owned) {
        // Recorded before the move below empties node.
        _ownedNodes.insert(node.get());
    }
    _hasNodes = true;
    // A negative index or one past the last node appends: with 3 nodes, index 3 goes to the end.
    if (index < 0 || static_cast<std::size_t>(index) >= _nodes.size()) {
        _nodes.push_back(std::move(node));
    } else {
        _nodes.insert(_nodes.begin() + index, std::move(node));
    }
}

QdrPath& QdrPath::add(double x, double y) {
    insertNode(QdrPoint::get(x, y), -1, true);
    return *this;
}

QdrPath& QdrPath::addAt(double x, double y, std::int32_t index) {
    // Ignored when negative, since insertNode would take that as an append.
    if (index >= 0) {
        insertNode(QdrPoint::get(x, y), index, true);
    }
    return *this;
}

QdrPath& QdrPath::addPoint(const qdr::Ref<QdrPoint>& node, bool asReference) {
    if (!node) {
        return *this;
    }
    if (asReference) {
        insertNode(node, -1, false);
    } else {
        // The copy is owned by the path, so later changes to the caller's point do not reach it.
        insertNode(QdrPoint::get(node->get_x(), node->get_y()), -1, true);
    }
    return *this;
}

QdrPath& QdrPath::addPointAt(const qdr::Ref<QdrPoint>& node, std::int32_t index, bool asReference) {
    if (index < 0 || !node) {
        return *this;
    }
    if (asReference) {
        insertNode(node, index, false);
    } else {
        insertNode(QdrPoint::get(node->get_x(), node->get_y()), index, true);
    }
    return *this;
}

qdr::Ref<QdrPoint> QdrPath::remove(const qdr::Ref<QdrPoint>& node) {
    for (std::size_t i = 0; i < _nodes.size(); ++i) {
        if (_nodes[i] == node) {
            // Held before the erase so the point outlives its slot and can be returned.
            qdr::Ref<QdrPoint> removed = _nodes[i];
            _nodes.erase(_nodes.begin() + static_cast<std::ptrdiff_t>(i));
            disown(removed.get());
            return removed;
        }
    }
    return nullptr;
}

qdr::Ref<QdrPoint> QdrPath::removeAt(std::int32_t index) {
    if (_nodes.empty()) {
        return nullptr;
    }
    auto count = static_cast<std::int32_t>(_nodes.size());
    if (index >= count - 1) {
        index = count - 1;
    } else if (index < 0) {
        // Negative indices count from the end: with 5 nodes, -2 removes index 3, and -9 clamps to
        // 0. Anything past the end removes the last node.
        index = count + index;
        if (index < 0) {
            index = 0;
        }
    }
    qdr::Ref<QdrPoint> removed = _nodes[static_cast<std::size_t>(index)];
    _nodes.erase(_nodes.begin() + index);
    disown(removed.get());
    return removed;
}

qdr::Ref<QdrPoint> QdrPath::head() {
    return _nodes.empty() ? nullptr : _nodes.front();
}

qdr::Ref<QdrPoint> QdrPath::tail() {
    return _nodes.empty() ? nullptr : _nodes.back();
}

// Swaps the list without restarting, so nodeIndex and direction carry over; null leaves the nodes
// as they are.
QdrPath::Nodes* QdrPath::set_nodes(const Nodes* nodes) {
    if (nodes) {
        _nodes = *nodes;
        _hasNodes = true;
        _ownedNodes.clear();
    }
    return get_nodes();
}
