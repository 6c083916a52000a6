/*
 * Checks rectangle geometry together with the pooling of rectangles and points. A rectangle or
 * point from get stays with its holder until put, while one from weak is returned to its pool by
 * the operation that receives it as an argument. The pools are static and shared by all tests, so
 * the fixture empties them before and after each one. Geometry is compared exactly, with inputs
 * whose results a double can represent.
 */
#include "engine/math/QdrRect.h"

#include "engine/math/QdrPoint.h"
#include "platform/geom/Rectangle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class QdrRectTest : public testing::Test {
protected:
    // Left-over pooled objects from another test would spoil the pool counts and the checks on
    // which object get hands out.
    void SetUp() override {
        QdrRect::get_pool().clear();
        QdrPoint::get_pool().clear();
    }
    void TearDown() override { SetUp(); }
    static int rectPool() { return QdrRect::get_pool().get_length(); }
    static int pointPool() { return QdrPoint::get_pool().get_length(); }
};

void expectRect(const QdrRect& r, double x, double y, double w, double h) {
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.width, w);
    EXPECT_EQ(r.height, h);
}

TEST_F(QdrRectTest, PoolingAndWeakRectangles) {
    qdr::Ref<QdrRect> r = QdrRect::get(1, 2, 3, 4);
    r->put();
    qdr::Ref<QdrRect> again = QdrRect::get();
    // r is still held after put, so r and again now name the same rectangle. Old references must
    // not be used once an object has gone back.
    EXPECT_EQ(again, r);
    // get without arguments resets the recycled object; otherwise it would still hold 1, 2, 3, 4.
    expectRect(*again, 0, 0, 0, 0);

    qdr::Ref<QdrRect> weak = QdrRect::weak(1, 1, 1, 1);
    weak->put();
    weak->putWeak(); // cleared by put: nothing more happens
    // The count would be 2 if putWeak had stored the same rectangle a second time, and two later
    // get calls could then share it.
    EXPECT_EQ(rectPool(), 1);
    qdr::Ref<QdrRect> plain = QdrRect::get();
    // The recycled object was weak in its former life. putWeak leaves it alone now, so get must
    // hand it out as not weak.
    plain->putWeak();
    EXPECT_FALSE(plain->get_inPool());
}

TEST_F(QdrRectTest, OverlapsIsStrict) {
    qdr::Ref<QdrRect> a = QdrRect::get(0, 0, 10, 10);
    // The right edge of a and the left edge of the other are both 10. Touching is not overlapping,
    // whereas containsPoint below includes the edges.
    EXPECT_FALSE(a->overlaps(*QdrRect::get(10, 0, 10, 10)));
    EXPECT_FALSE(a->overlaps(*QdrRect::get(10, 10, 1, 1)));
    EXPECT_TRUE(a->overlaps(*QdrRect::get(9.5, 9.5, 1, 1)));
    // Comparisons with NaN are false, so the test has to be phrased to answer no overlap in that
    // case.
    EXPECT_FALSE(a->overlaps(*QdrRect::get(std::nan(""), 0, 1, 1)));
}

TEST_F(QdrRectTest, ContainsPointOnEveryEdge) {
    qdr::Ref<QdrRect> a = QdrRect::get(0, 0, 10, 10);
    struct Case {
        double x, y;
        bool inside;
    };
    for (Case c : {Case{0, 0, true}, Case{10, 10, true}, Case{10, 0, true}, Case{10.0001, 5, false}}) {
        EXPECT_EQ(a->containsPoint(*QdrPoint::get(c.x, c.y)), c.inside) << c.x << "," << c.y;
    }
}

