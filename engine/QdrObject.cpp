// Long by design: motion, overlap tests and separation share one class's private state.
#include "engine/QdrObject.h"

#include "core/QdrClass.h"
#include "core/QdrNum.h"
#include "core/QdrPrefetch.h"
#include "core/QdrStore.h"
#include "engine/QdrCamera.h"
#include "engine/QdrCollisionTable.h"
#include "engine/group/QdrTypedGroupBase.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRect.h"
#include "engine/math/QdrVelocity.h"
#include "engine/system/QdrEngineState.h"
#include "engine/system/QdrStaticSlot.h"
#include "engine/util/LabelValuePair.h"
#include "engine/util/QdrDestroyUtil.h"
#include "engine/util/QdrPath.h"
#include "engine/util/QdrStringUtil.h"

#include <algorithm>
#include <cmath>

// The default is copied into pixelPerfectPosition by initVars, so changing it affects objects
// initialised afterwards and leaves existing ones as they are.
QDR_STATE_SLOT QdrStaticSlot<bool> QdrObject::defaultPixelPerfectPositionSlot{
    "QdrObject::defaultPixelPerfectPosition", [] { return QdrGDefaults{}.defaultPixelPerfectPosition; }};

QdrObject::~QdrObject() {
    // The path keeps a plain back-link; it must not outlive this object.
    if (path && path->object == this) {
        // The comparison with this matters because the same path may since have been bound to
        // another object, whose link has to survive.
        path->object = nullptr;
    }
}

// Position and size go through the virtual setters while last, velocity and the other points are
// still null, so an override of those setters has to cope with that. The position must be set
// before initVars, which copies it into last: the first computed movement is then 0 instead of a
// jump from the origin.
void QdrObject::construct(double x_, double y_, double width_, double height_) {
    _rect = QdrRect::get();
    QdrBasic::construct();
    set_x(x_);
    set_y(y_);
    set_width(width_);
    set_height(height_);
    initVars();
    // Taken after the points initVars takes, beside those a draw reads (the scroll factor and a sprite's
    // offset, origin and scale): the walks over many objects then read fewer cache lines.
    _point = QdrPoint::get();
}

const QdrClass* QdrObject::get_qdrClass() const {
    return QdrClass::of<QdrObject>();
}

void QdrObject::initVars() {
    quadrilloType = TYPE_OBJECT;
    // The points a step reads first, then the scroll factor, which a draw reads.
    last = QdrPoint::get(get_x(), get_y());
    pixelPerfectPosition = get_defaultPixelPerfectPosition();
    initMotionVars();
    scrollFactor = QdrPoint::get(1, 1);
}

// The cap of 10000 applies per axis, so diagonal speed can exceed it. updateMotion needs all four
// points and does nothing if one is missing.
void QdrObject::initMotionVars() {
    velocity = QdrPoint::get();
    acceleration = QdrPoint::get();
    drag = QdrPoint::get();
    maxVelocity = QdrPoint::get(10000, 10000);
}

// Clearing the points is what switches the object off: update, updateMotion, computeOverlapX and
// computeOverlapY test them for null and return early. The path is released through set_path so
// that its back-link is cleared as well.
void QdrObject::destroy() {
    QdrBasic::destroy();
    // A destroyed object no longer answers to its path.
    if (path) {
        set_path(nullptr);
    }
    velocity = QdrDestroyUtil::put(velocity);
    acceleration = QdrDestroyUtil::put(acceleration);
    drag = QdrDestroyUtil::put(drag);
    maxVelocity = QdrDestroyUtil::put(maxVelocity);
    scrollFactor = QdrDestroyUtil::put(scrollFactor);
    last = QdrDestroyUtil::put(last);
    _point = QdrDestroyUtil::put(_point);
    _rect = QdrDestroyUtil::put(_rect);
}

void QdrObject::update(double elapsed) {
    if (!last) {
        return;
    }
    // The start position has to be recorded before the path or the velocity moves the object. The
    // separation routines take x minus last.x as the whole movement of the step, path steering
    // included.
    last->write(get_x(), get_y());
    if (path && path->active) {
        qdr::Ref<QdrPath> steering = path; // the path may be replaced from its own callback
        steering->update(elapsed);
    }
    // Switching moves off stops the velocity and rotation integration but not the path, the start
    // position or the touch flags.
    if (moves) {
        updateMotion(elapsed);
    }
    // The flags gathered since the previous update become the old ones, then the current set is
    // emptied for the collisions that follow. With the order reversed wasTouching would always be
    // NONE and justTouched would report a resting contact as new each step.
    qdr::store(wasTouching, touching);
    qdr::store(touching, NONE);
}

