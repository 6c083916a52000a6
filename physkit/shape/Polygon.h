#pragma once

#include "physkit/shape/Shape.h"

#include <vector>

namespace physkit {

/// A convex polygon (Box2D takes at most 8 corners; the convex hull of the given points is used).
class Polygon : public Shape {
public:
    /// A corner, in the body's local pixel frame.
    struct Vertex {
        double x;
        double y;
    };
    using Vertices = std::vector<Vertex>;

    explicit Polygon(Vertices vertices);

    // An axis-aligned rectangle by its top-left corner, in the body's frame.
    static Vertices rect(double x, double y, double width, double height);
    // A rectangle centred on the body's origin.
    static Vertices box(double width, double height);

    const Vertices& get_localVerts() const noexcept { return _vertices; }
    double get_area() const override;

protected:
    b2Fixture* makeFixture(b2Body& body, b2FixtureDef& def) const override;

private:
    Vertices _vertices;
};

} // namespace physkit
