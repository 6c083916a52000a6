/*
 * Keeps two anchors within a distance range by driving one b2DistanceJoint in two ways. Stiff, the
 * range becomes the joint's own length limits; otherwise those are opened wide and preStep turns a
 * spring on or off by comparing currentDistance with the range. Changing a body or an anchor
 * rebuilds the joint, while changing the range or the mode only runs applyLimits on the existing
 * one.
 */
#include "physkit/constraint/DistanceJoint.h"

#include "physkit/PhysUnits.h"
#include "physkit/geom/Vec2.h"
#include "physkit/phys/Body.h"
#include "physkit/space/Space.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace physkit {

namespace {

// Box2D's hard limits must not act for a spring joint; these never bind.
constexpr float kFreeMax = 1e6f;

} // namespace

DistanceJoint::DistanceJoint(qdr::Ref<Body> body1_, qdr::Ref<Body> body2_, const qdr::Ref<Vec2>& anchor1_,
                             const qdr::Ref<Vec2>& anchor2_, double jointMin_, double jointMax_)
    : _body1(std::move(body1_)), _body2(std::move(body2_)), _jointMin(jointMin_), _jointMax(jointMax_) {
    // Only the numbers are kept, so a weak anchor goes back to the pool here.
    Vec2::consume(anchor1_, _a1x, _a1y);
    Vec2::consume(anchor2_, _a2x, _a2y);
}

DistanceJoint::~DistanceJoint() = default;

qdr::Ref<Body> DistanceJoint::set_body1(const qdr::Ref<Body>& value) {
    _body1 = value;
    rebuild();
    return value;
}

qdr::Ref<Body> DistanceJoint::set_body2(const qdr::Ref<Body>& value) {
    _body2 = value;
    rebuild();
    return value;
}

qdr::Ref<Vec2> DistanceJoint::get_anchor1() const {
    return qdr::make<Vec2>(_a1x, _a1y);
}

qdr::Ref<Vec2> DistanceJoint::get_anchor2() const {
    return qdr::make<Vec2>(_a2x, _a2y);
}

qdr::Ref<Vec2> DistanceJoint::set_anchor1(const qdr::Ref<Vec2>& value) {
    Vec2::consume(value, _a1x, _a1y);
    rebuild();
    return get_anchor1();
}

qdr::Ref<Vec2> DistanceJoint::set_anchor2(const qdr::Ref<Vec2>& value) {
    Vec2::consume(value, _a2x, _a2y);
    rebuild();
    return get_anchor2();
}

double DistanceJoint::set_jointMin(double value) {
    _jointMin = value;
    applyLimits();
    return value;
}

double DistanceJoint::set_jointMax(double value) {
    _jointMax = value;
    applyLimits();
    return value;
}

bool DistanceJoint::set_stiff(bool value) {
    _stiff = value;
    applyLimits();
    return value;
}

double DistanceJoint::set_frequency(double value) {
    // Only stored: a spring joint picks it up at the next preStep, and a stiff one ignores it.
    _frequency = value;
    return value;
}

double DistanceJoint::set_damping(double value) {
    _damping = value;
    return value;
}

bool DistanceJoint::involves(const Body& body) const {
    return _body1.get() == &body || _body2.get() == &body;
}

bool DistanceJoint::bodiesIn(const Space& space) const {
    // build reads the world from the Box2D body, so both must exist, and a joint needs two
    // different bodies.
    return _body1 && _body2 && _body1 != _body2 && _body1->_space == &space && _body2->_space == &space &&
           _body1->_b2 && _body2->_b2;
}

double DistanceJoint::currentDistance() const {
    if (!_body1 || !_body2) {
        return 0;
    }
    // Anchors turn with their bodies.
    auto world = [](Body& b, double ax, double ay, double& x, double& y) {
        double r = b.get_rotation();
        double c = std::cos(r);
        double s = std::sin(r);
        // Rotates the local anchor, then adds the body's position: an anchor of (10, 0) on a body
        // turned by pi/2 lands at (0, 10) from that position.
        x = b.get_position()->get_x() + c * ax - s * ay;
        y = b.get_position()->get_y() + s * ax + c * ay;
    };
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    world(*_body1, _a1x, _a1y, x1, y1);
    world(*_body2, _a2x, _a2y, x2, y2);
    return std::hypot(x2 - x1, y2 - y1);
}

