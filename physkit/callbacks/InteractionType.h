#pragma once

namespace physkit {

// Which interactions a listener hears of. Bodies here only collide, so COLLISION and ANY both match
// every contact; SENSOR and FLUID match none.
enum class InteractionType { COLLISION, SENSOR, FLUID, ANY };

} // namespace physkit
