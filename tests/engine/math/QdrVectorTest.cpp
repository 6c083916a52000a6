/*
 * Checks vector arithmetic, rotation, projection and line intersection, plus the pool that vectors
 * keep apart from points. Vectors are also points, so they can be passed wherever a point is
 * expected, yet they must return to their own pool. Some methods change the vector and others,
 * mostly named with New, leave it alone and hand out another; several tests chain calls on one
 * vector and depend on that difference. Impossible results such as the crossing of parallel lines
 * come back as NaN, while near-zero vectors are left unchanged.
 */
#include "engine/math/QdrVector.h"

#include "engine/util/QdrDestroyUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

class QdrVectorTest : public testing::Test {
protected:
    // Both pools are static, so each is emptied to make the counts below start from zero.
    void SetUp() override {
        QdrVector::get_pool().clear();
        QdrPoint::get_pool().clear();
    }
    void TearDown() override { SetUp(); }
    static qdr::Ref<QdrVector> v(double x, double y) { return QdrVector::get(x, y); }
};

// The tolerance absorbs the rounding of sines, cosines and square roots, which rarely give whole
// numbers exactly.
void expectAt(const QdrPoint& p, double x, double y, double tol = 1e-12) {
    EXPECT_NEAR(p.get_x(), x, tol);
    EXPECT_NEAR(p.get_y(), y, tol);
}

TEST_F(QdrVectorTest, OwnPoolSeparateFromPoints) {
    qdr::Ref<QdrVector> a = v(1, 2);
    a->put();
    // The second put must be ignored; a vector stored twice would be handed to two owners.
    a->put();
    EXPECT_EQ(QdrVector::get_pool().get_length(), 1);
    EXPECT_EQ(QdrPoint::get_pool().get_length(), 0);
    qdr::Ref<QdrVector> b = QdrVector::get(3, 4);
    EXPECT_EQ(b, a);
    expectAt(*b, 3, 4);
    EXPECT_FALSE(b->get_inPool());
}

TEST_F(QdrVectorTest, PutThroughAPointReferenceReachesTheVectorPool) {
    qdr::Ref<QdrPoint> asPoint = QdrVector::get(1, 1);
    // The reference is typed as a point but the object is a vector, so the choice of pool has to
    // follow the object's real type.
    asPoint = QdrDestroyUtil::put(asPoint);
    EXPECT_EQ(QdrVector::get_pool().get_length(), 1);
    EXPECT_EQ(QdrPoint::get_pool().get_length(), 0);
    // A weak point argument of a vector operation goes to the point pool, a vector argument to its own.
    qdr::Ref<QdrVector> v = QdrVector::get(0, 0);
    // The local v hides the fixture's v() in this scope, which is why get is called in full.
    qdr::Ref<QdrVector> arg = QdrVector::get(2, 2);
    v->addPoint(*arg);
    EXPECT_FALSE(arg->get_inPool()); // vectors are never weak
}

TEST_F(QdrVectorTest, LengthAndDirection) {
    qdr::Ref<QdrVector> a = v(3, 4);
    EXPECT_EQ(a->get_length(), 5);
    EXPECT_EQ(a->get_lengthSquared(), 25);
    EXPECT_DOUBLE_EQ(a->get_dx(), 0.6);
    EXPECT_DOUBLE_EQ(a->get_dy(), 0.8);
    // Setting the length keeps the direction: 3, 4 has length 5 and is doubled to 6, 8. In the
    // same way set_degrees below keeps the length of 2.
    a->set_length(10);
    expectAt(*a, 6, 8);
    EXPECT_DOUBLE_EQ(v(0, 1)->get_degrees(), 90);
    qdr::Ref<QdrVector> b = v(2, 0);
    b->set_degrees(90);
    expectAt(*b, 0, 2);
    // The right normal of x, y is -y, x and the left normal is y, -x. Each one is the other
    // negated.
    EXPECT_EQ(v(1, 2)->get_rx(), -2);
    EXPECT_EQ(v(1, 2)->get_ry(), 1);
    EXPECT_EQ(v(1, 2)->get_lx(), 2);
    EXPECT_EQ(v(1, 2)->get_ly(), -1);
}

TEST_F(QdrVectorTest, ZeroVectorsStay) {
    // The second value is not 0 but falls within the tolerance of isZero, so it must be treated
    // just like a true zero.
    for (double x : {0.0, 0.00000005}) {
        qdr::Ref<QdrVector> z = v(x, 0);
        EXPECT_TRUE(z->isZero());
        // Scaling a vector without a usable length would divide by zero or blow up rounding noise,
        // so these three calls leave it as it is. The check's tolerance of 1e-12 is far below 5e-8
        // and would notice a change.
        z->set_length(5);
        z->normalize();
        z->truncate(1);
        expectAt(*z, x, 0);
        EXPECT_EQ(z->get_radians(), 0);
        EXPECT_EQ(z->get_degrees(), 0);
        EXPECT_EQ(z->get_dx(), 0);
        EXPECT_EQ(z->get_dy(), 0);
    }
}

