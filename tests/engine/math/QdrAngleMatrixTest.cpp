/*
 * Checks the angle helpers, which wrap, convert and build angles, and the matrix operations that
 * turn a matrix in place. The angle cases work mostly in degrees with y pointing down, so up is
 * -90. Matrix results are compared exactly wherever a turn only swaps and negates entries, and
 * with the trigonometric form wherever its sine and cosine are exact.
 */
#include "engine/math/QdrAngle.h"
#include "engine/math/QdrMatrix.h"
#include "engine/math/QdrPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using std::numbers::pi;

TEST(QdrAngle, WrapAngle) {
    struct Case {
        double in, out;
    };
    // Both ends of the range are kept as given, so 180 and -180 stay different. Otherwise whole
    // turns are removed: 540 - 360 = 180 and 725 - 720 = 5. The last case holds 1e10 turns, more
    // than a 32-bit counter could take.
    for (Case c : {Case{540, 180}, Case{-190, 170}, Case{180, 180}, Case{-180, -180}, Case{725, 5},
                   Case{-725, -5}, Case{3.6e12 + 90, 90}}) {
        EXPECT_DOUBLE_EQ(QdrAngle::wrapAngle(c.in), c.out) << c.in;
    }
    EXPECT_TRUE(std::isnan(QdrAngle::wrapAngle(INFINITY)));
    EXPECT_TRUE(std::isnan(QdrAngle::wrapAngle(std::nan(""))));
}

TEST(QdrAngle, Conversions) {
    EXPECT_DOUBLE_EQ(QdrAngle::asDegrees(pi), 180);
    EXPECT_DOUBLE_EQ(QdrAngle::asRadians(90), pi / 2);
    EXPECT_DOUBLE_EQ(QdrAngle::get_TO_DEG(), 180 / pi);
    EXPECT_DOUBLE_EQ(QdrAngle::get_TO_RAD(), pi / 180);
}

TEST(QdrAngle, AngleFromFacing) {
    // Each direction is a bit of its own, so diagonals are made by joining two of them.
    constexpr int L = 0x0001, R = 0x0010, U = 0x0100, D = 0x1000;
    struct Case {
        int facing;
        double degrees;
    };
    // Opposite directions cancel out and give 0, which is also the result for no direction. An
    // angle of 0 therefore doesn't prove that the facing is right.
    for (Case c : {Case{L, 180}, Case{R, 0}, Case{U, -90}, Case{U | L, -135}, Case{U | R, -45}, Case{D, 90},
                   Case{D | L, 135}, Case{D | R, 45}, Case{U | D, 0}, Case{L | R, 0}, Case{0, 0}}) {
        // Degrees have to be asked for with the second argument; without it the result is in
        // radians.
        EXPECT_DOUBLE_EQ(QdrAngle::angleFromFacing(c.facing, true), c.degrees) << c.facing;
        EXPECT_DOUBLE_EQ(QdrAngle::angleFromFacing(c.facing), (pi / 180) * c.degrees) << c.facing;
    }
}

TEST(QdrAngle, CartesianAndPolar) {
    QdrPoint::get_pool().clear();
    qdr::Ref<QdrPoint> polar = QdrAngle::getPolarCoords(0, 1);
    // A polar result holds the length in x and the angle in degrees in y, so (0, 1) becomes (1,
    // 90).
    EXPECT_DOUBLE_EQ(polar->get_x(), 1);
    EXPECT_DOUBLE_EQ(polar->get_y(), 90);
    EXPECT_FALSE(polar->get_weak());
    qdr::Ref<QdrPoint> given = QdrPoint::get();
    // A point passed in is filled and returned itself, and no new one is made.
    EXPECT_EQ(QdrAngle::getCartesianCoords(2, 90, given), given);
    EXPECT_NEAR(given->get_x(), 0, 1e-12);
    EXPECT_NEAR(given->get_y(), 2, 1e-12);
    qdr::Ref<QdrPoint> made = QdrAngle::getCartesianCoords(1, 180);
    EXPECT_NEAR(made->get_x(), -1, 1e-12);
}

// Compares without tolerance. A negative zero equals zero here, so its sign is not checked.
void expectMatrix(const platform::Matrix& m, double a, double b, double c, double d, double tx, double ty) {
    EXPECT_EQ(m.a, a);
    EXPECT_EQ(m.b, b);
    EXPECT_EQ(m.c, c);
    EXPECT_EQ(m.d, d);
    EXPECT_EQ(m.tx, tx);
    EXPECT_EQ(m.ty, ty);
}

TEST(QdrMatrix, QuarterTurnsAreExact) {
    qdr::Ref<QdrMatrix> m = qdr::make<QdrMatrix>(1.5, 0.25, -2, 3, 7, -9);
    // Copied by value, since the turns below change the matrix in place.
    const platform::Matrix start = *m;
    for (int i = 0; i < 4; ++i) {
        m->rotateByPositive90();
    }
    EXPECT_TRUE(m->equals(start));
    m->rotateByNegative90().rotateByPositive90();
    EXPECT_TRUE(m->equals(start));
    m->rotateBy180().rotateBy180();
    EXPECT_TRUE(m->equals(start));

    expectMatrix(qdr::make<QdrMatrix>()->rotateByPositive90(), -0.0, 1, -1, 0, -0.0, 0);
    expectMatrix(qdr::make<QdrMatrix>(1, 2, 3, 4, 5, 6)->rotateBy180(), -1, -2, -3, -4, -5, -6);
    // A positive quarter turn maps (a, b, c, d, tx, ty) to (-b, a, -d, c, -ty, tx). Only swaps and
    // sign changes are involved, so nothing is lost to rounding.
    expectMatrix(qdr::make<QdrMatrix>(1, 2, 3, 4, 5, 6)->rotateByPositive90(), -2, 1, -4, 3, -6, 5);
    expectMatrix(qdr::make<QdrMatrix>(1, 2, 3, 4, 5, 6)->rotateByNegative90(), 2, -1, 4, -3, 6, -5);
}

TEST(QdrMatrix, RotateWithTrigMatchesTheQuarterTurns) {
    qdr::Ref<QdrMatrix> a = qdr::make<QdrMatrix>(1, 2, 3, 4, 5, 6);
    qdr::Ref<QdrMatrix> b = qdr::make<QdrMatrix>(1, 2, 3, 4, 5, 6);
    // The arguments are the cosine and then the sine, so (0, 1) is a quarter turn and (-1, 0) a
    // half turn.
    a->rotateWithTrig(0, 1);
    b->rotateByPositive90();
    EXPECT_TRUE(a->equals(*b));
    a->setTo(1, 2, 3, 4, 5, 6);
    b->setTo(1, 2, 3, 4, 5, 6);
    EXPECT_TRUE(a->rotateWithTrig(-1, 0).equals(b->rotateBy180()));
}

TEST(QdrMatrix, SingleCoordinateTransforms) {
    qdr::Ref<QdrMatrix> m = qdr::make<QdrMatrix>(2, 0.5, -1, 3, 10, 20);
    // x is a*x + c*y + tx = 2 - 2 + 10 = 10, and y below is b*x + d*y + ty = 0.5 + 6 + 20 = 26.5.
    EXPECT_EQ(m->transformX(1, 2), 2 * 1 + -1 * 2 + 10);
    EXPECT_EQ(m->transformY(1, 2), 0.5 * 1 + 3 * 2 + 20);
    qdr::Ref<QdrMatrix> made = qdr::make<QdrMatrix>();
    expectMatrix(*made, 1, 0, 0, 1, 0, 0);
}

} // namespace