TEST_F(QdrRectTest, Intersection) {
    qdr::Ref<QdrRect> a = QdrRect::get(0, 0, 10, 10);
    qdr::Ref<QdrRect> made = a->intersection(*QdrRect::get(5, 5, 10, 10));
    expectRect(*made, 5, 5, 5, 5);
    EXPECT_FALSE(made->get_inPool());
    // Edges that merely touch give a plain 0, 0, 0, 0 and not a zero-width strip at x = 10.
    qdr::Ref<QdrRect> none = a->intersection(*QdrRect::get(10, 0, 5, 5));
    expectRect(*none, 0, 0, 0, 0);
    EXPECT_TRUE(none->get_isEmpty());

    qdr::Ref<QdrRect> result = QdrRect::get(1, 2, 3, 4);
    EXPECT_EQ(a->intersection(*QdrRect::get(20, 20, 1, 1), result), result);
    // A result passed in keeps its old values when there is no intersection, so a caller cannot
    // tell a miss from a hit by looking at it unless it clears the rectangle first.
    expectRect(*result, 1, 2, 3, 4);
    // Touching only on the y axis gives no intersection either.
    a->intersection(*QdrRect::get(2, 10, 1, 1), result);
    expectRect(*result, 1, 2, 3, 4);

    // The weak argument goes back, the weak result never does.
    qdr::Ref<QdrRect> weakArg = QdrRect::weak(5, 5, 1, 1);
    qdr::Ref<QdrRect> weakResult = QdrRect::weak();
    a->intersection(*weakArg, weakResult);
    EXPECT_TRUE(weakArg->get_inPool());
    // The caller still has to read the result; in the pool it could be handed out and overwritten
    // by the next get.
    EXPECT_FALSE(weakResult->get_inPool());
    expectRect(*weakResult, 5, 5, 1, 1);
}

TEST_F(QdrRectTest, UnionAndPoints) {
    qdr::Ref<QdrRect> r = QdrRect::get(0, 0, 1, 1);
    expectRect(r->_union(*QdrRect::get(5, 5, 1, 1)), 0, 0, 6, 6);
    // The edges become left -2, top 0, right 1 and bottom 3, hence a width and height of 3.
    expectRect(r->set(0, 0, 1, 1).unionWithPoint(*QdrPoint::get(-2, 3)), -2, 0, 3, 3);
    // NaN must reach the result. std::min and std::max may drop it depending on the order of their
    // arguments, so swapping those could break this.
    r->_union(*QdrRect::get(std::nan(""), 0, 1, 1));
    EXPECT_TRUE(std::isnan(r->x));
    EXPECT_TRUE(std::isnan(r->width));

    qdr::Ref<QdrPoint> p1 = QdrPoint::weak(5, 1);
    qdr::Ref<QdrPoint> p2 = QdrPoint::weak(2, 7);
    // The smaller coordinates, 2 and 1, give the corner, and the differences give 3 by 6, whatever
    // the order of the points. The NaN values left in r are overwritten.
    expectRect(r->fromTwoPoints(*p1, *p2), 2, 1, 3, 6);
    EXPECT_TRUE(p1->get_inPool());
    EXPECT_TRUE(p2->get_inPool());
    EXPECT_EQ(pointPool(), 2);
}

TEST_F(QdrRectTest, WeakArgumentsGoBack) {
    qdr::Ref<QdrRect> self = QdrRect::get(0, 0, 10, 10);
    struct Case {
        const char* name;
        // A plain function pointer holds the lambdas because they capture nothing; both rectangles
        // therefore come in as parameters.
        void (*run)(QdrRect& self, QdrRect& arg);
    };
    const Case cases[] = {
        {"copyFrom", [](QdrRect& s, QdrRect& a) { s.copyFrom(a); }},
        {"copyTo", [](QdrRect& s, QdrRect& a) { EXPECT_EQ(&s.copyTo(a), &a); }},
        {"overlaps", [](QdrRect& s, QdrRect& a) { s.overlaps(a); }},
        {"union", [](QdrRect& s, QdrRect& a) { s._union(a); }},
        {"equals", [](QdrRect& s, QdrRect& a) { s.equals(a); }},
        {"intersection", [](QdrRect& s, QdrRect& a) { s.intersection(a); }},
    };
    for (const Case& c : cases) {
        // With an empty pool, arg is not an object recycled from the previous case.
        QdrRect::get_pool().clear();
        qdr::Ref<QdrRect> arg = QdrRect::weak(1, 2, 3, 4);
        c.run(*self, *arg);
        // The test's own reference keeps arg alive, so its flags can be read after the operation
        // has given it back.
        EXPECT_TRUE(arg->get_inPool()) << c.name;
        EXPECT_FALSE(arg->get_weak()) << c.name;
    }
    // copyTo's weak destination received the copy before going back.
    qdr::Ref<QdrRect> dest = QdrRect::weak();
    QdrRect::get(7, 7, 7, 7)->copyTo(*dest);
    // Going back to the pool does not wipe the coordinates; they can be read until get hands the
    // object out again.
    expectRect(*dest, 7, 7, 7, 7);
    EXPECT_TRUE(dest->get_inPool());

    qdr::Ref<QdrPoint> p = QdrPoint::weak(2, 3);
    // copyFrom in the first case left self at 1, 2, 3, 4, and the later cases do not change that,
    // so 2, 3 lies inside.
    EXPECT_TRUE(self->containsPoint(*p));
    EXPECT_TRUE(p->get_inPool());
    qdr::Ref<QdrPoint> q = QdrPoint::weak(20, 1);
    self->unionWithPoint(*q);
    EXPECT_TRUE(q->get_inPool());
}