// Records the order of coordinate writes.
class Order : public QdrVector {
public:
    double set_x(double value) override {
        log += 'x';
        return QdrVector::set_x(value);
    }
    double set_y(double value) override {
        log += 'y';
        return QdrVector::set_y(value);
    }
    std::string log;
};

TEST_F(QdrVectorTest, ZeroWritesYFirst) {
    qdr::Ref<Order> o = qdr::make<Order>(1, 1);
    // Drops anything logged before this point, so that the log holds just the writes made by zero.
    o->log.clear();
    o->zero();
    // The setters are virtual, so the order is visible to subclasses: when set_y runs, x still has
    // its old value of 1.
    EXPECT_EQ(o->log, "yx");
    expectAt(*o, 0, 0);
}

TEST_F(QdrVectorTest, Rotations) {
    qdr::Ref<QdrVector> a = v(1, 0);
    a->rotateWithTrig(1, 0); // sine 1, cosine 0
    expectAt(*a, 0, 1);
    a->set(1, 0).rotateByDegrees(90);
    expectAt(*a, 0, 1);
    a->rotateByRadians(std::numbers::pi);
    expectAt(*a, 0, -1);
    // The angle changes and the length stays, so 1, 1 ends up on the x axis at the square root of
    // 2.
    a->set(1, 1).set_radians(0);
    expectAt(*a, std::sqrt(2.0), 0);
}

TEST_F(QdrVectorTest, ProductsAndTests) {
    qdr::Ref<QdrVector> a = v(1, 2);
    qdr::Ref<QdrVector> b = v(3, -4);
    EXPECT_EQ(a->dotProduct(*b), -5);
    // 1 * -4 - 2 * 3 = -10. perpProduct uses the left normal 2, -1 instead: 2 * 3 + -1 * -4 = 10,
    // the same size with the opposite sign.
    EXPECT_EQ(a->crossProductLength(*b), -10);
    EXPECT_EQ(a->perpProduct(*b), 10);
    EXPECT_TRUE(v(1, 0)->isPerpendicular(*v(0, 3)));
    EXPECT_TRUE(v(1, 2)->isParallel(*v(-2, -4)));
    EXPECT_FALSE(a->isParallel(*b));
    EXPECT_TRUE(v(0.6, 0.8)->isNormalized());
    EXPECT_FALSE(a->isNormalized());
    EXPECT_DOUBLE_EQ(v(2, 0)->dotProdWithNormalizing(*v(0, 0.5)), 0);
    // Just the argument is normalized: 3, 4 becomes 0.6, 0.8, and 2 * 0.6 = 1.2 still contains the
    // length of the first vector.
    EXPECT_DOUBLE_EQ(v(2, 0)->dotProdWithNormalizing(*v(3, 4)), 1.2);
    EXPECT_DOUBLE_EQ(v(1, 0)->degreesBetween(*v(0, 2)), 90);
    // A zero vector has no direction, so the angle is NaN and not a misleading 0.
    EXPECT_TRUE(std::isnan(v(0, 0)->radiansBetween(*v(1, 0))));
    // (Anti)parallel vectors whose cosine rounds past 1 still give an angle.
    EXPECT_EQ(v(0.1, 0.7)->radiansBetween(*v(0.3, 2.1)), 0);
    EXPECT_DOUBLE_EQ(v(0.1, 0.7)->radiansBetween(*v(-0.3, -2.1)), std::numbers::pi);
    EXPECT_EQ(v(1, 1)->dist(*v(4, 5)), 5);
    EXPECT_EQ(v(1, 1)->distSquared(*v(4, 5)), 25);
    EXPECT_TRUE(v(1, 2)->isValid());
    EXPECT_FALSE(v(INFINITY, 0)->isValid());
    EXPECT_FALSE(v(0, std::nan(""))->isValid());
}

TEST_F(QdrVectorTest, SignTellsTheSide) {
    qdr::Ref<QdrVector> o = v(0, 0);
    // The sign is that of the cross product of the two offsets from o: 1 * 1 - 0 * 0 is positive.
    // A point on the line gives 0.
    EXPECT_EQ(o->sign(*v(1, 0), *v(0, 1)), 1);
    EXPECT_EQ(o->sign(*v(1, 0), *v(0, -1)), -1);
    EXPECT_EQ(o->sign(*v(1, 0), *v(2, 0)), 0);
}