void QdrObject::draw() {}

void QdrObject::prefetchFields(FramePass pass) const {
    if (pass == FramePass::Update) {
        // The range runs from the start of the object through the path member, so it depends on
        // the declaration order: a field used by a step but declared after path falls outside it.
        qdr::prefetchRange(this, &path + 1);
    }
}

void QdrObject::prefetchParts(FramePass pass) const {
    if (pass == FramePass::Update) {
        // The two points passed with true are those a step writes, last in update and velocity in
        // updateMotion. The other three are read and left unchanged.
        qdr::prefetchObject(last.get(), true);
        qdr::prefetchObject(velocity.get(), true);
        qdr::prefetchObject(acceleration.get());
        qdr::prefetchObject(drag.get());
        qdr::prefetchObject(maxVelocity.get());
    }
}

// Half of the velocity change is applied before the move and half after it, so the position
// advances at the average of the old and new velocity. If computeVelocity turns 0 into 10 over a
// step of 0.1, delta is 5, the object moves 5 * 0.1 = 0.5 and the velocity ends at 10. Under
// constant acceleration this gives the exact distance, whatever the step length.
void QdrObject::updateMotion(double elapsed) {
    if (!velocity || !acceleration || !drag || !maxVelocity) {
        return;
    }
    double delta = 0.5 * (QdrVelocity::computeVelocity(angularVelocity, angularAcceleration, angularDrag,
                                                       maxAngular, elapsed) -
                          angularVelocity);
    qdr::store(angularVelocity, angularVelocity + delta);
    set_angle(get_angle() + angularVelocity * elapsed);
    qdr::store(angularVelocity, angularVelocity + delta);

    delta = 0.5 * (QdrVelocity::computeVelocity(velocity->get_x(), acceleration->get_x(), drag->get_x(),
                                                maxVelocity->get_x(), elapsed) -
                   velocity->get_x());
    velocity->write_x(velocity->get_x() + delta);
    double step = velocity->get_x() * elapsed;
    // The step is computed from the half-way velocity and kept aside, so the velocity already has
    // its final value when a set_x override runs.
    velocity->write_x(velocity->get_x() + delta);
    set_x(get_x() + step);

    delta = 0.5 * (QdrVelocity::computeVelocity(velocity->get_y(), acceleration->get_y(), drag->get_y(),
                                                maxVelocity->get_y(), elapsed) -
                   velocity->get_y());
    velocity->write_y(velocity->get_y() + delta);
    step = velocity->get_y() * elapsed;
    velocity->write_y(velocity->get_y() + delta);
    set_y(get_y() + step);
}

namespace {

// Open edges: boxes that only touch do not overlap.
bool boxesOverlap(double x1, double y1, double w1, double h1, double x2, double y2, double w2, double h2) {
    // The comparisons are strict: a box from 0 to 10 and one starting at 10 give 10 > 10, which is
    // false. A box of zero size still overlaps when it lies strictly inside the other, since 5 > 0
    // and 10 > 5.
    return x2 + w2 > x1 && x1 + w1 > x2 && y2 + h2 > y1 && y1 + h1 > y2;
}

} // namespace

bool QdrObject::overlaps(QdrBasic* objectOrGroup, bool inScreenSpace, QdrCamera* camera) {
    // The table picks the handler from the kind of the argument. Members go back through the
    // virtual overlapsCallback, so a subclass can change the test per member, while a plain object
    // is compared here box against box. The angle plays no part.
    return QdrCollisionTable::overlaps(
        {QdrCollisionTable::Kind::Object, this, nullptr, nullptr}, QdrCollisionTable::resolve(objectOrGroup),
        {.inScreenSpace = inScreenSpace,
         .camera = camera,
         .eachMember = [this](QdrBasic* member, double px, double py, bool screen,
                              QdrCamera* cam) { return overlapsCallback(member, px, py, screen, cam); },
         .objects =
             [this](QdrObject& object, const QdrCollisionTable::Overlap& t) {
                 if (!t.inScreenSpace) {
                     return boxesOverlap(get_x(), get_y(), get_width(), get_height(), object.get_x(),
                                         object.get_y(), object.get_width(), object.get_height());
                 }
                 return overlapsOnScreen(object, t.camera);
             }});
}

