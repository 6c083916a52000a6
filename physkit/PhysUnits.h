#pragma once

namespace physkit {

// Box2D is tuned for metre-sized bodies and caps motion per step (2 units), so the kit works in pixels
// outside and in metres inside, at one fixed scale: a 2000 px/s kick is 20 m/s, a 96 x 48 torso 0.96 x 0.48
// m.
inline constexpr double PIXELS_PER_METRE = 100.0;

// Box2D's lengths are floats.
constexpr float toMetres(double pixels) noexcept {
    return static_cast<float>(pixels / PIXELS_PER_METRE);
}
constexpr double toPixels(float metres) noexcept {
    return static_cast<double>(metres) * PIXELS_PER_METRE;
}

// Mass convention: a shape's mass is density x area in square pixels / 1000 (density in grams per square
// pixel, mass in kilograms), impulses are mass x px/s. A 96 x 96 head of density 0.1 weighs 0.92, so the
// game's wind impulses of 60-180 per frame move it visibly. In Box2D units (kg/m^2) that density is x10.
inline constexpr double MASS_PER_AREA_UNIT = 1.0 / 1000.0;
inline constexpr double BOX2D_DENSITY_FACTOR = PIXELS_PER_METRE * PIXELS_PER_METRE * MASS_PER_AREA_UNIT;

} // namespace physkit
