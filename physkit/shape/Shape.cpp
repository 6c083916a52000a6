/*
 * Keeps a shape's material and its Box2D fixture in step: materialise makes the fixture on a body,
 * dematerialise destroys it, and set_material updates a live one in place.
 */
#include "physkit/shape/Shape.h"

#include "physkit/PhysUnits.h"
#include "physkit/phys/Material.h"

#include <box2d/box2d.h>

#include <cstdint>

namespace physkit {

Shape::Shape() : _material(qdr::make<Material>()) {}

Shape::~Shape() = default;

qdr::Ref<Material> Shape::set_material(const qdr::Ref<Material>& value) {
    // Replacing null with a fresh Material lets get_mass and materialise dereference it unchecked.
    _material = value ? value : qdr::make<Material>();
    if (_fixture) {
        _fixture->SetDensity(static_cast<float>(_material->density * BOX2D_DENSITY_FACTOR));
        _fixture->SetFriction(static_cast<float>(_material->dynamicFriction));
        _fixture->SetRestitution(static_cast<float>(_material->elasticity));
        // SetDensity alone leaves the body's mass as it was; this recomputes it from the fixtures.
        _fixture->GetBody()->ResetMassData();
    }
    return _material;
}

double Shape::get_mass() const {
    return get_area() * _material->density * MASS_PER_AREA_UNIT;
}

void Shape::materialise(b2Body& body) {
    if (_fixture) {
        return;
    }
    b2FixtureDef def;
    def.density = static_cast<float>(_material->density * BOX2D_DENSITY_FACTOR);
    def.friction = static_cast<float>(_material->dynamicFriction);
    def.restitution = static_cast<float>(_material->elasticity);
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
    // Stays null for a degenerate shape, which dematerialise then skips.
    _fixture = makeFixture(body, def);
}

void Shape::dematerialise() {
    if (_fixture) {
        _fixture->GetBody()->DestroyFixture(_fixture);
        _fixture = nullptr;
    }
}

} // namespace physkit
