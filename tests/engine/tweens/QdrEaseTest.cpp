/*
 * Pins the easing curves as plain functions from double to double, without running a tween. The
 * checks cover the results at 0 and 1, the middle of the in-out forms, the extremes of the
 * overshooting curves and the effect of the tunable class variables. Ends are compared to the bit,
 * since several curves miss 0 or 1 by a tiny amount and that amount is part of what is fixed here.
 * The variables are static, so the fixture resets them after each test.
 */
#include "engine/tweens/QdrEase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using Fn = double (*)(double);

// One curve with the exact results expected for inputs 0 and 1; the name serves only the failure
// message.
struct EaseCase {
    const char* name;
    Fn fn;
    double at0;
    double at1;
};

// Equal to the bit, the sign of zero included.
void expectBits(double actual, double expected, const std::string& what) {
    // Plain equality takes 0.0 and -0.0 for the same value, so the sign bit is compared as well. A
    // NaN fails, as it equals nothing.
    EXPECT_TRUE(actual == expected && std::signbit(actual) == std::signbit(expected))
        << what << ": " << actual << " (signbit " << std::signbit(actual) << "), expected " << expected;
}

class EaseTest : public ::testing::Test {
protected:
    void TearDown() override { QdrEase::resetVariables(); }
};

} // namespace

TEST_F(EaseTest, EndValuesMatchTheTableToTheBit) {
    // 2^-52 is the gap from 1 to the next double above it and 2^-53 the gap to the one below, so 1
    // - e53 is the largest double under 1. The exponential rows are powers of two as well:
    // 0.0009765625 is 2^-10, and the in-out form misses its ends by half of that, 2^-11.
    const double e52 = std::ldexp(1.0, -52);
    const double e53 = std::ldexp(1.0, -53);
    const EaseCase cases[] = {
        {"quadIn", QdrEase::quadIn, 0, 1},
        {"quadOut", QdrEase::quadOut, 0, 1},
        {"quadInOut", QdrEase::quadInOut, 0, 1},
        {"cubeIn", QdrEase::cubeIn, 0, 1},
        {"cubeOut", QdrEase::cubeOut, 0, 1},
        {"cubeInOut", QdrEase::cubeInOut, 0, 1},
        {"quartIn", QdrEase::quartIn, 0, 1},
        {"quartOut", QdrEase::quartOut, 0, 1},
        {"quartInOut", QdrEase::quartInOut, 0, 1},
        {"quintIn", QdrEase::quintIn, 0, 1},
        {"quintOut", QdrEase::quintOut, 0, 1},
        {"quintInOut", QdrEase::quintInOut, 0, 1},
        {"bounceIn", QdrEase::bounceIn, 0, 1},
        {"bounceOut", QdrEase::bounceOut, 0, 1},
        {"bounceInOut", QdrEase::bounceInOut, 0, 1},
        {"sineIn", QdrEase::sineIn, 0, 1 - e53},
        {"sineOut", QdrEase::sineOut, 0, 1},
        {"sineInOut", QdrEase::sineInOut, 0, 1},
        {"circOut", QdrEase::circOut, 0, 1},
        {"circIn", QdrEase::circIn, -0.0, 1},
        {"circInOut", QdrEase::circInOut, -0.0, 1},
        {"backInOut", QdrEase::backInOut, -0.0, 1},
        {"expoIn", QdrEase::expoIn, 0.0009765625, 1},
        {"expoOut", QdrEase::expoOut, 0, 0.9990234375},
        {"expoInOut", QdrEase::expoInOut, 0.00048828125, 0.99951171875},
        {"backIn", QdrEase::backIn, -0.0, 1 - e52},
        {"backOut", QdrEase::backOut, e52, 1},
        {"elasticIn", QdrEase::elasticIn, -0.0009765625, 1},
        {"elasticOut", QdrEase::elasticOut, 0, 1.0009765625},
    };
    for (const EaseCase& c : cases) {
        expectBits(c.fn(0), c.at0, std::string(c.name) + "(0)");
        expectBits(c.fn(1), c.at1, std::string(c.name) + "(1)");
    }
    // The start of this curve is held only to a bound, not to an exact bit pattern, so it stays
    // out of the table.
    EXPECT_LT(std::abs(QdrEase::elasticInOut(0)), 1e-17);
    expectBits(QdrEase::elasticInOut(1), 1, "elasticInOut(1)");
}