bool QdrObject::overlapsOnScreen(QdrObject& object, QdrCamera* camera) {
    // The default camera is resolved once, so both screen positions are measured against the same
    // view.
    if (!camera) {
        camera = QdrEngineState::camera().get();
    }
    // This position goes into a point from the pool, separate from this object's own scratch
    // point. It is given back after the comparison has read it.
    qdr::Ref<QdrPoint> objectScreenPos = object.getScreenPosition(nullptr, camera);
    QdrPoint& screen = screenPoint(camera);
    bool result =
        boxesOverlap(screen.get_x(), screen.get_y(), get_width(), get_height(), objectScreenPos->get_x(),
                     objectScreenPos->get_y(), object.get_width(), object.get_height());
    objectScreenPos->put();
    return result;
}

// The reference points at the scratch point, so a later call on the same object overwrites it. The
// point is taken anew if destroy has already released it.
QdrPoint& QdrObject::screenPoint(QdrCamera* camera) {
    if (!_point) {
        _point = QdrPoint::get();
    }
    getScreenPosition(_point, camera);
    return *_point;
}

// The position is dropped because overlaps compares the object where it stands. overlapsAtCallback
// is the counterpart that passes it on.
bool QdrObject::overlapsCallback(QdrBasic* objectOrGroup, double /*x*/, double /*y*/, bool inScreenSpace,
                                 QdrCamera* camera) {
    return overlaps(objectOrGroup, inScreenSpace, camera);
}

// Tests this object's size at the given top-left corner without moving it, which allows a place to
// be checked before going there. Both set_x and last stay untouched.
bool QdrObject::overlapsAt(double atX, double atY, QdrBasic* objectOrGroup, bool inScreenSpace,
                           QdrCamera* camera) {
    return QdrCollisionTable::overlaps(
        {QdrCollisionTable::Kind::Object, this, nullptr, nullptr}, QdrCollisionTable::resolve(objectOrGroup),
        {.at = true,
         .x = atX,
         .y = atY,
         .inScreenSpace = inScreenSpace,
         .camera = camera,
         .eachMember = [this](QdrBasic* member, double px, double py, bool screen,
                              QdrCamera* cam) { return overlapsAtCallback(member, px, py, screen, cam); },
         .objects =
             [this](QdrObject& object, const QdrCollisionTable::Overlap& t) {
                 if (!t.inScreenSpace) {
                     return boxesOverlap(t.x, t.y, get_width(), get_height(), object.get_x(), object.get_y(),
                                         object.get_width(), object.get_height());
                 }
                 // In screen space the given position plays no part: this object's own screen position is
                 // compared.
                 return overlapsOnScreen(object, t.camera);
             }});
}

bool QdrObject::overlapsAtCallback(QdrBasic* objectOrGroup, double x_, double y_, bool inScreenSpace,
                                   QdrCamera* camera) {
    return overlapsAt(x_, y_, objectOrGroup, inScreenSpace, camera);
}

// The left and top edges count as inside, the right and bottom edges do not: with x 0 and width
// 10, a point at 0 hits and one at 10 misses. Two objects side by side therefore do not both claim
// a point on their common edge.
bool QdrObject::overlapsPoint(QdrPoint& point, bool inScreenSpace, QdrCamera* camera) {
    double px = point.get_x();
    double py = point.get_y();
    if (!inScreenSpace) {
        // The coordinates were copied out first, because a weak point may return to the pool here
        // and be reused.
        point.putWeak();
        return px >= get_x() && px < get_x() + get_width() && py >= get_y() && py < get_y() + get_height();
    }
    if (!camera) {
        camera = QdrEngineState::camera().get();
    }
    // The point is taken as a world position and shifted by the full scroll, while the object's
    // own position is shifted by its scroll factor. With scroll 100, a point at 150 becomes 50 and
    // hits an object at x 50 whose factor is 0, although their world positions are far apart.
    if (camera && camera->scroll) {
        px -= camera->scroll->get_x();
        py -= camera->scroll->get_y();
    }
    QdrPoint& screen = screenPoint(camera);
    point.putWeak();
    return px >= screen.get_x() && px < screen.get_x() + get_width() && py >= screen.get_y() &&
           py < screen.get_y() + get_height();
}

