/*
 * Checks a sample limiter that leaves values up to a knee alone and bends larger ones towards a
 * ceiling below full scale, with infinities, NaN and the largest float included.
 */
#include "platform/media/SoftLimiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using platform::SoftLimiter;

TEST(SoftLimiter, PassesTheKneeUnchangedAndBendsAnySumBelowFullScale) {
    // Below the knee: untouched, to the bit.
    for (float x : {0.0f, 0.25f, -0.5f, 0.8f, -0.8f, SoftLimiter::KNEE, -SoftLimiter::KNEE}) {
        EXPECT_EQ(SoftLimiter::apply(x), x) << x;
    }
    // Above it: rising steadily, symmetric, smooth at the knee, and never at the ceiling's far side.
    float last = SoftLimiter::KNEE;
    // Steps of one percent lie close together near the knee and reach 40 in a few hundred rounds.
    for (float x = SoftLimiter::KNEE + 0.001f; x < 40.0f; x *= 1.01f) {
        const float y = SoftLimiter::apply(x);
        ASSERT_GE(y, last) << x;
        ASSERT_LE(y, x) << x;
        ASSERT_LE(y, SoftLimiter::CEILING) << x;
        ASSERT_EQ(SoftLimiter::apply(-x), -y) << x;
        last = y;
    }
    // The result may miss by a hundredth of the 1e-4 step, so a kink at the knee would show.
    const float justAbove = SoftLimiter::KNEE + 1e-4f;
    EXPECT_NEAR(SoftLimiter::apply(justAbove), justAbove, 1e-6f) << "slope 1 at the knee";
    EXPECT_GT(SoftLimiter::apply(1.2f), 0.9f) << "a small overload stays loud";
    EXPECT_LT(SoftLimiter::CEILING, 1.0f);
    EXPECT_EQ(SoftLimiter::apply(std::numeric_limits<float>::infinity()), SoftLimiter::CEILING);
    EXPECT_EQ(SoftLimiter::apply(-std::numeric_limits<float>::infinity()), -SoftLimiter::CEILING);
    // NaN becomes silence.
    EXPECT_EQ(SoftLimiter::apply(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(SoftLimiter::apply(std::numeric_limits<float>::max()), SoftLimiter::CEILING);
}

} // namespace
