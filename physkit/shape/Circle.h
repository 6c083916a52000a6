#pragma once

#include "physkit/shape/Shape.h"

namespace physkit {

/// A circle of `radius` pixels centred at (localX, localY) in the body's frame.
class Circle : public Shape {
public:
    explicit Circle(double radius_, double localX = 0, double localY = 0)
        : _radius(radius_), _localX(localX), _localY(localY) {}

    double get_radius() const noexcept { return _radius; }
    double get_area() const override;

protected:
    b2Fixture* makeFixture(b2Body& body, b2FixtureDef& def) const override;

private:
    double _radius;
    double _localX;
    double _localY;
};

} // namespace physkit
