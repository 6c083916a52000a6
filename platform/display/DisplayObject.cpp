/*
 * Implements the shared behaviour of display tree nodes: composing transforms, measuring bounds,
 * routing events and mapping the mouse position. Geometry starts from the local matrix, which is
 * built afresh from position, scale and rotation, so setters have no cached matrix to invalidate.
 * Going up through the raw parent pointers gives the local-to-root matrix, while bounds go down
 * through the children and widen one running box. Event dispatch copies the ancestor path before
 * the first listener runs. Construction and destruction maintain a linked list of live objects.
 */
#include "platform/display/DisplayObject.h"

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Stage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace platform {

namespace {

// sin and cos of a rotation in degrees, exact at multiples of 90.
void sinCosDegrees(double degrees, double& s, double& c) {
    // fmod keeps the sign of its input, so a negative remainder is moved up one turn: -90 becomes
    // 270 and gives s = -1, c = 0.
    double r = std::fmod(degrees, 360.0);
    if (r < 0) {
        r += 360.0;
    }
    if (r == 0) {
        s = 0;
        c = 1;
    } else if (r == 90) {
        s = 1;
        c = 0;
    } else if (r == 180) {
        s = 0;
        c = -1;
    } else if (r == 270) {
        s = -1;
        c = 0;
    } else {
        const double rad = degrees * std::numbers::pi / 180.0;
        s = std::sin(rad);
        c = std::cos(rad);
    }
}

} // namespace

// Returned by reference so that the constructor and destructor can assign the head. A
// function-local static is ready on first use, even for an object built during static
// initialisation.
DisplayObject*& DisplayObject::firstLive() {
    static DisplayObject* head = nullptr;
    return head;
}

DisplayObject*& DisplayObject::lastLive() {
    static DisplayObject* tail = nullptr;
    return tail;
}

DisplayObject::DisplayObject(Content content) : _content(content) {
    // Joining at the tail keeps the list in creation order, which forEachLive relies on.
    _prevLive = lastLive();
    if (_prevLive) {
        _prevLive->_nextLive = this;
    } else {
        firstLive() = this;
    }
    lastLive() = this;
}

// Each conditional picks the link to rewrite: the neighbour's, or the list's head or tail when
// there is no neighbour on that side.
DisplayObject::~DisplayObject() {
    (_prevLive ? _prevLive->_nextLive : firstLive()) = _nextLive;
    (_nextLive ? _nextLive->_prevLive : lastLive()) = _prevLive;
}

Stage* DisplayObject::get_stage() const {
    const DisplayObject* top = get_root();
    const DisplayObjectContainer* c = top->asContainer();
    return c ? const_cast<Stage*>(dynamic_cast<const Stage*>(c)) : nullptr;
}

const DisplayObject* DisplayObject::get_root() const {
    const DisplayObject* o = this;
    while (o->_parent) {
        o = o->_parent;
    }
    return o;
}

// The Transform holds a counted reference, so this object lives at least as long as the view.
qdr::Ref<Transform> DisplayObject::get_transform() {
    return qdr::make<Transform>(qdr::self<DisplayObject>(this));
}

std::optional<Rectangle> DisplayObject::get_scrollRect() const {
    if (!_hasScrollRect) {
        return std::nullopt;
    }
    return _scrollRect;
}

void DisplayObject::set_scrollRect(const std::optional<Rectangle>& r) {
    _hasScrollRect = r.has_value();
    _scrollRect = r.value_or(Rectangle());
}

// With rotation 90 and scaleX 2 the first two entries are 0 and 2, so local (1, 0) lands at (_x,
// _y + 2).
Matrix DisplayObject::get_localMatrix() const {
    double s = 0;
    double c = 1;
    sinCosDegrees(_rotation, s, c);
    return Matrix(c * _scaleX, s * _scaleX, -s * _scaleY, c * _scaleY, _x, _y);
}

Matrix DisplayObject::get_concatenatedMatrix() const {
    Matrix m = get_localMatrix();
    for (const DisplayObject* p = _parent; p; p = p->_parent) {
        // An ancestor's scroll offset applies in its own space, hence before its local matrix. A
        // child at x 30, under a parent at x 100 scrolled by 10, ends at 30 - 10 + 100 = 120.
        if (p->_hasScrollRect) {
            m.translate(-p->_scrollRect.x, -p->_scrollRect.y);
        }
        m.concat(p->get_localMatrix());
    }
    return m;
}

bool DisplayObject::contentBounds(Rectangle& /*out*/) const {
    return false;
}

void DisplayObject::boundsInto(const Matrix& toTarget, bool& any, double& minX, double& minY, double& maxX,
                               double& maxY) const {
    // All four corners are mapped, because under rotation or skew any of them can be the extreme
    // one.
    auto addRect = [&](const Rectangle& r, const Matrix& m) {
        const double xs[2] = {r.x, r.x + r.width};
        const double ys[2] = {r.y, r.y + r.height};
        for (double px : xs) {
            for (double py : ys) {
                const double tx = m.a * px + m.c * py + m.tx;
                const double ty = m.b * px + m.d * py + m.ty;
                minX = std::min(minX, tx);
                minY = std::min(minY, ty);
                maxX = std::max(maxX, tx);
                maxY = std::max(maxY, ty);
            }
        }
        any = true;
    };
    if (_hasScrollRect) {
        // Only the window of the scroll rectangle can show.
        addRect(Rectangle(0, 0, _scrollRect.width, _scrollRect.height), toTarget);
        return;
    }
    Rectangle own;
    if (contentBounds(own)) {
        addRect(own, toTarget);
    }
    if (const DisplayObjectContainer* c = asContainer()) {
        for (const qdr::Ref<DisplayObject>& child : c->children()) {
            // Child space goes first to this object's space, then on to the target.
            Matrix m = child->get_localMatrix();
            m.concat(toTarget);
            child->boundsInto(m, any, minX, minY, maxX, maxY);
        }
    }
}

Rectangle DisplayObject::getBounds(const DisplayObject* targetCoordinateSpace) const {
    Matrix toTarget;
    if (targetCoordinateSpace && targetCoordinateSpace != this) {
        // Goes up to the root and back down through the target's inverse, so both objects need the
        // same root for a meaningful result.
        toTarget = get_concatenatedMatrix();
        Matrix inv = targetCoordinateSpace->get_concatenatedMatrix();
        inv.invert();
        toTarget.concat(inv);
    }
    return boundsWith(toTarget);
}

Rectangle DisplayObject::boundsWith(const Matrix& toTarget) const {
    bool any = false;
    // The box starts inside out, so the first corner sets both limits. If nothing was added, the
    // infinities must not leak out, hence the empty rectangle below.
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    boundsInto(toTarget, any, minX, minY, maxX, maxY);
    if (!any) {
        return Rectangle();
    }
    return Rectangle(minX, minY, maxX - minX, maxY - minY);
}

double DisplayObject::get_width() const {
    return boundsWith(get_localMatrix()).width;
}

double DisplayObject::get_height() const {
    return boundsWith(get_localMatrix()).height;
}

double DisplayObject::set_width(double v) {
    // Measured with the identity matrix, so the present scale has no influence: content 200 wide
    // set to 50 gets scaleX 0.25, however often it is repeated.
    const double w = boundsWith(Matrix()).width;
    if (w > 0) {
        _scaleX = v / w;
    }
    return v;
}

double DisplayObject::set_height(double v) {
    const double h = boundsWith(Matrix()).height;
    if (h > 0) {
        _scaleY = v / h;
    }
    return v;
}

bool DisplayObject::dispatchEvent(Event& event) {
    // The ancestors, nearest first, pinned: a listener may take the tree apart while the event runs.
    std::vector<qdr::Ref<DisplayObject>> chain;
    std::vector<DisplayObject*> raw;
    for (DisplayObject* p = _parent; p; p = p->_parent) {
        chain.push_back(qdr::keepAlive(p));
        raw.push_back(p);
    }
    // A listener may drop the last outside reference to this object, which is still needed for the
    // later phases.
    const auto keep = qdr::keepAlive(this);
    event.target = this;
    event.eventPhase = Event::CAPTURING_PHASE;
    // raw runs from the parent to the root, so capture walks it backwards. The decrement inside
    // the test lets the unsigned index stop at 0.
    for (std::size_t i = raw.size(); i-- > 0;) {
        raw[i]->invokeListeners(event, true);
        if (event.isPropagationStopped()) {
            return !event.isDefaultPrevented();
        }
    }
    event.eventPhase = Event::AT_TARGET;
    invokeListeners(event, false);
    if (event.bubbles && !event.isPropagationStopped()) {
        event.eventPhase = Event::BUBBLING_PHASE;
        for (DisplayObject* p : raw) {
            p->invokeListeners(event, false);
            if (event.isPropagationStopped()) {
                break;
            }
        }
    }
    return !event.isDefaultPrevented();
}

namespace {

// The stage position goes through the inverse of the local-to-root matrix. Off the stage, (0, 0)
// in root coordinates is mapped instead.
Point mouseIn(const DisplayObject& object) {
    const Stage* stage = object.get_stage();
    Matrix toLocal = object.get_concatenatedMatrix();
    toLocal.invert();
    return toLocal.transformPoint(stage ? Point(stage->mouseStageX(), stage->mouseStageY()) : Point(0, 0));
}

} // namespace

double DisplayObject::get_mouseX() const {
    return mouseIn(*this).x;
}

double DisplayObject::get_mouseY() const {
    return mouseIn(*this).y;
}

} // namespace platform