// An object partly inside counts as inside; one that just touches the border does not. Without
// world bounds the answer is false.
bool QdrObject::inWorldBounds() {
    const qdr::Ref<QdrRect>& bounds = QdrEngineState::worldBounds();
    if (!bounds) {
        return false;
    }
    return get_x() + get_width() > bounds->x && get_x() < bounds->x + bounds->width &&
           get_y() + get_height() > bounds->y && get_y() < bounds->y + bounds->height;
}

// A point passed in is overwritten and returned; otherwise one is taken from the pool and left to
// the caller.
qdr::Ref<QdrPoint> QdrObject::getScreenPosition(qdr::Ref<QdrPoint> point, QdrCamera* camera) {
    if (!point) {
        point = QdrPoint::get();
    }
    if (!camera) {
        camera = QdrEngineState::camera().get();
    }
    point->write(get_x(), get_y());
    // Rounding down comes before the scroll is subtracted, so the result can still be fractional:
    // x 10.7 becomes 10, and with scroll 3.5 and factor 1 the screen position is 6.5.
    if (pixelPerfectPosition) {
        point->floor();
    }
    // A scroll factor of 0 pins the object to the screen and 1 moves it fully with the world.
    // Without a camera, scroll or factor the world position is returned unshifted.
    if (camera && camera->scroll && scrollFactor) {
        point->write(point->get_x() - camera->scroll->get_x() * scrollFactor->get_x(),
                     point->get_y() - camera->scroll->get_y() * scrollFactor->get_y());
    }
    return point;
}

qdr::Ref<QdrPoint> QdrObject::getPosition(qdr::Ref<QdrPoint> point) {
    if (!point) {
        point = QdrPoint::get();
    }
    point->set(get_x(), get_y());
    return point;
}

qdr::Ref<QdrPoint> QdrObject::getMidpoint(qdr::Ref<QdrPoint> point) {
    if (!point) {
        point = QdrPoint::get();
    }
    point->set(get_x() + get_width() * 0.5, get_y() + get_height() * 0.5);
    return point;
}

// This is the world box that the overlap tests use, with no rotation applied.
qdr::Ref<QdrRect> QdrObject::getHitbox(qdr::Ref<QdrRect> rect) {
    if (!rect) {
        rect = QdrRect::get();
    }
    rect->set(get_x(), get_y(), get_width(), get_height());
    return rect;
}

// Acceleration, rotation and health keep their values; position, velocity and the touch flags
// start afresh.
void QdrObject::reset(double x_, double y_) {
    touching = NONE;
    wasTouching = NONE;
    setPosition(x_, y_);
    // The start position follows the jump. Otherwise the next separation before an update would
    // take the jump for movement and sweep a box across the whole distance.
    if (last) {
        last->set(get_x(), get_y());
    }
    if (velocity) {
        velocity->set(0, 0);
    }
    revive();
}

// The screen box is compared with a view from 0 to the camera's width and height, so a partly
// visible object counts as on screen and one just touching the edge does not.
bool QdrObject::isOnScreen(QdrCamera* camera) {
    if (!camera) {
        camera = QdrEngineState::camera().get();
    }
    if (!camera) {
        return false;
    }
    QdrPoint& screen = screenPoint(camera);
    return screen.get_x() + get_width() > 0 && screen.get_x() < camera->width &&
           screen.get_y() + get_height() > 0 && screen.get_y() < camera->height;
}

// The object's own setting wins when it has one; the camera decides otherwise, and without either
// the answer is false.
bool QdrObject::isPixelPerfectRender(QdrCamera* camera) {
    if (pixelPerfectRender.has_value()) {
        return *pixelPerfectRender;
    }
    if (!camera) {
        camera = QdrEngineState::camera().get();
    }
    return camera ? camera->pixelPerfectRender : false;
}

// A combined mask matches if one of its sides is touched, so WALL answers for left or right.
bool QdrObject::isTouching(std::int32_t direction) {
    return (touching & direction) > 0;
}

// With a combined mask one old contact is enough to make this false: if LEFT was touched before
// and LEFT and RIGHT are now, asking for WALL gives false, while asking for RIGHT gives true.
bool QdrObject::justTouched(std::int32_t direction) {
    return (touching & direction) > 0 && (wasTouching & direction) <= 0;
}

// Reaching exactly 0 already kills: health 1 with damage 1 does. A negative damage adds health.
void QdrObject::hurt(double damage) {
    health = health - damage;
    if (health <= 0) {
        kill();
    }
}

