#pragma once

#include "physkit/geom/Vec2.h"
#include "physkit/phys/Body.h"
#include "physkit/shape/Polygon.h"

namespace physkit_test {

constexpr double kDt = 1.0 / 60;

// A body of one centred box, in no space.
inline qdr::Ref<physkit::Body> boxBody(physkit::BodyType type, double x, double y, double w = 20,
                                       double h = 20) {
    qdr::Ref<physkit::Body> b = qdr::make<physkit::Body>(type, physkit::Vec2::weak(x, y));
    b->get_shapes().add(qdr::make<physkit::Polygon>(physkit::Polygon::box(w, h)));
    return b;
}

} // namespace physkit_test
