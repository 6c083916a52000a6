/*
 * Turns a loose list of pixel points into a convex Box2D fixture. The area and the fixture both
 * start from buildableHull, which works out the hull afresh on each call and rejects what Box2D
 * would not take, so the two agree on which polygons count. The stored points stay as given; only
 * the local hull is sorted and thinned.
 */
#include "physkit/shape/Polygon.h"

#include "physkit/PhysUnits.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace physkit {

namespace {

// Twice the signed area of the triangle o, a, b: positive for a left turn in y-up axes, zero for
// collinear points. For (0,0), (2,0), (2,2) it gives 2 * 2 - 0 * 2 = 4.
double cross(const Polygon::Vertex& o, const Polygon::Vertex& a, const Polygon::Vertex& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Monotone-chain hull, counter-clockwise in a y-up sense, collinear points dropped.
Polygon::Vertices convexHull(Polygon::Vertices points) {
    std::sort(points.begin(), points.end(), [](const Polygon::Vertex& a, const Polygon::Vertex& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    if (points.size() < 3) {
        return points;
    }
    Polygon::Vertices hull(points.size() * 2);
    std::size_t k = 0;
    for (const Polygon::Vertex& p : points) {
        // Popping on zero as well as on right turns is what drops collinear and repeated points.
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0) {
            --k;
        }
        hull[k++] = p;
    }
    // The upper chain walks back from the second-last point; t = k + 1 stops it from popping the
    // end of the lower chain.
    for (std::size_t i = points.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) {
            --k;
        }
        hull[k++] = points[i];
    }
    // The walk back ends on the starting point again, so that repeat is cut off.
    hull.resize(k - 1);
    return hull;
}

double hullArea(const Polygon::Vertices& hull) {
    // Shoelace sum: a 4 x 2 rectangle with a corner at the origin adds up to 16, and half of that
    // is 8.
    double twice = 0;
    for (std::size_t i = 0; i < hull.size(); ++i) {
        const Polygon::Vertex& a = hull[i];
        const Polygon::Vertex& b = hull[(i + 1) % hull.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::abs(twice) * 0.5;
}

bool allFinite(const Polygon::Vertices& points) {
    return std::all_of(points.begin(), points.end(),
                       [](const Polygon::Vertex& v) { return std::isfinite(v.x) && std::isfinite(v.y); });
}

// The hull Box2D can take, or false: it asserts on (or silently replaces) polygons with too few or too many
// corners, corners closer than its weld distance, or no area. Such a shape gets no fixture and weighs
// nothing.
bool buildableHull(const Polygon::Vertices& points, Polygon::Vertices& hull) {
    // Must come before the hull: NaN coordinates would break the ordering std::sort relies on.
    if (!allFinite(points)) {
        return false;
    }
    hull = convexHull(points);
    if (hull.size() < 3 || hull.size() > static_cast<std::size_t>(b2_maxPolygonVertices)) {
        return false;
    }
    // The weld distance is in metres, the corners still in pixels.
    const double weld = b2_linearSlop * PIXELS_PER_METRE;
    for (std::size_t i = 0; i < hull.size(); ++i) {
        const Polygon::Vertex& a = hull[i];
        const Polygon::Vertex& b = hull[(i + 1) % hull.size()];
        if (std::hypot(a.x - b.x, a.y - b.y) <= weld) {
            return false;
        }
    }
    return hullArea(hull) / (PIXELS_PER_METRE * PIXELS_PER_METRE) > 16 * b2_epsilon;
}

} // namespace

Polygon::Polygon(Vertices vertices) : _vertices(std::move(vertices)) {}

Polygon::Vertices Polygon::rect(double x, double y, double width, double height) {
    return {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
}

Polygon::Vertices Polygon::box(double width, double height) {
    return rect(-width * 0.5, -height * 0.5, width, height);
}

double Polygon::get_area() const {
    Vertices hull;
    return buildableHull(_vertices, hull) ? hullArea(hull) : 0;
}

b2Fixture* Polygon::makeFixture(b2Body& body, b2FixtureDef& def) const {
    Vertices hull;
    if (!buildableHull(_vertices, hull)) {
        return nullptr;
    }
    // The fixed array is large enough because buildableHull refuses hulls with more corners than
    // this.
    b2Vec2 points[b2_maxPolygonVertices];
    for (std::size_t i = 0; i < hull.size(); ++i) {
        points[i].Set(static_cast<float>(hull[i].x / PIXELS_PER_METRE),
                      static_cast<float>(hull[i].y / PIXELS_PER_METRE));
    }
    b2PolygonShape shape;
    shape.Set(points, static_cast<int32>(hull.size()));
    def.shape = &shape;
    return body.CreateFixture(&def);
}

} // namespace physkit