QdrObject& QdrObject::screenCenter(QdrAxes axes) {
    // X is centred unless the caller asked for Y alone, and the reverse holds below, so XY passes
    // both tests. A view width of 640 and an object width of 32 give 320 - 16 = 304. Camera scroll
    // is not added.
    if (axes != QdrAxes::Y) {
        set_x(QdrEngineState::width() / 2.0 - get_width() / 2);
    }
    if (axes != QdrAxes::X) {
        set_y(QdrEngineState::height() / 2.0 - get_height() / 2);
    }
    return *this;
}

void QdrObject::setPosition(double x_, double y_) {
    set_x(x_);
    set_y(y_);
}

void QdrObject::setSize(double width_, double height_) {
    set_width(width_);
    set_height(height_);
}

qdr::Ref<QdrRect> QdrObject::getBoundingBox(QdrCamera* camera) {
    if (!camera) {
        camera = QdrEngineState::camera().get();
    }
    QdrPoint& screen = screenPoint(camera);
    if (!_rect) {
        _rect = QdrRect::get();
    }
    _rect->set(screen.get_x(), screen.get_y(), get_width(), get_height());
    // The same camera that placed the box also decides the rounding, because a null argument was
    // replaced above. Only the box is rounded down, not the object.
    if (isPixelPerfectRender(camera)) {
        _rect->floor();
    }
    return _rect;
}

double QdrObject::set_x(double value) {
    qdr::store(x, value);
    return value;
}

double QdrObject::set_y(double value) {
    qdr::store(y, value);
    return value;
}

double QdrObject::set_width(double value) {
    width = value;
    return value;
}

double QdrObject::set_height(double value) {
    height = value;
    return value;
}

double QdrObject::get_width() {
    return width;
}

double QdrObject::get_height() {
    return height;
}

// One open side is enough to count as solid, so a one-way platform answers true.
bool QdrObject::get_solid() {
    return (allowCollisions & ANY) > 0;
}

// Switching solid on opens all four sides and so replaces a one-way setting made through
// set_allowCollisions.
bool QdrObject::set_solid(bool value) {
    set_allowCollisions(value ? ANY : NONE);
    return value;
}

double QdrObject::set_angle(double value) {
    qdr::store(angle, value);
    return value;
}

bool QdrObject::set_moves(bool value) {
    moves = value;
    return value;
}

bool QdrObject::set_immovable(bool value) {
    immovable = value;
    return value;
}

// Once a value is set here, false included, the object no longer follows the camera's setting.
bool QdrObject::set_pixelPerfectRender(bool value) {
    pixelPerfectRender = value;
    return value;
}

std::int32_t QdrObject::set_allowCollisions(std::int32_t value) {
    allowCollisions = value;
    return value;
}

qdr::Ref<QdrPath> QdrObject::set_path(qdr::Ref<QdrPath> value) {
    if (value == path) {
        return path;
    }
    // The old path is unlinked only while it still points here. If another object has taken it
    // over in the meantime, that object's link stays intact.
    if (path && path->object == this) {
        path->object = nullptr;
    }
    if (value) {
        value->object = this;
    }
    path = std::move(value);
    return path;
}

std::string QdrObject::toString() {
    return QdrStringUtil::getDebugString(
        {qdr::LabelValuePair::weak("x", get_x()), qdr::LabelValuePair::weak("y", get_y()),
         qdr::LabelValuePair::weak("w", get_width()), qdr::LabelValuePair::weak("h", get_height()),
         qdr::LabelValuePair::weak("visible", visible),
         qdr::LabelValuePair::weak("velocity",
                                   velocity ? velocity->toString() : std::string(qdr::kNullText))});
}

// Separation --------------------------------------------------------------------------------------------

namespace {
// These two boxes are shared by all pairs, and both overlap computations overwrite them. Their
// contents have to be read before the next pair or axis is computed.
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<QdrRect>> firstSeparateRect{"QdrObject::firstSeparateQdrRect",
                                                                  [] { return QdrRect::get(0, 0, 0, 0); }};
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<QdrRect>> secondSeparateRect{"QdrObject::secondSeparateQdrRect",
                                                                   [] { return QdrRect::get(0, 0, 0, 0); }};
} // namespace

QdrRect& QdrObject::firstSeparateQdrRect() {
    return *firstSeparateRect.value;
}

