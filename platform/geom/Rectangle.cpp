/*
 * Intersects rectangles by taking the larger left and top and the smaller right and bottom.
 */
#include "platform/geom/Rectangle.h"

#include <algorithm>

namespace platform {

Rectangle Rectangle::intersection(const Rectangle& o) const {
    double l = std::max(x, o.x);
    double t = std::max(y, o.y);
    double r = std::min(x + width, o.x + o.width);
    double b = std::min(y + height, o.y + o.height);
    // Rectangles that merely touch (r == l) count as not overlapping.
    if (!(r > l && b > t)) {
        return Rectangle();
    }
    return Rectangle(l, t, r - l, b - t);
}

} // namespace platform