TEST_F(QdrRectTest, EdgeSetters) {
    qdr::Ref<QdrRect> r = QdrRect::get(10, 0, 10, 10);
    r->set_right(15);
    EXPECT_EQ(r->width, 5);
    // Moving the left or top edge keeps the opposite edge fixed: the right edge stays at 20, so
    // left 5 makes the width 15. Setting right or bottom changes just the size.
    r->set(10, 0, 10, 10).set_left(5);
    expectRect(*r, 5, 0, 15, 10);
    r->set(0, 0, 10, 10).set_top(-5);
    expectRect(*r, 0, -5, 10, 15);
    r->set(0, 0, 10, 10).set_bottom(4);
    expectRect(*r, 0, 0, 10, 4);
    EXPECT_EQ(r->get_right(), 10);
    EXPECT_EQ(r->get_bottom(), 4);
}

TEST_F(QdrRectTest, IsEmptyOnlyForExactZero) {
    EXPECT_TRUE(QdrRect::get(0, 0, 0, 5)->get_isEmpty());
    EXPECT_TRUE(QdrRect::get(0, 0, 5, 0)->get_isEmpty());
    EXPECT_FALSE(QdrRect::get(0, 0, -1, 5)->get_isEmpty());
}

TEST_F(QdrRectTest, Rounding) {
    qdr::Ref<QdrRect> r = QdrRect::get(0.5, -0.5, 2.5, 1.49);
    // Halves round upwards, so -0.5 becomes 0, where std::round would give -1.
    expectRect(r->round(), 1, 0, 3, 1);
    // Position and size are rounded separately, so the right and bottom edges need not be the
    // rounded old edges.
    expectRect(r->set(-0.5, 1.9, 2.1, -2.1).floor(), -1, 1, 2, -3);
    expectRect(r->set(-0.5, 1.1, 2.1, -2.1).ceil(), 0, 2, 3, -2);
}

TEST_F(QdrRectTest, EqualsWithinEpsilon) {
    qdr::Ref<QdrRect> a = QdrRect::get(0, 0, 10, 10);
    // The tolerance lies between the two differences tried here, 5e-8 and 1e-6.
    EXPECT_TRUE(a->equals(*QdrRect::get(0, 0, 10.00000005, 10)));
    EXPECT_FALSE(a->equals(*QdrRect::get(0, 0, 10, 10.000001)));
}

TEST_F(QdrRectTest, SmallOperationsAndPlatformRectangles) {
    qdr::Ref<QdrRect> r = QdrRect::get();
    expectRect(r->setPosition(1, 2).setSize(3, 4).offset(1, -1), 2, 1, 3, 4);
    const platform::Rectangle fr = r->copyToFlash();
    EXPECT_EQ(fr.width, 3);
    EXPECT_EQ(fr.y, 1);
    expectRect(r->copyFromFlash(platform::Rectangle(5, 6, 7, 8)), 5, 6, 7, 8);
    platform::Rectangle given;
    // A rectangle passed in is filled and returned itself, which avoids creating another one.
    EXPECT_EQ(&r->copyToFlash(given), &given);
    EXPECT_EQ(given.height, 8);
}

TEST_F(QdrRectTest, TextForm) {
    // Numbers are rounded for the text, so -2.0004 shows as -2, and whole numbers carry no
    // decimals.
    EXPECT_EQ(QdrRect::get(0, 0.5, 10, -2.0004)->toString(), "(x: 0 | y: 0.5 | w: 10 | h: -2)");
}

} // namespace