QdrRect& QdrObject::secondSeparateQdrRect() {
    return *secondSeparateRect.value;
}

// An empty result means that no hand-off took place and the caller carries on with the pair
// itself. A value is the final answer, which the caller returns unchanged.
std::optional<bool> QdrObject::tilemapHandOff(QdrObject& object1, QdrObject& object2, PairRoutine routine) {
    return QdrCollisionTable::handOff(object1, object2, routine);
}

// X is resolved first and the Y test then uses the corrected x, so an object just pushed out of a
// wall sideways does not also catch on it vertically. The results are kept in two variables
// because joining the calls with || would skip Y whenever X succeeded.
bool QdrObject::separate(QdrObject& object1, QdrObject& object2) {
    bool separatedX = separateX(object1, object2);
    bool separatedY = separateY(object1, object2);
    return separatedX || separatedY;
}

bool QdrObject::updateTouchingFlags(QdrObject& object1, QdrObject& object2) {
    bool touchingX = updateTouchingFlagsX(object1, object2);
    bool touchingY = updateTouchingFlagsY(object1, object2);
    return touchingX || touchingY;
}

// The result is signed: subtracting it from object1's x, or adding it to object2's, moves them
// apart. As a side effect an accepted overlap sets the touching flags on both objects, so the call
// is more than a query.
double QdrObject::computeOverlapX(QdrObject& object1, QdrObject& object2, bool checkMaxOverlap) {
    if (!object1.last || !object2.last) {
        return 0;
    }
    double overlap = 0;
    double delta1 = object1.get_x() - object1.last->get_x();
    double delta2 = object2.get_x() - object2.last->get_x();
    // The side of contact is derived from relative movement. Without any, such as two resting
    // objects or two moving alike, there is no side to choose and even overlapping boxes give 0.
    if (delta1 == delta2) {
        return 0;
    }
    double width1 = object1.get_width();
    double width2 = object2.get_width();
    QdrRect& box1 = firstSeparateQdrRect();
    QdrRect& box2 = secondSeparateQdrRect();
    // The box covers the whole path of the step in x. Moving from 10 to 16 with width 8 gives a
    // start of 16 - 6 = 10 and a width of 14; moving back from 16 to 10 gives the same box. The
    // old y is used because the vertical movement is settled separately afterwards.
    box1.set(object1.get_x() - std::max(delta1, 0.0), object1.last->get_y(), width1 + std::abs(delta1),
             object1.get_height());
    box2.set(object2.get_x() - std::max(delta2, 0.0), object2.last->get_y(), width2 + std::abs(delta2),
             object2.get_height());
    if (!(box1.x + box1.width > box2.x && box1.x < box2.x + box2.width && box1.y + box1.height > box2.y &&
          box1.y < box2.y + box2.height)) {
        return 0;
    }
    // An overlap deeper than both movements plus the bias cannot have arisen on this axis in this
    // step and is dropped. With movements of 6 and 0 the limit is 6 + 0 + 4 = 10, so 4 is accepted
    // and 12 is not.
    double maxOverlap = checkMaxOverlap ? std::abs(delta1) + std::abs(delta2) + SEPARATE_BIAS : 0;
    if (delta1 > delta2) {
        // Object1 closes in from the left, even if it stands still and object2 moves left. At x 16
        // with width 8 against an object at 20, the overlap is 16 + 8 - 20 = 4, and subtracting it
        // puts the right edge at 20. Both facing sides must be open; otherwise the overlap is
        // dropped and no flag is set.
        overlap = object1.get_x() + width1 - object2.get_x();
        if ((checkMaxOverlap && overlap > maxOverlap) || (object1.allowCollisions & RIGHT) == 0 ||
            (object2.allowCollisions & LEFT) == 0) {
            overlap = 0;
        } else {
            object1.touching |= RIGHT;
            object2.touching |= LEFT;
        }
    } else if (delta1 < delta2) {
        // From the right the overlap is negative, hence the sign change in the limit test. Object1
        // at 16 against an object at 10 with width 8 gives 16 - 8 - 10 = -2, and subtracting that
        // moves object1 right to 18.
        overlap = object1.get_x() - width2 - object2.get_x();
        if ((checkMaxOverlap && -overlap > maxOverlap) || (object1.allowCollisions & LEFT) == 0 ||
            (object2.allowCollisions & RIGHT) == 0) {
            overlap = 0;
        } else {
            object1.touching |= LEFT;
            object2.touching |= RIGHT;
        }
    }
    return overlap;
}

