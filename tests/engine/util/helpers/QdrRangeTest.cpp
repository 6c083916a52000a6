/*
 * Pins down the small value holders that describe a start and an end, a minimum and a maximum, or
 * both combined. The main concern is what an omitted argument falls back to, which differs between
 * types and, in one of them, between construction and set. Equality, text output and the state
 * after destroy are checked as well. The point version borrows its four points from a shared
 * static pool, so its fixture clears that pool around each test.
 */
#include "engine/util/helpers/QdrRange.h"
#include "engine/util/QdrAxes.h"
#include "engine/util/QdrHorizontalAlign.h"
#include "engine/util/QdrVerticalAlign.h"
#include "engine/util/helpers/QdrBounds.h"
#include "engine/util/helpers/QdrPointRangeBounds.h"
#include "engine/util/helpers/QdrRangeBounds.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Range = QdrRange<double>;
using Bounds = QdrBounds<double>;
using RangeBounds = QdrRangeBounds<double>;

TEST(QdrRange, EndFallsBackToStart) {
    qdr::Ref<Range> r = qdr::make<Range>(5.0);
    EXPECT_EQ(r->start, 5.0);
    EXPECT_EQ(r->end, 5.0);
    EXPECT_TRUE(r->active);
    r->active = false;
    r->set(7.0);
    EXPECT_EQ(r->start, 7.0);
    EXPECT_EQ(r->end, 7.0);
    EXPECT_FALSE(r->active); // set leaves it
    r->set(1.0, 0.0);
    EXPECT_EQ(r->end, 0.0); // a given zero is a value
}

TEST(QdrRange, EqualityTellsAbsentFromZero) {
    EXPECT_TRUE(qdr::make<Range>(1.0, 2.0)->equals(*qdr::make<Range>(1.0, 2.0)));
    EXPECT_FALSE(qdr::make<Range>(1.0, 2.0)->equals(*qdr::make<Range>(1.0, 3.0)));
    qdr::Ref<Range> absent = qdr::make<Range>(std::nullopt);
    EXPECT_FALSE(absent->start.has_value());
    EXPECT_TRUE(absent->equals(*qdr::make<Range>(std::nullopt)));
    // Checked in both directions, because absent against zero must give the same answer from
    // either side.
    EXPECT_FALSE(absent->equals(*qdr::make<Range>(0.0)));
    EXPECT_FALSE(qdr::make<Range>(0.0)->equals(*absent));
}

// Both points lie at (1, 1), yet a range built on one differs from a range built on the other,
// since references are compared rather than coordinates.
TEST(QdrRange, ObjectValuesCompareByIdentity) {
    qdr::Ref<QdrPoint> a = QdrPoint::get(1, 1);
    qdr::Ref<QdrPoint> b = QdrPoint::get(1, 1);
    qdr::Ref<QdrRange<qdr::Ref<QdrPoint>>> r = qdr::make<QdrRange<qdr::Ref<QdrPoint>>>(a);
    // The fallback shares the object itself, so moving the end point also moves the start.
    EXPECT_EQ(r->end, a);
    EXPECT_TRUE(r->equals(*qdr::make<QdrRange<qdr::Ref<QdrPoint>>>(a, a)));
    EXPECT_FALSE(r->equals(*qdr::make<QdrRange<qdr::Ref<QdrPoint>>>(b, b)));
}

TEST(QdrBounds, OnlyAnOmittedMaxFallsBack) {
    qdr::Ref<Bounds> b = qdr::make<Bounds>(0.0, 0.0);
    EXPECT_EQ(b->max, 0.0);
    qdr::Ref<Bounds> c = qdr::make<Bounds>(4.0);
    EXPECT_EQ(c->max, 4.0);
    c->set(2.0, 9.0);
    EXPECT_EQ(c->min, 2.0);
    EXPECT_EQ(c->max, 9.0);
    EXPECT_TRUE(c->equals(*qdr::make<Bounds>(2.0, 9.0)));
    // The omitted maximum became 2, which differs from the 9 set above.
    EXPECT_FALSE(c->equals(*qdr::make<Bounds>(2.0)));
}

void expectRangeBounds(const RangeBounds& rb, double sMin, double sMax, double eMin, double eMax) {
    EXPECT_EQ(rb.start->min, sMin);
    EXPECT_EQ(rb.start->max, sMax);
    EXPECT_EQ(rb.end->min, eMin);
    EXPECT_EQ(rb.end->max, eMax);
}

