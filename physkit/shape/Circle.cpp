/*
 * Turns a circle measured in pixels into a Box2D fixture measured in metres, with one shared test
 * deciding both whether it weighs anything and whether it gets a fixture.
 */
#include "physkit/shape/Circle.h"

#include "physkit/PhysUnits.h"

#include <box2d/box2d.h>

#include <cmath>
#include <numbers>

namespace physkit {

namespace {

// Box2D's smallest sensible circle; smaller ones get no fixture and weigh nothing.
bool buildable(double radius, double x, double y) {
    // The strict comparison also turns away zero, negative and NaN radii; infinity passes it,
    // hence the separate finite check.
    return radius / PIXELS_PER_METRE > b2_linearSlop && std::isfinite(radius) && std::isfinite(x) &&
           std::isfinite(y);
}

} // namespace

double Circle::get_area() const {
    return buildable(_radius, _localX, _localY) ? std::numbers::pi * _radius * _radius : 0;
}

b2Fixture* Circle::makeFixture(b2Body& body, b2FixtureDef& def) const {
    if (!buildable(_radius, _localX, _localY)) {
        return nullptr;
    }
    b2CircleShape shape;
    shape.m_radius = static_cast<float>(_radius / PIXELS_PER_METRE);
    shape.m_p.Set(static_cast<float>(_localX / PIXELS_PER_METRE),
                  static_cast<float>(_localY / PIXELS_PER_METRE));
    // CreateFixture clones the shape, so a local one is enough.
    def.shape = &shape;
    return body.CreateFixture(&def);
}

} // namespace physkit
