/*
 * Checks the pooled point: its arithmetic, its approximated rotation and angles, and above all who
 * returns it to the pool. A point from get() stays out until put() is called, while one from
 * weak() is returned by the first operation that takes it as an argument. Many tests therefore
 * read the pool's length, which shows a missing or a double return. The closing tests cover
 * platform points, overridden setters and the text form.
 */
#include "engine/math/QdrPoint.h"

#include "engine/math/QdrRect.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Point.h"

#include "engine/util/LabelValuePair.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The point pool is shared by the whole program; each test starts from an empty one.
class QdrPointTest : public testing::Test {
protected:
    void SetUp() override { QdrPoint::get_pool().clear(); }
    // Clearing here as well leaves no points behind for tests outside this fixture.
    void TearDown() override { QdrPoint::get_pool().clear(); }
    static int poolLength() { return QdrPoint::get_pool().get_length(); }
};

// The default tolerance of 0 demands exact values.
void expectAt(const QdrPoint& p, double x, double y, double tol = 0) {
    EXPECT_NEAR(p.get_x(), x, tol);
    EXPECT_NEAR(p.get_y(), y, tol);
}

TEST_F(QdrPointTest, GetAfterPutReturnsThatPointReset) {
    qdr::Ref<QdrPoint> p = QdrPoint::get(3, 4);
    p->put();
    EXPECT_TRUE(p->get_inPool());
    // The coordinates are reset when the point is taken out again, so the old 3 and 4 must not
    // show.
    qdr::Ref<QdrPoint> q = QdrPoint::get();
    EXPECT_EQ(q, p);
    expectAt(*q, 0, 0);
    EXPECT_FALSE(q->get_inPool());
}

TEST_F(QdrPointTest, PutTwiceEntersThePoolOnce) {
    qdr::Ref<QdrPoint> p = QdrPoint::get(1, 1);
    p->put();
    // Were the point stored twice, two later callers would receive the same object and overwrite
    // each other's values.
    p->put();
    EXPECT_EQ(poolLength(), 1);
}

TEST_F(QdrPointTest, PutWeakOnlyReturnsWeakPoints) {
    qdr::Ref<QdrPoint> plain = QdrPoint::get();
    plain->putWeak();
    EXPECT_FALSE(plain->get_inPool());
    EXPECT_EQ(poolLength(), 0);
    qdr::Ref<QdrPoint> weak = QdrPoint::weak();
    EXPECT_TRUE(weak->get_weak());
    // Returning a weak point also clears its mark; the next user gets an ordinary point unless it
    // asks for a weak one.
    weak->putWeak();
    EXPECT_TRUE(weak->get_inPool());
    EXPECT_FALSE(weak->get_weak());
}

TEST_F(QdrPointTest, ConstructedPointJoinsThePoolOnPut) {
    qdr::Ref<QdrPoint> made = qdr::make<QdrPoint>(5, 6);
    expectAt(*made, 5, 6);
    made->put();
    EXPECT_EQ(QdrPoint::get(), made);
}

// Every operation that puts a weak argument back does it after its own work and exactly once.
TEST_F(QdrPointTest, WeakArgumentsGoBackToThePool) {
    // The coordinates are those expected of self after the call. Operations that only measure must
    // leave it at (10, 10).
    struct Case {
        const char* name;
        void (*run)(QdrPoint& self, QdrPoint& arg);
        double x, y;
    };
    // The expected angleBetween result is an approximation: from (10, 10) to (1, 2) it gives -(45
    // + 45/17) = -47.647, while the true angle is about -48.37.
    const Case cases[] = {
        {"addPoint", [](QdrPoint& s, QdrPoint& a) { s.addPoint(a); }, 11, 12},
        {"subtractPoint", [](QdrPoint& s, QdrPoint& a) { s.subtractPoint(a); }, 9, 8},
        {"copyFrom", [](QdrPoint& s, QdrPoint& a) { s.copyFrom(a); }, 1, 2},
        {"distanceTo",
         [](QdrPoint& s, QdrPoint& a) { EXPECT_NEAR(s.distanceTo(a), std::hypot(9, 8), 1e-12); }, 10, 10},
        {"rotate", [](QdrPoint& s, QdrPoint& a) { s.rotate(a, 0); }, 10, 10},
        {"angleBetween",
         [](QdrPoint& s, QdrPoint& a) { EXPECT_NEAR(s.angleBetween(a), -47.6470588235294, 1e-9); }, 10, 10},
        {"equals", [](QdrPoint& s, QdrPoint& a) { EXPECT_FALSE(s.equals(a)); }, 10, 10},
    };
    for (const Case& c : cases) {
        // Starting each row with an empty pool makes a final length of 1 mean exactly one return.
        QdrPoint::get_pool().clear();
        qdr::Ref<QdrPoint> self = QdrPoint::get(10, 10);
        qdr::Ref<QdrPoint> arg = QdrPoint::weak(1, 2);
        c.run(*self, *arg);
        expectAt(*self, c.x, c.y, 1e-12);
        EXPECT_TRUE(arg->get_inPool()) << c.name;
        EXPECT_FALSE(arg->get_weak()) << c.name;
        EXPECT_EQ(poolLength(), 1) << c.name;
    }
}