TEST(QdrRangeBounds, ConstructorAndSetFallBackDifferently) {
    expectRangeBounds(*qdr::make<RangeBounds>(1.0), 1, 1, 1, 1);
    expectRangeBounds(*qdr::make<RangeBounds>(1.0, 2.0), 1, 2, 1, 2);
    qdr::Ref<RangeBounds> rb = qdr::make<RangeBounds>(1.0, 2.0, 3.0);
    // The constructor takes a missing end maximum from the start maximum, so the end runs from 3
    // to 2. Calling set with the same three values takes it from the end minimum and gives 3 to 3.
    // The two rules can't be merged without changing results.
    expectRangeBounds(*rb, 1, 2, 3, 2);
    EXPECT_TRUE(rb->active);
    rb->set(1.0, 2.0, 3.0);
    expectRangeBounds(*rb, 1, 2, 3, 3);
    rb->set(1.0, 2.0, 3.0, 4.0);
    expectRangeBounds(*rb, 1, 2, 3, 4);
    rb->set(5.0);
    expectRangeBounds(*rb, 5, 5, 5, 5);
    // With no end values given, the end copies the start's minimum and maximum, so its maximum is
    // 6 and not 5.
    rb->set(5.0, 6.0);
    expectRangeBounds(*rb, 5, 6, 5, 6);
}

TEST(QdrRangeBounds, Equality) {
    qdr::Ref<RangeBounds> a = qdr::make<RangeBounds>(1.0, 2.0, 3.0, 4.0);
    EXPECT_TRUE(a->equals(*qdr::make<RangeBounds>(1.0, 2.0, 3.0, 4.0)));
    EXPECT_FALSE(a->equals(*qdr::make<RangeBounds>(1.0, 2.0, 3.0, 5.0)));
    // Made without construct: no bounds yet, still safe to compare and to set.
    qdr::Ref<RangeBounds> bare = qdr::makeEmpty<RangeBounds>();
    EXPECT_FALSE(a->equals(*bare));
    // The bounds don't exist yet, so set has to create them before writing.
    bare->set(1.0, 2.0, 3.0, 4.0);
    EXPECT_TRUE(a->equals(*bare));
}

void expectPoint(const qdr::Ref<QdrPoint>& p, double x, double y) {
    // A fatal check in a helper returns from the helper alone, which is enough to protect the two
    // reads below.
    ASSERT_TRUE(p);
    EXPECT_EQ(p->get_x(), x);
    EXPECT_EQ(p->get_y(), y);
}

class QdrPointRangeBoundsTest : public testing::Test {
protected:
    // Points left by other tests would upset the pool lengths that are compared with fixed numbers
    // below.
    void SetUp() override { QdrPoint::get_pool().clear(); }
    void TearDown() override { QdrPoint::get_pool().clear(); }
};

TEST_F(QdrPointRangeBoundsTest, FallbacksCoordinateByCoordinate) {
    qdr::Ref<QdrPointRangeBounds> b = qdr::make<QdrPointRangeBounds>(5.0);
    EXPECT_TRUE(b->active);
    for (const qdr::Ref<QdrPoint>& p : {b->start->min, b->start->max, b->end->min, b->end->max}) {
        expectPoint(p, 5, 5);
    }
    b->set(1, 2);
    for (const qdr::Ref<QdrPoint>& p : {b->start->min, b->start->max, b->end->min, b->end->max}) {
        expectPoint(p, 1, 2);
    }
    b->set(1, 2, 3, 4);
    expectPoint(b->start->min, 1, 2);
    expectPoint(b->start->max, 3, 4);
    expectPoint(b->end->min, 1, 2);
    expectPoint(b->end->max, 3, 4);
    // Just the end minimum's x is given. Its y falls back to the start minimum (2), the end
    // maximum's x to the new end minimum (5), and its y to the start maximum (4).
    b->set(1, 2, 3, 4, 5);
    expectPoint(b->end->min, 5, 2);
    expectPoint(b->end->max, 5, 4);
    b->set(1, 2, 3, 4, 5, 6, 7, 8);
    expectPoint(b->end->min, 5, 6);
    expectPoint(b->end->max, 7, 8);
}