double QdrObject::computeOverlapY(QdrObject& object1, QdrObject& object2, bool checkMaxOverlap) {
    if (!object1.last || !object2.last) {
        return 0;
    }
    double overlap = 0;
    double delta1 = object1.get_y() - object1.last->get_y();
    double delta2 = object2.get_y() - object2.last->get_y();
    if (delta1 == delta2) {
        return 0;
    }
    double height1 = object1.get_height();
    double height2 = object2.get_height();
    QdrRect& box1 = firstSeparateQdrRect();
    QdrRect& box2 = secondSeparateQdrRect();
    // Unlike the X version, the other axis uses the current position and not the old one, so a
    // correction made by separateX already counts.
    box1.set(object1.get_x(), object1.get_y() - std::max(delta1, 0.0), object1.get_width(),
             height1 + std::abs(delta1));
    box2.set(object2.get_x(), object2.get_y() - std::max(delta2, 0.0), object2.get_width(),
             height2 + std::abs(delta2));
    if (!(box1.x + box1.width > box2.x && box1.x < box2.x + box2.width && box1.y + box1.height > box2.y &&
          box1.y < box2.y + box2.height)) {
        return 0;
    }
    double maxOverlap = checkMaxOverlap ? std::abs(delta1) + std::abs(delta2) + SEPARATE_BIAS : 0;
    if (delta1 > delta2) {
        // Y grows downwards, so a larger delta1 means object1 comes down onto object2. From y 90
        // to 96 with height 10 above an object at 100, the overlap is 96 + 10 - 100 = 6, within
        // the limit of 6 + 0 + 4 = 10.
        overlap = object1.get_y() + height1 - object2.get_y();
        if ((checkMaxOverlap && overlap > maxOverlap) || (object1.allowCollisions & DOWN) == 0 ||
            (object2.allowCollisions & UP) == 0) {
            overlap = 0;
        } else {
            object1.touching |= DOWN;
            object2.touching |= UP;
        }
    } else if (delta1 < delta2) {
        overlap = object1.get_y() - height2 - object2.get_y();
        if ((checkMaxOverlap && -overlap > maxOverlap) || (object1.allowCollisions & UP) == 0 ||
            (object2.allowCollisions & DOWN) == 0) {
            overlap = 0;
        } else {
            object1.touching |= UP;
            object2.touching |= DOWN;
        }
    }
    return overlap;
}

namespace {

// The velocity exchange of two movable objects by mass and elasticity. A mass of 0 or less (or NaN) would
// turn the velocities into NaN; the push-apart still happens, the exchange is skipped.
void exchangeVelocities(double v1, double v2, double mass1, double mass2, double elasticity1,
                        double elasticity2, double& out1, double& out2) {
    if (!(mass1 > 0) || !(mass2 > 0)) {
        out1 = v1;
        out2 = v2;
        return;
    }
    // Each object takes the other's speed scaled by the root of the mass ratio; the root loses the
    // sign, so it is restored from the source velocity. Elasticity then sets how far the results
    // lie from their average. With equal masses and velocities 100 and 0, the average is 50:
    // elasticity 0 leaves both at 50, elasticity 1 gives 0 and 100.
    double u1 = std::sqrt((v2 * v2 * mass2) / mass1) * (v2 > 0 ? 1 : -1);
    double u2 = std::sqrt((v1 * v1 * mass1) / mass2) * (v1 > 0 ? 1 : -1);
    double average = (u1 + u2) * 0.5;
    u1 -= average;
    u2 -= average;
    out1 = average + u1 * elasticity1;
    out2 = average + u2 * elasticity2;
}

} // namespace