TEST_F(QdrPointTest, WeakPointPassedToItself) {
    qdr::Ref<QdrPoint> p = QdrPoint::weak(3, 4);
    // Here the argument is also the target, so the sum has to be complete before the point goes
    // back.
    p->addPoint(*p);
    expectAt(*p, 6, 8);
    EXPECT_TRUE(p->get_inPool());
    EXPECT_EQ(poolLength(), 1);

    qdr::Ref<QdrPoint> q = QdrPoint::weak(3, 4);
    // The pool held just this one point, so asking again yields it. The same trick is used for
    // each operation below.
    ASSERT_EQ(q, p); // the same object, taken again
    q->rotate(*q, 90);
    expectAt(*q, 3, 4); // a point turned about itself stays put
    EXPECT_EQ(poolLength(), 1);

    qdr::Ref<QdrPoint> r = QdrPoint::weak(3, 4);
    EXPECT_EQ(r->distanceTo(*r), 0);
    EXPECT_EQ(poolLength(), 1);
    qdr::Ref<QdrPoint> s = QdrPoint::weak(3, 4);
    EXPECT_TRUE(s->equals(*s));
    EXPECT_EQ(poolLength(), 1);
}

TEST_F(QdrPointTest, NonWeakArgumentsAndInRectStayOut) {
    qdr::Ref<QdrPoint> self = QdrPoint::get(1, 1);
    qdr::Ref<QdrPoint> arg = QdrPoint::get(1, 2);
    self->addPoint(*arg);
    EXPECT_FALSE(arg->get_inPool());
    qdr::Ref<QdrRect> rect = QdrRect::weak(0, 0, 10, 10);
    EXPECT_TRUE(self->inRect(*rect));
    // inRect is an exception among the operations: it doesn't return a weak rectangle, so the test
    // does.
    EXPECT_FALSE(rect->get_inPool());
    rect->put();
    EXPECT_EQ(poolLength(), 0);
}

TEST_F(QdrPointTest, CopyToMakesOrFillsATargetAndKeepsAWeakOne) {
    qdr::Ref<QdrPoint> p = QdrPoint::get(7, 8);
    qdr::Ref<QdrPoint> made = p->copyTo();
    ASSERT_TRUE(made);
    EXPECT_NE(made, p);
    expectAt(*made, 7, 8);
    qdr::Ref<QdrPoint> weak = QdrPoint::weak();
    // A weak target isn't returned to the pool, because the caller still needs the result it
    // holds.
    EXPECT_EQ(p->copyTo(weak), weak);
    expectAt(*weak, 7, 8);
    EXPECT_FALSE(weak->get_inPool());
    EXPECT_TRUE(weak->get_weak());
}

TEST_F(QdrPointTest, Arithmetic) {
    qdr::Ref<QdrPoint> p = QdrPoint::get(1, 2);
    // (1, 2) becomes (2, 3), then (4, 6), then (3, 6): subtract with one argument leaves y alone.
    p->add(1, 1).scale(2).subtract(1);
    expectAt(*p, 3, 6);
    p->set();
    expectAt(*p, 0, 0);
    qdr::Ref<QdrPoint> a = QdrPoint::get(0, 0);
    qdr::Ref<QdrPoint> b = QdrPoint::get(3, 4);
    EXPECT_EQ(a->distanceTo(*b), 5);
    EXPECT_TRUE(QdrPoint::get(10, 10)->inCoords(0, 0, 10, 10));
    EXPECT_FALSE(QdrPoint::get(10, 10.5)->inCoords(0, 0, 10, 10));
}

TEST_F(QdrPointTest, EqualsWithinEpsilon) {
    qdr::Ref<QdrPoint> zero = QdrPoint::get(0, 0);
    // The limit of 1e-7 itself still counts as equal. NaN is never within it.
    EXPECT_TRUE(zero->equals(*QdrPoint::get(0.0000001, 0)));
    EXPECT_FALSE(zero->equals(*QdrPoint::get(0.0000002, 0)));
    EXPECT_FALSE(zero->equals(*QdrPoint::get(0, std::nan(""))));
}

TEST_F(QdrPointTest, Rounding) {
    // Halves go up, toward positive infinity, so -2.5 becomes -2 and not -3.
    qdr::Ref<QdrPoint> p = QdrPoint::get(2.5, -2.5);
    expectAt(p->round(), 3, -2);
    expectAt(p->set(-0.5, 1.9).floor(), -1, 1);
    expectAt(p->set(-0.5, 1.1).ceil(), 0, 2);
    // Through 32 bits: NaN becomes INT32_MIN, huge values keep their low 32 bits.
    expectAt(p->set(std::nan(""), 4294967296.0 + 5).floor(), -2147483648.0, 5);
}

