/*
 * Pins the results of number conversions, number texts and wrapping arithmetic, mostly through
 * tables of inputs and expected outputs. Out-of-range input is treated in two ways: toInt32 wraps
 * finite values and gives INT32_MIN for NaN and infinities, while clampedInt holds values to its
 * bounds and gives the lower one for NaN.
 */
#include "core/QdrNum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct IntCase {
    double in;
    std::int32_t out;
};

TEST(QdrNum, ToInt32TruncatesWrapsAndMapsNaN) {
    const double inf = std::numeric_limits<double>::infinity();
    // Wrapping adds or removes multiples of 2^32 after truncation: -2147483649 + 4294967296 =
    // 2147483647, and -4294967297 + 4294967296 = -1.
    const IntCase cases[] = {
        {0.0, 0},
        {-0.0, 0},
        {1.9, 1},
        {-1.9, -1},
        {2147483647.0, 2147483647},
        {2147483648.0, INT32_MIN}, // low 32 bits
        {4294967296.0 + 5.0, 5},
        {-2147483649.0, 2147483647},
        {-4294967297.0, -1},
        {1e20, static_cast<std::int32_t>(1661992960u)}, // 1e20 mod 2^32
        {std::nan(""), INT32_MIN},
        {inf, INT32_MIN},
        {-inf, INT32_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qdr::toInt32(c.in), c.out) << c.in;
    }
}

TEST(QdrNum, RoundHalfUpGoesTowardPositiveInfinity) {
    EXPECT_EQ(qdr::roundHalfUp(2.5), 3);
    EXPECT_EQ(qdr::roundHalfUp(-2.5), -2);
    // -2.51 + 0.5 is -2.01, whose floor is -3, whereas -2.5 + 0.5 is exactly -2.
    EXPECT_EQ(qdr::roundHalfUp(-2.51), -3);
    // floor(x + 0.5) exactly, not round-to-nearest: the sum rounds up to 1.0 here.
    EXPECT_EQ(qdr::roundHalfUp(0.49999999999999994), 1);
    EXPECT_EQ(qdr::roundHalfUp(std::nan("")), INT32_MIN);
}

TEST(QdrNum, FloatTextIsPercent15g) {
    // Fifteen significant digits hide the rounding error of 0.1 + 0.2. 1e15 needs sixteen digits
    // and so switches to exponent form, while 123456789012345 just fits.
    const std::pair<double, const char*> cases[] = {
        {0.0, "0"},
        {16.0, "16"},
        {0.5, "0.5"},
        {2.0 / 3.0, "0.666666666666667"},
        {1e-7, "1e-07"},
        {-1.5, "-1.5"},
        {1e15, "1e+15"},
        {123456789012345.0, "123456789012345"},
        {0.1 + 0.2, "0.3"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {std::nan(""), "nan"},
        {1e100, "1e+100"},
    };
    for (const auto& [v, text] : cases) {
        EXPECT_EQ(qdr::floatToText(v), text);
    }
}

TEST(QdrNum, IntAndHexText) {
    EXPECT_EQ(qdr::intToText(-2147483648LL), "-2147483648");
    EXPECT_EQ(qdr::hexText(0xff00abu), "FF00AB");
    // The second argument is a minimum width, filled with leading zeros.
    EXPECT_EQ(qdr::hexText(0xabu, 6), "0000AB");
    EXPECT_EQ(qdr::hexText(0xFFFFFFFFu, 8), "FFFFFFFF");
}

TEST(QdrNum, ClampedIntHoldsOutOfRangeAndNaNSizes) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<double, int> cases[] = {
        {0.0, 1},     {1.0, 1},    {1.9, 1},  {2.5, 2},    {4096.0, 4096},    {4096.5, 4096},
        {1e12, 4096}, {inf, 4096}, {-inf, 1}, {-1e300, 1}, {std::nan(""), 1}, {-std::nan(""), 1},
    };
    for (const auto& [v, want] : cases) {
        EXPECT_EQ(qdr::clampedInt(v, 1, 4096), want) << v;
    }
}

TEST(QdrNum, WrappingArithmetic) {
    EXPECT_EQ(qdr::wrapAdd(INT32_MAX, 1), INT32_MIN);
    EXPECT_EQ(qdr::wrapSub(INT32_MIN, 1), INT32_MAX);
    // The product is 2^32, whose low 32 bits are all zero.
    EXPECT_EQ(qdr::wrapMul(65536, 65536), 0);
}

} // namespace