TEST_F(QdrPointRangeBoundsTest, EqualityWithinEpsilon) {
    qdr::Ref<QdrPointRangeBounds> a = qdr::make<QdrPointRangeBounds>(1.0, 2.0, 3.0, 4.0);
    qdr::Ref<QdrPointRangeBounds> near = qdr::make<QdrPointRangeBounds>(1.0 + 1e-8, 2.0, 3.0, 4.0);
    qdr::Ref<QdrPointRangeBounds> off = qdr::make<QdrPointRangeBounds>(1.0, 2.0, 3.0, 4.0 + 1e-6);
    // A difference of 1e-8 is within the tolerance and 1e-6 is outside it.
    EXPECT_TRUE(a->equals(*near));
    EXPECT_FALSE(a->equals(*off));
}

TEST_F(QdrPointRangeBoundsTest, DestroyReturnsThePointsOnce) {
    qdr::Ref<QdrPointRangeBounds> b = qdr::make<QdrPointRangeBounds>(1.0);
    // This extra reference keeps the point reachable after destroy clears the holder's own.
    qdr::Ref<QdrPoint> first = b->start->min;
    EXPECT_EQ(QdrPoint::get_pool().get_length(), 0);
    b->destroy();
    EXPECT_EQ(QdrPoint::get_pool().get_length(), 4);
    EXPECT_TRUE(first->get_inPool());
    EXPECT_FALSE(b->start->min);
    EXPECT_FALSE(b->end->max);
    EXPECT_TRUE(b->active);
    // The first destroy cleared the references, so a second one has nothing to return and the pool
    // stays at four.
    b->destroy();
    EXPECT_EQ(QdrPoint::get_pool().get_length(), 4);
    // After destroy: nothing to write, and only another destroyed one compares equal.
    b->set(9, 9);
    qdr::Ref<QdrPointRangeBounds> other = qdr::make<QdrPointRangeBounds>(1.0);
    EXPECT_FALSE(b->equals(*other));
    EXPECT_FALSE(other->equals(*b));
    other->destroy();
    // With both destroyed, neither has points left, and that counts as equal.
    EXPECT_TRUE(b->equals(*other));
}

TEST(QdrEnums, IndicesFollowTheOrder) {
    // These numbers follow from the order of declaration, so inserting or moving an enumerator
    // changes them.
    EXPECT_EQ(static_cast<int>(QdrAxes::XY), 2);
    EXPECT_EQ(static_cast<int>(QdrHorizontalAlign::CENTER), 1);
    EXPECT_EQ(static_cast<int>(QdrVerticalAlign::BOTTOM), 2);
}

TEST(QdrRangeText, TextForms) {
    // Whole numbers print without a decimal part, absent values print as null, and longer
    // fractions are rounded to three places, as 1.23456 becomes 1.235.
    EXPECT_EQ(qdr::make<Range>(1.0, 2.5)->toString(), "(start: 1 | end: 2.5)");
    EXPECT_EQ(qdr::make<Range>(std::nullopt)->toString(), "(start: null | end: null)");
    EXPECT_EQ(qdr::make<QdrRange<int>>(3)->toString(), "(start: 3 | end: 3)");
    EXPECT_EQ(qdr::make<Bounds>(0.0, 1.23456)->toString(), "(min: 0 | max: 1.235)");
    EXPECT_EQ(qdr::make<RangeBounds>(1.0, 2.0, 3.0, 4.0)->toString(),
              "(start.min: 1 | start.max: 2 | end.min: 3 | end.max: 4)");
    EXPECT_EQ(qdr::make<QdrRange<qdr::Ref<QdrPoint>>>(QdrPoint::get(1, 2))->toString(),
              "(start: (x: 1 | y: 2) | end: (x: 1 | y: 2))");
    qdr::Ref<QdrPointRangeBounds> prb = qdr::make<QdrPointRangeBounds>(1.0, 2.0, 3.0, 4.0);
    EXPECT_EQ(prb->toString(), "(start.min.x: 1 | start.min.y: 2 | start.max.x: 3 | start.max.y: 4 | "
                               "end.min.x: 1 | end.min.y: 2 | end.max.x: 3 | end.max.y: 4)");
    prb->destroy();
    // The points are gone after destroy, so the text must be built without reading through the
    // empty references.
    EXPECT_EQ(prb->toString(),
              "(start.min.x: null | start.min.y: null | start.max.x: null | start.max.y: null | "
              "end.min.x: null | end.min.y: null | end.max.x: null | end.max.y: null)");
}

} // namespace
