#pragma once

#include <cmath>

namespace platform {

// The mixer's output stage. Many channels can sum past full scale (the music, a burst of meows, a voice);
// instead of clipping them flat at 1, samples above the knee bend smoothly towards a ceiling just below
// full scale, so no sum ever reaches it. Below the knee the signal passes unchanged, as does every
// properly mastered sound playing alone.
class SoftLimiter {
public:
    static constexpr float KNEE = 0.85f;
    static constexpr float CEILING = 0.99f;

    // The slope is 1 at the knee and falls towards 0, so the curve is smooth and rises steadily; anything
    // not a number is silence.
    static float apply(float x) {
        const float a = std::fabs(x);
        if (a <= KNEE) {
            return x;
        }
        if (std::isnan(x)) {
            return 0.0f;
        }
        constexpr float room = CEILING - KNEE;
        const float y = KNEE + room * std::tanh((a - KNEE) / room);
        return std::copysign(y, x);
    }
};

} // namespace platform