TEST_F(EaseTest, InOutFormsMeetAtTheMiddle) {
    const Fn inOut[] = {QdrEase::quadInOut,   QdrEase::cubeInOut, QdrEase::quartInOut, QdrEase::quintInOut,
                        QdrEase::bounceInOut, QdrEase::circInOut, QdrEase::expoInOut,  QdrEase::elasticInOut};
    for (Fn f : inOut) {
        EXPECT_EQ(f(0.5), 0.5);
    }
    // Doubles just below 0.5 are 2^-54 apart and those just above are 2^-53 apart, so both of
    // these results are direct neighbours of 0.5.
    expectBits(QdrEase::sineInOut(0.5), 0.5 - std::ldexp(1.0, -54), "sineInOut(0.5)");
    expectBits(QdrEase::backInOut(0.5), 0.5 + std::ldexp(1.0, -53), "backInOut(0.5)");
}

TEST_F(EaseTest, OvershootingEasesReachTheirDocumentedExtremes) {
    struct Extreme {
        Fn fn;
        double min, max;
    };
    const Extreme cases[] = {
        {QdrEase::backIn, -0.1000, 1},         {QdrEase::backOut, 0, 1.1000},
        {QdrEase::backInOut, -0.0500, 1.0500}, {QdrEase::elasticIn, -0.2748, 1},
        {QdrEase::elasticOut, 0, 1.2748},      {QdrEase::elasticInOut, -0.1374, 1.1374},
    };
    for (const Extreme& c : cases) {
        double lo = 1e9;
        double hi = -1e9;
        // The scan includes both ends, as i = 100000 gives exactly 1.0; the starting lo and hi lie
        // far outside any of the expected ranges.
        for (int i = 0; i <= 100000; ++i) {
            const double v = c.fn(i / 100000.0);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        // The expected extremes carry four decimals, so rounding alone can account for 5e-5; the
        // remaining 1e-5 is room for a peak that falls between two samples.
        EXPECT_NEAR(lo, c.min, 6e-5);
        EXPECT_NEAR(hi, c.max, 6e-5);
    }
    EXPECT_TRUE(std::isnan(QdrEase::circIn(1.5)));
    EXPECT_TRUE(std::isnan(QdrEase::circInOut(1.6)));
}

TEST_F(EaseTest, ClassVariablesTakeEffectAtTheNextCall) {
    const double before = QdrEase::elasticInOut(0.3);
    QdrEase::ELASTIC_PERIOD = 0.3;
    EXPECT_NE(QdrEase::elasticInOut(0.3), before);
    EXPECT_NE(QdrEase::elasticOut(0.3), 0);
    QdrEase::ELASTIC_AMPLITUDE = 0.5;
    // At an amplitude of 0.5 the one-sided forms turn into NaN while elasticInOut still gives a
    // number, so the variable does not affect all three alike.
    EXPECT_TRUE(std::isnan(QdrEase::elasticIn(0.3)));
    EXPECT_TRUE(std::isnan(QdrEase::elasticOut(0.3)));
    EXPECT_FALSE(std::isnan(QdrEase::elasticInOut(0.3)));

    // With the initial B1 the first arc covers t = 0.3; a smaller B1 moves it to the second arc.
    const double t = 0.3;
    // The grouping of the product matters, because floating-point multiplication is not
    // associative and the comparison is exact.
    EXPECT_EQ(QdrEase::bounceOut(t), t * (7.5625 * t));
    // Now 0.3 lies past B1, so the second arc subtracts B3: a is about 0.05, and 7.5625 * 0.0025 +
    // 0.75 gives about 0.7689 instead of 0.6806.
    QdrEase::B1 = 0.2;
    QdrEase::B3 = 0.25;
    const double a = t - 0.25;
    EXPECT_EQ(QdrEase::bounceOut(t), a * (7.5625 * a) + 0.75);
}
