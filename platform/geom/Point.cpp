/*
 * Measures distance from the origin by Pythagoras: (3, 4) gives 5.
 */
#include "platform/geom/Point.h"

#include <cmath>

namespace platform {

double Point::get_length() const { return std::sqrt(x * x + y * y); }

} // namespace platform