void DistanceJoint::build() {
    if (_joint || !_body1 || !_body2) {
        return;
    }
    b2DistanceJointDef def;
    def.bodyA = _body1->_b2;
    def.bodyB = _body2->_b2;
    def.localAnchorA.Set(toMetres(_a1x), toMetres(_a1y));
    def.localAnchorB.Set(toMetres(_a2x), toMetres(_a2y));
    def.collideConnected = true;
    def.minLength = 0;
    def.maxLength = kFreeMax;
    def.length = toMetres(std::max(_jointMax, 0.0));
    def.stiffness = 0;
    def.damping = 0;
    _joint = static_cast<b2DistanceJoint*>(def.bodyA->GetWorld()->CreateJoint(&def));
    // The limits and spring values in the definition are provisional; this sets those of the
    // current mode.
    applyLimits();
}

void DistanceJoint::unbuild() {
    // A new joint must not inherit the old one's engaged side, which would shift its thresholds by
    // the margin.
    _engaged = 0;
    if (_joint) {
        // The world comes from the joint, not from _body1, which set_body1 has already replaced by
        // the time rebuild gets here.
        _joint->GetBodyA()->GetWorld()->DestroyJoint(_joint);
        _joint = nullptr;
    }
}

void DistanceJoint::applyLimits() {
    if (!_joint) {
        return;
    }
    // Makes the range usable for any order of values: a minimum of 50 with a maximum of 30 gives
    // 30 to 30, and a negative maximum gives 0 to 0.
    double lo = std::max(0.0, std::min(_jointMin, _jointMax));
    double hi = std::max(lo, _jointMax);
    if (_stiff) {
        // Set the maximum first: Box2D clamps the minimum to it.
        _joint->SetMaxLength(toMetres(hi));
        _joint->SetMinLength(toMetres(lo));
        // Set again because Box2D also keeps the maximum from going below the current minimum.
        // Going from 100..200 to 20..50, the first call stops at 100, the minimum then drops to
        // 20, and only this call reaches 50.
        _joint->SetMaxLength(toMetres(hi));
        _joint->SetLength(toMetres(hi));
        _joint->SetStiffness(0);
        _joint->SetDamping(0);
    } else {
        _joint->SetMinLength(0);
        _joint->SetMaxLength(kFreeMax);
        // Sets the spring for the present distance at once, so no stiffness from the other mode
        // lingers.
        preStep();
    }
}

void DistanceJoint::preStep() {
    if (!_joint || _stiff) {
        return;
    }
    double lo = std::max(0.0, std::min(_jointMin, _jointMax));
    double hi = std::max(lo, _jointMax);
    double d = currentDistance();
    // Engaged at a limit, the spring lets go only once the distance is back inside by a small margin:
    // releasing right at the limit lets gravity pull the body out again every other step (a jitter of
    // g x dt).
    const double margin = b2_linearSlop * PIXELS_PER_METRE;
    if (d > hi || (_engaged > 0 && d > hi - margin)) {
        _engaged = 1;
    } else if (d < lo || (_engaged < 0 && d < lo + margin)) {
        _engaged = -1;
    } else {
        _engaged = 0;
    }
    // Written as a negated test so that a NaN frequency also means no spring.
    if (_engaged == 0 || !(_frequency > 0)) {
        // Inside the limits the spring is slack: no pull and no damping along the joint.
        _joint->SetStiffness(0);
        _joint->SetDamping(0);
        return;
    }
    float k = 0;
    float c = 0;
    // The conversion depends on the masses of both bodies, so it is redone at each step while the
    // spring is engaged.
    b2LinearStiffness(k, c, static_cast<float>(_frequency), static_cast<float>(_damping), _joint->GetBodyA(),
                      _joint->GetBodyB());
    // The rest length is the limit that was crossed: with a range of 50 to 100 and a distance of
    // 120 it is 100, so the spring pulls inwards.
    _joint->SetLength(toMetres(_engaged > 0 ? hi : lo));
    _joint->SetStiffness(k);
    _joint->SetDamping(c);
}

} // namespace physkit