TEST_F(QdrVectorTest, Intersections) {
    qdr::Ref<QdrVector> dir = v(2, 0);
    qdr::Ref<QdrVector> a = v(0, 0);
    qdr::Ref<QdrVector> b = v(1, -1);
    qdr::Ref<QdrVector> other = v(0, 2);
    // dir starts at a and other starts at b. They cross at 1, 0, which is half of the way along
    // dir.
    EXPECT_DOUBLE_EQ(dir->ratio(*a, *b, *other), 0.5);
    expectAt(*dir->findIntersectionInBounds(*a, *b, *other), 1, 0);

    qdr::Ref<QdrVector> far = v(3, -1);
    // The lines cross at 3, 0, but dir ends at 2, 0. The bounded search therefore fails, while the
    // unbounded one below still finds the point.
    qdr::Ref<QdrVector> out = dir->findIntersectionInBounds(*a, *far, *other);
    EXPECT_TRUE(std::isnan(out->get_x()));
    EXPECT_TRUE(std::isnan(out->get_y()));
    expectAt(*dir->findIntersection(*a, *far, *other), 3, 0);

    // Parallel and zero-length directions give NaN.
    EXPECT_TRUE(std::isnan(dir->ratio(*a, *b, *v(4, 0))));
    EXPECT_TRUE(std::isnan(v(0, 0)->ratio(*a, *b, *other)));
    EXPECT_TRUE(std::isnan(dir->findIntersection(*a, *b, *v(1, 0))->get_x()));

    // The far ends count, the starting points do not.
    expectAt(*dir->findIntersectionInBounds(*a, *v(2, -1), *other), 2, 0);
    // This crossing is at 0, 0, ratio 0 along dir, and is refused; the one before was at 2, 0,
    // ratio 1, and is accepted.
    EXPECT_TRUE(std::isnan(dir->findIntersectionInBounds(*a, *v(0, -1), *other)->get_x()));

    qdr::Ref<QdrVector> target = v(9, 9);
    EXPECT_EQ(dir->findIntersection(*a, *b, *other, target), target);
    expectAt(*target, 1, 0);
}

TEST_F(QdrVectorTest, BounceAndFriction) {
    qdr::Ref<QdrVector> n = v(0, 1);
    expectAt(v(1, -1)->bounce(*n), 1, 1);
    // The factor scales the part along the normal after it is turned round: -1 becomes 0.5, while
    // x is untouched.
    expectAt(v(1, -1)->bounce(*n, 0.5), 1, 0.5);
    expectAt(v(1, -1)->bounceWithFriction(*n), 0, 1); // the surface part vanishes by default
    expectAt(v(1, -1)->bounceWithFriction(*n, 0.5, 1), 1, 0.5);
}

TEST_F(QdrVectorTest, NewVectorsAndTargets) {
    qdr::Ref<QdrVector> a = v(1, 2);
    qdr::Ref<QdrVector> s = a->scaleNew(3);
    expectAt(*s, 3, 6);
    expectAt(*a, 1, 2);
    qdr::Ref<QdrPoint> weak = QdrPoint::weak(1, 1);
    expectAt(*a->addNew(*weak), 2, 3);
    EXPECT_TRUE(weak->get_inPool()); // back in the point pool
    EXPECT_EQ(QdrPoint::get_pool().get_length(), 1);
    expectAt(*a->subtractNew(*v(1, 1)), 0, 1);
    expectAt(*a->negateNew(), -1, -2);
    // Unlike negateNew, this changes a itself, so the lines that follow start from -1, -2.
    expectAt(a->negate(), -1, -2);
    expectAt(*a->rightNormal(), 2, -1);
    expectAt(*a->leftNormal(), -2, 1);
    // The dot product 4 divided by the squared length 4 gives a factor of 1. projectToNormalized
    // omits that division and so needs a unit vector; projecting on a zero vector divides 0 by 0.
    expectAt(*v(2, 3)->projectTo(*v(2, 0)), 2, 0);
    expectAt(*v(2, 3)->projectToNormalized(*v(0, 1)), 0, 3);
    EXPECT_TRUE(std::isnan(v(2, 3)->projectTo(*v(0, 0))->get_x()));
    qdr::Ref<QdrVector> target = v(0, 0);
    EXPECT_EQ(a->clone(target), target);
    expectAt(*target, -1, -2);
    // Truncating shortens but never lengthens: length 5 is halved to 2.5, while a limit of 10
    // changes nothing.
    expectAt(v(3, 4)->truncate(2.5), 1.5, 2);
    expectAt(v(3, 4)->truncate(10), 3, 4);
    expectAt(v(3, 4)->normalize(), 0.6, 0.8);
}

} // namespace
