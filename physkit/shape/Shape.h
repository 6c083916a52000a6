#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"

class b2Body;
class b2Fixture;
struct b2FixtureDef;

namespace physkit {

class Body;
class Material;

/// A piece of a body's outline, in the body's local pixel frame. While the body is in a space the shape is
/// one Box2D fixture; a shape with no area (a 0 x 0 box) has none and neither collides nor weighs anything.
class Shape : public QdrRefCounted {
public:
    ~Shape() override;

    const qdr::Ref<Material>& get_material() const noexcept { return _material; }
    // Takes the material's current values; a null material means the kit's default one.
    qdr::Ref<Material> set_material(const qdr::Ref<Material>& value);
    // The body the shape belongs to, or null.
    Body* get_body() const noexcept { return _body; }

    // Area in square pixels (0 for a shape Box2D cannot build), and so the mass (kit convention).
    virtual double get_area() const = 0;
    double get_mass() const;
    // Whether the shape takes part in contacts (it has a fixture while its body is in a space).
    bool get_isSolid() const noexcept { return _fixture != nullptr; }

protected:
    Shape();
    // Makes the fixture on `body` with the material in `def`, or nothing (null) when degenerate.
    virtual b2Fixture* makeFixture(b2Body& body, b2FixtureDef& def) const = 0;

private:
    friend class Body;

    void materialise(b2Body& body);
    void dematerialise();

    qdr::Ref<Material> _material;
    Body* _body = nullptr;
    b2Fixture* _fixture = nullptr;
};

} // namespace physkit