bool QdrObject::separateX(QdrObject& object1, QdrObject& object2) {
    // Two immovable objects leave before the overlap is computed, so no touching flags are set for
    // them here.
    if (object1.immovable && object2.immovable) {
        return false;
    }
    if (std::optional<bool> handedOff = tilemapHandOff(object1, object2, &QdrObject::separateX)) {
        return *handedOff;
    }
    double overlap = computeOverlapX(object1, object2, true);
    if (overlap == 0 || !object1.velocity || !object2.velocity) {
        return false;
    }
    double v1 = object1.velocity->get_x();
    double v2 = object2.velocity->get_x();
    if (!object1.immovable && !object2.immovable) {
        // Each object takes half of the correction. An overlap of 4 moves object1 by -2 and
        // object2 by +2; a negative one swaps the directions.
        overlap *= 0.5;
        object1.set_x(object1.get_x() - overlap);
        object2.set_x(object2.get_x() + overlap);
        double n1 = v1;
        double n2 = v2;
        exchangeVelocities(v1, v2, object1.mass, object2.mass, object1.elasticity, object2.elasticity, n1,
                           n2);
        if (object1.mass > 0 && object2.mass > 0) {
            object1.velocity->set_x(n1);
            object2.velocity->set_x(n2);
        }
    } else if (!object1.immovable) {
        // Object2 is immovable, so object1 takes the full correction. Its velocity is reflected,
        // scaled by elasticity and added to that of object2: 100 against a resting wall becomes
        // -50 at elasticity 0.5 and 0 at elasticity 0.
        object1.set_x(object1.get_x() - overlap);
        object1.velocity->set_x(v2 - v1 * object1.elasticity);
    } else if (!object2.immovable) {
        object2.set_x(object2.get_x() + overlap);
        object2.velocity->set_x(v1 - v2 * object2.elasticity);
    }
    return true;
}

bool QdrObject::separateY(QdrObject& object1, QdrObject& object2) {
    if (object1.immovable && object2.immovable) {
        return false;
    }
    if (std::optional<bool> handedOff = tilemapHandOff(object1, object2, &QdrObject::separateY)) {
        return *handedOff;
    }
    double overlap = computeOverlapY(object1, object2, true);
    if (overlap == 0 || !object1.velocity || !object2.velocity) {
        return false;
    }
    // The movements are taken before set_y applies the correction, which would otherwise be
    // counted as movement in the riding test. Last is present here, because computeOverlapY
    // returns 0 without it.
    double delta1 = object1.get_y() - object1.last->get_y();
    double delta2 = object2.get_y() - object2.last->get_y();
    double v1 = object1.velocity->get_y();
    double v2 = object2.velocity->get_y();
    if (!object1.immovable && !object2.immovable) {
        overlap *= 0.5;
        object1.set_y(object1.get_y() - overlap);
        object2.set_y(object2.get_y() + overlap);
        double n1 = v1;
        double n2 = v2;
        exchangeVelocities(v1, v2, object1.mass, object2.mass, object1.elasticity, object2.elasticity, n1,
                           n2);
        if (object1.mass > 0 && object2.mass > 0) {
            object1.velocity->set_y(n1);
            object2.velocity->set_y(n2);
        }
    } else if (!object1.immovable) {
        object1.set_y(object1.get_y() - overlap);
        object1.velocity->set_y(v2 - v1 * object1.elasticity);
        // Riding: an object that came down onto a moving one is carried along in x.
        if (object1.collisonXDrag && object2.active && object2.moves && delta1 > delta2) {
            // The rider gains the carrier's x movement of this step on top of its own: a platform
            // going from 50 to 53 shifts it by 3.
            object1.set_x(object1.get_x() + object2.get_x() - object2.last->get_x());
        }
    } else if (!object2.immovable) {
        object2.set_y(object2.get_y() + overlap);
        object2.velocity->set_y(v1 - v2 * object2.elasticity);
        // The mirrored case: a smaller delta1 means object2 came down onto object1, so object1 is
        // the carrier.
        if (object2.collisonXDrag && object1.active && object1.moves && delta1 < delta2) {
            object2.set_x(object2.get_x() + object1.get_x() - object1.last->get_x());
        }
    }
    return true;
}

// Nothing is moved, and the depth limit is off, so deep overlaps count too. There is no immovable
// test either, so two immovable objects can still flag each other if their relative position
// changed.
bool QdrObject::updateTouchingFlagsX(QdrObject& object1, QdrObject& object2) {
    if (std::optional<bool> handedOff = tilemapHandOff(object1, object2, &QdrObject::updateTouchingFlagsX)) {
        return *handedOff;
    }
    return computeOverlapX(object1, object2, false) != 0;
}

bool QdrObject::updateTouchingFlagsY(QdrObject& object1, QdrObject& object2) {
    if (std::optional<bool> handedOff = tilemapHandOff(object1, object2, &QdrObject::updateTouchingFlagsY)) {
        return *handedOff;
    }
    return computeOverlapY(object1, object2, false) != 0;
}