TEST_F(QdrPointTest, RotateUsesThePolynomial) {
    qdr::Ref<QdrPoint> origin = QdrPoint::get(0, 0);
    qdr::Ref<QdrPoint> p = QdrPoint::get(1, 0);
    expectAt(p->rotate(*origin, 90), 0, 1, 1e-9);
    // The exact value would be about 0.70711; the expected 0.70781 belongs to the polynomial sine.
    p->set(1, 0).rotate(*origin, 45);
    expectAt(*p, 0.70781, 0.70781, 1e-5);
    qdr::Ref<QdrPoint> pivot = QdrPoint::get(10, 10);
    p->set(11, 10).rotate(*pivot, 180);
    expectAt(*p, 9, 10, 1e-9);
}

TEST_F(QdrPointTest, AngleBetweenMeasuresClockwiseFromUp) {
    struct Case {
        double x, y, angle;
    };
    // The angle is a linear approximation that is exact at multiples of 45 degrees. For (2, 1) it
    // gives 90 + 45 - 45 * (2 - 1) / (2 + 1) = 120, where the true angle is about 116.57. Two
    // equal points give 0.
    for (Case c : {Case{0, -1, 0}, Case{1, 0, 90}, Case{0, 1, 180}, Case{-1, 0, -90}, Case{-1, -1, -45},
                   Case{2, 1, 120}, Case{0, 0, 0}}) {
        qdr::Ref<QdrPoint> from = QdrPoint::get(0, 0);
        qdr::Ref<QdrPoint> to = QdrPoint::get(c.x, c.y);
        EXPECT_NEAR(from->angleBetween(*to), c.angle, 1e-9) << c.x << "," << c.y;
    }
}

TEST_F(QdrPointTest, TransformAndPlatformPoints) {
    qdr::Ref<QdrPoint> p = QdrPoint::get(2, 3);
    p->transform(platform::Matrix());
    expectAt(*p, 2, 3);
    p->transform(platform::Matrix(1, 0, 0, 1, 5, -1));
    expectAt(*p, 7, 2);
    // x is 0 * 1 - 1 * 2 = -2 and y is 1 * 1 + 0 * 2 = 1. If y were computed from the new x, it
    // would come out as -2.
    p->set(1, 2).transform(platform::Matrix(0, 1, -1, 0, 0, 0)); // both from the old coordinates
    expectAt(*p, -2, 1);

    platform::Point fp = p->copyToFlash();
    EXPECT_EQ(fp.x, -2);
    EXPECT_EQ(fp.y, 1);
    // These two calls change the platform point and leave p as it is: (-2, 1) becomes (-4, 2) and
    // then (-2, 1) again.
    p->addToFlash(fp);
    EXPECT_EQ(fp.x, -4);
    p->subtractFromFlash(fp);
    EXPECT_EQ(fp.y, 1);
    p->copyFromFlash(platform::Point(9, 8));
    expectAt(*p, 9, 8);
}

// A subclass sees every coordinate write, from the construction on.
class Recording : public QdrPoint {
public:
    double set_x(double v) override {
        ++writes;
        return QdrPoint::set_x(v);
    }
    double set_y(double v) override {
        ++writes;
        return QdrPoint::set_y(v);
    }
    int writes = 0;
};

TEST_F(QdrPointTest, WritesGoThroughTheVirtualSetters) {
    qdr::Ref<Recording> r = qdr::make<Recording>(1, 2);
    // A virtual call inside the base constructor would not reach these overrides, and the counter
    // would be set to 0 after it. The count of 2 therefore shows that the coordinates are written
    // once the object is complete.
    EXPECT_EQ(r->writes, 2);
    qdr::Ref<QdrPoint> other = QdrPoint::get(1, 1);
    r->addPoint(*other).scale(2).round().rotate(*other, 10);
    r->transform(platform::Matrix());
    // The two writes at creation plus two for each of the five operations: addPoint, scale, round,
    // rotate and transform.
    EXPECT_EQ(r->writes, 12);
}

TEST_F(QdrPointTest, TextForm) {
    EXPECT_EQ(QdrPoint::get(1.23456, 2)->toString(), "(x: 1.235 | y: 2)");
    // Beyond what 32 bits hold after scaling, the rounding still shows the value, not a wrapped one.
    EXPECT_EQ(QdrPoint::get(3e6, -0.0004)->toString(), "(x: 3000000 | y: 0)");
    // The calls above have already left pairs in the pool, so this one can take them from there
    // and must bring the count back to the same number.
    int pairs = qdr::LabelValuePair::get_pool().get_length();
    QdrPoint::get()->toString();
    EXPECT_EQ(qdr::LabelValuePair::get_pool().get_length(), pairs); // the pairs it took went back
}

} // namespace
