/*
 * Pins down the numeric helpers at the places where they are easiest to get wrong: halves, range
 * ends, 32-bit overflow, NaN and infinity. Most tests are tables or single calls with exact
 * results. Only the fast sine and cosine and a few derived values use a tolerance, because the
 * former are polynomial approximations.
 */
#include "engine/math/QdrMath.h"

#include "engine/math/QdrRect.h"
#include "platform/geom/Rectangle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

TEST(QdrMath, Constants) {
    // One above the lowest 32-bit value, so negating it gives MAX_VALUE_INT without overflow.
    EXPECT_EQ(QdrMath::MIN_VALUE_INT, -2147483647);
    EXPECT_EQ(QdrMath::MAX_VALUE_INT, 2147483647);
    EXPECT_EQ(QdrMath::MAX_VALUE_FLOAT, 1.79e+308);
    // The smallest positive double, not the most negative one.
    EXPECT_EQ(QdrMath::MIN_VALUE_FLOAT, std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(QdrMath::SQUARE_ROOT_OF_TWO, 1.41421356237);
    EXPECT_EQ(QdrMath::EPSILON, 1e-7);
}

TEST(QdrMath, RoundDecimal) {
    struct Case {
        double value;
        int precision;
        double expected;
    };
    // The value is scaled, raised by 0.5, floored and scaled back. For -1.23456 at 3 that is
    // -1234.56 + 0.5 = -1234.06, which floors to -1235 and gives -1.235. Because of the floor,
    // -2.5 rounds up to -2.
    for (Case c : {
             Case{1.005, 2, 1},                 // 100.49999... + 0.5 floors to 100
             Case{2.5, 0, 3},                   // halves round up
             Case{-2.5, 0, -2},                 //
             Case{1.23456, 3, 1.235},           //
             Case{-1.23456, 3, -1.235},         //
             Case{7.7, -2, 8},                  // a negative precision means 0 decimals
             Case{3e6, 3, 3e6},                 // scaled value beyond 32 bits stays right
             Case{-3e6 - 0.25, 3, -3000000.25}, //
             Case{1e300, 3, 1e300},             //
             Case{1.25, 2147483647, 1.25},      // precision past what a double holds
             Case{1e10, 300, 1e10},             // the scaled value would be infinite
             Case{-0.125, 400, -0.125},         //
             Case{1e-300, 310, 1e-300},         //
         }) {
        EXPECT_DOUBLE_EQ(QdrMath::roundDecimal(c.value, c.precision), c.expected)
            << c.value << " at " << c.precision;
    }
    EXPECT_TRUE(std::isnan(QdrMath::roundDecimal(std::nan(""), 3)));
    EXPECT_EQ(QdrMath::roundDecimal(INFINITY, 3), INFINITY);
    // The last value that still fits 32 bits after scaling takes the integer path unchanged.
    EXPECT_EQ(QdrMath::roundDecimal(2147483.647, 3), 2147483.647);
    // Scaled, this is 2147483648, the first value that no longer fits a signed 32-bit integer.
    EXPECT_EQ(QdrMath::roundDecimal(2147483.648, 3), 2147483.648);
}

TEST(QdrMath, BoundAndInBounds) {
    EXPECT_EQ(QdrMath::bound(5), 5);
    // The lower bound first lifts 5 to 10, then the upper one cuts it to 1.
    EXPECT_EQ(QdrMath::bound(5, 10, 1), 1); // the upper bound wins
    EXPECT_EQ(QdrMath::bound(-3, 0), 0);
    EXPECT_EQ(QdrMath::bound(30, std::nullopt, 20), 20);
    EXPECT_EQ(QdrMath::bound(0, 0, 0), 0); // an explicit 0 is a bound like any other
    EXPECT_TRUE(QdrMath::inBounds(1, 1, 1));
    EXPECT_FALSE(QdrMath::inBounds(0.5, 1));
    EXPECT_FALSE(QdrMath::inBounds(2, std::nullopt, 1));
    EXPECT_TRUE(QdrMath::inBounds(-1e9));
}

TEST(QdrMath, IntegerHelpers) {
    // Both ends belong to the range, so 0 to 9 has ten values: -1 becomes 9, 25 - 20 = 5 and -25 +
    // 30 = 5.
    EXPECT_EQ(QdrMath::wrap(-1, 0, 9), 9);
    EXPECT_EQ(QdrMath::wrap(10, 0, 9), 0);
    EXPECT_EQ(QdrMath::wrap(25, 0, 9), 5);
    EXPECT_EQ(QdrMath::wrap(-25, 0, 9), 5);
    EXPECT_EQ(QdrMath::wrap(-10, 0, 9), 0);
    EXPECT_EQ(QdrMath::wrap(3, 5, 5), 5);
    // Spans that do not fit 32 bits and reversed ranges stay defined.
    EXPECT_EQ(QdrMath::wrap(INT32_MIN, INT32_MIN, INT32_MAX), INT32_MIN);
    EXPECT_EQ(QdrMath::wrap(INT32_MAX, -1, INT32_MAX), INT32_MAX);
    // With the ends reversed, the first bound is returned.
    EXPECT_EQ(QdrMath::wrap(4, 9, 0), 9);

    // The sum is cut to the maximum, 13 to 10, and raised to the minimum, which is 0 unless given:
    // -3 becomes 0. In the last case the sum wraps to a large negative number and also ends at 0.
    EXPECT_EQ(QdrMath::maxAdd(8, 5, 10), 10);
    EXPECT_EQ(QdrMath::maxAdd(-5, 2, 10), 0);
    EXPECT_EQ(QdrMath::maxAdd(3, 2, 10, 6), 6);
    EXPECT_EQ(QdrMath::maxAdd(INT32_MAX, 1, 10), 0); // the sum wraps like 32-bit arithmetic

    EXPECT_EQ(QdrMath::maxInt(3, 7), 7);
    EXPECT_EQ(QdrMath::minInt(3, 7), 3);
    EXPECT_EQ(QdrMath::absInt(-4), 4);
    EXPECT_EQ(QdrMath::absInt(0), 0);
    // The lowest 32-bit value has no positive counterpart and comes back unchanged.
    EXPECT_EQ(QdrMath::absInt(INT32_MIN), INT32_MIN);
}

TEST(QdrMath, ParitySignAndComparison) {
    // The fraction is cut off toward zero before the parity is taken: -3.7 counts as -3, which is
    // odd, and 2.9 as 2.
    EXPECT_TRUE(QdrMath::isOdd(-3.7));
    EXPECT_TRUE(QdrMath::isEven(2.9));
    EXPECT_FALSE(QdrMath::isOdd(2.9));
    // Zero counts as positive, so signOf never returns 0 for it and sameSign(0, 5) holds.
    EXPECT_EQ(QdrMath::signOf(0), 1);
    EXPECT_EQ(QdrMath::signOf(-0.1), -1);
    EXPECT_TRUE(QdrMath::sameSign(0, 5));
    EXPECT_FALSE(QdrMath::sameSign(-1, 5));
    EXPECT_EQ(QdrMath::numericComparison(1, 2), -1);
    EXPECT_EQ(QdrMath::numericComparison(2, 2), 0);
    EXPECT_EQ(QdrMath::numericComparison(3, 2), 1);
    // NaN is neither smaller nor greater, so it compares as equal to everything; a sort can't rely
    // on the order of such values.
    EXPECT_EQ(QdrMath::numericComparison(std::nan(""), 2), 0);
    // A difference of exactly the tolerance still counts as equal.
    EXPECT_TRUE(QdrMath::equal(0, 1e-7));
    EXPECT_FALSE(QdrMath::equal(0, 2e-7));
    EXPECT_TRUE(QdrMath::equal(1, 1.5, 0.5));
}

TEST(QdrMath, PointInRectanglesCountsEveryEdge) {
    EXPECT_TRUE(QdrMath::pointInCoordinates(10, 10, 0, 0, 10, 10));
    EXPECT_TRUE(QdrMath::pointInCoordinates(0, 0, 0, 0, 10, 10));
    EXPECT_FALSE(QdrMath::pointInCoordinates(10.0001, 5, 0, 0, 10, 10));
    qdr::Ref<QdrRect> weak = QdrRect::weak(0, 0, 10, 10);
    EXPECT_TRUE(QdrMath::pointInQdrRect(10, 0, *weak));
    EXPECT_FALSE(weak->get_inPool()); // not put back
    // The check leaves a weak rectangle with its caller, who has to return it.
    weak->put();
    platform::Rectangle r(0, 0, 10, 10);
    EXPECT_TRUE(QdrMath::pointInRectangle(10, 10, r));
    EXPECT_FALSE(QdrMath::pointInRectangle(-0.1, 10, r));
}

TEST(QdrMath, RealHelpers) {
    EXPECT_EQ(QdrMath::lerp(10, 20, 0.25), 12.5);
    // 100 + (5 - 0) * (200 - 100) / (10 - 0) = 150. The next case has a source range of zero
    // width, so it divides by zero and gives infinity.
    EXPECT_EQ(QdrMath::remapToRange(5, 0, 10, 100, 200), 150);
    EXPECT_TRUE(std::isinf(QdrMath::remapToRange(5, 1, 1, 0, 1)));
    EXPECT_EQ(QdrMath::dotProduct(1, 2, 3, 4), 11);
    EXPECT_EQ(QdrMath::vectorLength(3, 4), 5);
    EXPECT_DOUBLE_EQ(QdrMath::sinh(1), std::sinh(1.0));
    EXPECT_EQ(QdrMath::getDecimals(0.125), 3);
    EXPECT_EQ(QdrMath::getDecimals(2.0), 0);
    // A value this small yields 0 although it has seven decimals, so the count isn't reliable for
    // tiny numbers.
    EXPECT_EQ(QdrMath::getDecimals(1e-7), 0);
    EXPECT_EQ(QdrMath::getDecimals(-1.5), 1);
}

TEST(QdrMath, FastSineAndCosine) {
    using std::numbers::pi;
    EXPECT_NEAR(QdrMath::fastSin(pi / 2), 1.0, 1e-9);
    EXPECT_NEAR(QdrMath::fastCos(0), 1.0, 1e-9);
    EXPECT_NEAR(QdrMath::fastSin(3 * pi / 2), -1.0, 1e-9);
    EXPECT_NEAR(QdrMath::fastSin(-pi / 2), -1.0, 1e-9);
    EXPECT_NEAR(QdrMath::fastSin(pi / 4), 0.7078125, 1e-6); // the polynomial's value, not sqrt(2)/2
    // Reduction by whole turns, also for angles far beyond 32-bit half-turn counts.
    for (double a : {0.3, 1.0, 2.5, -2.0, 7.0, 100.0, -1000.0}) {
        EXPECT_NEAR(QdrMath::fastSin(a), std::sin(a), 2e-3) << a;
        EXPECT_NEAR(QdrMath::fastCos(a), std::cos(a), 2e-3) << a;
    }
    // At this size only the range of the result is checked, with a little slack for the
    // approximation.
    double huge = QdrMath::fastSin(1e12);
    EXPECT_LE(std::fabs(huge), 1.01);
    EXPECT_TRUE(std::isnan(QdrMath::fastSin(std::nan(""))));
}

} // namespace
