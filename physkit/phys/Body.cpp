/*
 * Keeps a rigid body's state in its own fields while it has no Box2D body, and in the Box2D body
 * once materialise has made one. The position and velocity views reach whichever holds the state
 * through readVec2 and writeVec2, and dematerialise copies it back before destroying the Box2D
 * body. The shapes are materialised and dematerialised along with their body. Type, shape and
 * space changes, and moves of a live body, first pass requireUnlocked, which throws while the
 * space steps.
 */
#include "physkit/phys/Body.h"

#include "core/Error.h"
#include "physkit/PhysUnits.h"
#include "physkit/callbacks/CbType.h"
#include "physkit/geom/Vec2.h"
#include "physkit/phys/Compound.h"
#include "physkit/phys/Material.h"
#include "physkit/shape/Shape.h"
#include "physkit/space/Space.h"

#include <box2d/box2d.h>

#include <cstdint>

namespace physkit {

Body::Body(BodyType type_, const qdr::Ref<Vec2>& position)
    : _type(type_), _shapes([this](const qdr::Ref<Shape>& s) { onShapeAdded(s); },
                            [this](const qdr::Ref<Shape>& s) { onShapeRemoved(s); }),
      _cbTypes(
          [this](const qdr::Ref<CbType>& c) {
              // The set is changed before the space is told, so refiltering works from the new
              // types.
              _cbTypes.insert(c);
              onCbTypesChanged();
          },
          [this](const qdr::Ref<CbType>& c) {
              _cbTypes.erase(c.get());
              onCbTypesChanged();
          }) {
    Vec2::consume(position, _x, _y);
}

Body::~Body() {
    // Views outlive the body as plain vectors holding its last values.
    if (_positionView) {
        // Unbinding reads the value back through this body, so it has to happen while the fields
        // still exist.
        _positionView->bind(nullptr, POSITION);
    }
    if (_velocityView) {
        _velocityView->bind(nullptr, VELOCITY);
    }
    for (const qdr::Ref<Shape>& s : _shapes) {
        // A shape referenced elsewhere outlives the body and would keep a dangling pointer.
        s->_body = nullptr;
    }
}

void Body::requireUnlocked() const {
    // A body in no space is never locked.
    if (_space && _space->get_stepping()) {
        throw qdr::Error("physkit: a body cannot change its space, shapes or type while the space steps");
    }
}

BodyType Body::set_type(BodyType value) {
    if (value != _type) {
        requireUnlocked();
        _type = value;
        applyType();
    }
    return value;
}

void Body::applyType() {
    if (!_b2) {
        return;
    }
    b2BodyType t = b2_dynamicBody;
    if (_type == BodyType::STATIC) {
        t = b2_staticBody;
    } else if (_type == BodyType::KINEMATIC || !_allowMovement) {
        t = b2_kinematicBody;
    }
    if (_b2->GetType() != t) {
        b2Vec2 v = _b2->GetLinearVelocity();
        float w = _b2->GetAngularVelocity();
        _b2->SetType(t);
        // A static body in Box2D has no velocity, so there is nothing to put back.
        if (t != b2_staticBody) {
            _b2->SetLinearVelocity(v);
            _b2->SetAngularVelocity(w);
        }
    }
}

qdr::Ref<Vec2> Body::get_position() {
    if (!_positionView) {
        // Made on first use and then kept, so each call returns the same view.
        _positionView = qdr::make<Vec2>();
        _positionView->bind(this, POSITION);
    }
    return _positionView;
}

qdr::Ref<Vec2> Body::get_velocity() {
    if (!_velocityView) {
        _velocityView = qdr::make<Vec2>();
        _velocityView->bind(this, VELOCITY);
    }
    return _velocityView;
}

qdr::Ref<Vec2> Body::set_position(const qdr::Ref<Vec2>& value) {
    double x = 0;
    double y = 0;
    // A null argument keeps the current position, whereas a null in set_velocity means zero.
    Vec2::consume(value, x, y, get_position()->get_x(), get_position()->get_y());
    writeVec2(POSITION, x, y);
    return get_position();
}

qdr::Ref<Vec2> Body::set_velocity(const qdr::Ref<Vec2>& value) {
    double x = 0;
    double y = 0;
    Vec2::consume(value, x, y);
    writeVec2(VELOCITY, x, y);
    return get_velocity();
}

void Body::readVec2(int slot, double& x, double& y) const {
    // Once the Box2D body exists, the solver moves it without touching the fields, so they may be
    // out of date.
    if (_b2) {
        const b2Vec2& v = slot == POSITION ? _b2->GetPosition() : _b2->GetLinearVelocity();
        x = toPixels(v.x);
        y = toPixels(v.y);
    } else if (slot == POSITION) {
        x = _x;
        y = _y;
    } else {
        x = _vx;
        y = _vy;
    }
}

void Body::writeVec2(int slot, double x, double y) {
    if (slot == POSITION) {
        _x = x;
        _y = y;
        if (_b2) {
            requireUnlocked();
            _b2->SetTransform(b2Vec2(toMetres(x), toMetres(y)), _b2->GetAngle());
            // SetTransform does not wake a body, and a sleeping one would hang at its new place
            // without falling.
            _b2->SetAwake(true);
        }
    } else {
        _vx = x;
        _vy = y;
        if (_b2) {
            // Box2D accepts velocity changes during a step, so there is no lock check here, unlike
            // for a position.
            _b2->SetLinearVelocity(b2Vec2(toMetres(x), toMetres(y)));
        }
    }
}

double Body::get_angularVel() const {
    return _b2 ? static_cast<double>(_b2->GetAngularVelocity()) : _angularVel;
}

double Body::set_angularVel(double value) {
    _angularVel = value;
    if (_b2) {
        _b2->SetAngularVelocity(static_cast<float>(value));
    }
    return value;
}

double Body::get_rotation() const {
    return _b2 ? static_cast<double>(_b2->GetAngle()) : _rotation;
}

double Body::set_rotation(double value) {
    _rotation = value;
    if (_b2) {
        requireUnlocked();
        _b2->SetTransform(_b2->GetPosition(), static_cast<float>(value));
        _b2->SetAwake(true);
    }
    return value;
}

bool Body::set_allowRotation(bool value) {
    _allowRotation = value;
    if (_b2) {
        requireUnlocked();
        // Box2D also zeroes the angular velocity when this flag changes.
        _b2->SetFixedRotation(!value);
    }
    return value;
}

bool Body::set_allowMovement(bool value) {
    if (value != _allowMovement) {
        requireUnlocked();
        _allowMovement = value;
        applyType();
    }
    return value;
}

Body& Body::setShapeMaterials(const qdr::Ref<Material>& material) {
    for (std::int32_t i = 0; i < _shapes.get_length(); ++i) {
        _shapes.at(i)->set_material(material);
    }
    return *this;
}

void Body::onShapeAdded(const qdr::Ref<Shape>& shape) {
    requireUnlocked();
    if (Body* owner = shape->_body) {
        // The old owner lets go first, because its onShapeRemoved clears _body; done later, that
        // would wipe the new owner.
        owner->_shapes.remove(shape);
    }
    _shapes.insert(shape);
    shape->_body = this;
    if (_b2) {
        shape->materialise(*_b2);
    }
}

void Body::onShapeRemoved(const qdr::Ref<Shape>& shape) {
    requireUnlocked();
    // Keeps the shape alive until erase is done, as the list may hold its last reference.
    qdr::Ref<Shape> keep = shape;
    shape->dematerialise();
    shape->_body = nullptr;
    _shapes.erase(shape.get());
}

void Body::onCbTypesChanged() {
    if (_space) {
        _space->refilter();
    }
}

qdr::Ref<Space> Body::get_space() const {
    return qdr::self<Space>(_space);
}

qdr::Ref<Space> Body::set_space(const qdr::Ref<Space>& value) {
    if (value.get() == _space) {
        return value;
    }
    requireUnlocked();
    // requireUnlocked covers only the space being left, so the target is checked separately. Both
    // checks come before any change, and a refusal leaves the body where it was.
    if (value && value->get_stepping()) {
        throw qdr::Error("physkit: a body cannot join a space while it steps");
    }
    // Leaving the old space may drop its last reference to this body.
    qdr::Ref<Body> self = qdr::self(this);
    if (_space) {
        _space->detachBody(*this);
    }
    if (value) {
        value->attachBody(self);
    }
    return value;
}

qdr::Ref<Compound> Body::get_compound() const {
    return qdr::self<Compound>(_compound);
}

qdr::Ref<Compound> Body::set_compound(const qdr::Ref<Compound>& value) {
    if (value.get() == _compound) {
        return value;
    }
    qdr::Ref<Body> self = qdr::self(this);
    if (_compound) {
        // The compound's list callbacks update _compound: removal clears it and adding sets it.
        _compound->get_bodies().remove(self);
    }
    if (value) {
        value->get_bodies().add(self);
    }
    return value;
}

void Body::applyImpulse(const qdr::Ref<Vec2>& impulse, const qdr::Ref<Vec2>& pos, bool sleepable) {
    double jx = 0;
    double jy = 0;
    Vec2::consume(impulse, jx, jy);
    bool hasPoint = static_cast<bool>(pos);
    double px = 0;
    double py = 0;
    // Both arguments are consumed before the test below, so weak vectors return to the pool even
    // when the body does not respond.
    Vec2::consume(pos, px, py);
    if (!isDynamic() || !_allowMovement) {
        return;
    }
    if (_b2) {
        b2Vec2 j(toMetres(jx), toMetres(jy));
        b2Vec2 at = hasPoint ? b2Vec2(toMetres(px), toMetres(py)) : _b2->GetWorldCenter();
        // Without the wake flag Box2D drops an impulse on a sleeping body instead of storing it.
        _b2->ApplyLinearImpulse(j, at, !sleepable);
        return;
    }
    double m = get_mass();
    // With no mass the impulse is ignored, which avoids dividing by zero. Otherwise an impulse of
    // (10, 0) on a mass of 2 adds 5 px/s to the x velocity; the point is not used, so no spin
    // results.
    if (m > 0) {
        _vx += jx / m;
        _vy += jy / m;
    }
}

double Body::get_mass() const {
    double m = 0;
    for (const qdr::Ref<Shape>& s : _shapes) {
        m += s->get_mass();
    }
    return m;
}

void Body::materialise(b2World& world) {
    if (_b2) {
        return;
    }
    b2BodyDef def;
    def.position.Set(toMetres(_x), toMetres(_y));
    def.angle = static_cast<float>(_rotation);
    def.linearVelocity.Set(toMetres(_vx), toMetres(_vy));
    def.angularVelocity = static_cast<float>(_angularVel);
    def.fixedRotation = !_allowRotation;
    // A raw pointer back to this object, so the Box2D body must be destroyed before it is.
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
    def.type = b2_dynamicBody;
    if (_type == BodyType::STATIC) {
        def.type = b2_staticBody;
    } else if (_type == BodyType::KINEMATIC || !_allowMovement) {
        def.type = b2_kinematicBody;
    }
    _b2 = world.CreateBody(&def);
    // Shapes added while the body was outside a space get their fixtures now; later ones get
    // theirs in onShapeAdded.
    for (const qdr::Ref<Shape>& s : _shapes) {
        s->materialise(*_b2);
    }
}

void Body::dematerialise() {
    if (!_b2) {
        return;
    }
    // The state has to be read before DestroyBody frees it. It comes back in float precision.
    _x = toPixels(_b2->GetPosition().x);
    _y = toPixels(_b2->GetPosition().y);
    _vx = toPixels(_b2->GetLinearVelocity().x);
    _vy = toPixels(_b2->GetLinearVelocity().y);
    _rotation = _b2->GetAngle();
    _angularVel = _b2->GetAngularVelocity();
    // DestroyBody also frees the attached fixtures, so the shapes let go of theirs first.
    for (const qdr::Ref<Shape>& s : _shapes) {
        s->dematerialise();
    }
    _b2->GetWorld()->DestroyBody(_b2);
    _b2 = nullptr;
}

} // namespace physkit
