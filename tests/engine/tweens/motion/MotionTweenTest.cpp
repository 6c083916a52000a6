/*
 * Runs motion tweens along lines, curves, circles and point paths, and checks where the object
 * stands after each step. In the linear and circular tests the object shows the point of the
 * preceding update until the motion ends, while the path tests find it on the current point. Other
 * tests cover durations derived from a speed, the immovable flag held during a motion, path errors
 * and the return of path points.
 */
#include "engine/QdrObject.h"
#include "engine/math/QdrPoint.h"
#include "engine/tweens/motion/CircularMotion.h"
#include "engine/tweens/motion/CubicMotion.h"
#include "engine/tweens/motion/LinearMotion.h"
#include "engine/tweens/motion/LinearPath.h"
#include "engine/tweens/motion/QuadMotion.h"
#include "engine/tweens/motion/QuadPath.h"
#include "engine/util/QdrError.h"
#include "tests/support/TweenTestSupport.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

using XY = std::pair<double, double>;

class MotionTest : public TweenFixture {
protected:
    void SetUp() override {
        TweenFixture::SetUp();
        // Starts at (0, 0), so a motion that begins elsewhere shows whether it has placed the
        // object yet.
        obj = qdr::make<QdrObject>(0, 0, 10, 10);
    }
    // Returned as a pair so that one exact comparison covers both coordinates.
    XY at() const { return {obj->get_x(), obj->get_y()}; }
    // Each pair becomes its own point from QdrPoint::get, in the order given.
    std::vector<qdr::Ref<QdrPoint>> pts(std::initializer_list<XY> xy) {
        std::vector<qdr::Ref<QdrPoint>> out;
        for (XY p : xy) {
            out.push_back(QdrPoint::get(p.first, p.second));
        }
        return out;
    }
    qdr::Ref<QdrObject> obj;
};

// The facade's motion factories build on the global manager, and give null without one.
TEST_F(MotionTest, StaticFactoriesUseTheGlobalManager) {
    // Three points satisfy both path kinds: a linear path needs at least two, a quad path an odd
    // number from three up.
    const std::vector<qdr::Ref<QdrPoint>> path = pts({{0, 0}, {10, 0}, {10, 10}});
    // A lambda, so the same six factories can run once with a global manager and once without.
    const auto makeAll = [&] {
        return std::vector<qdr::Ref<QdrTween>>{
            QdrTween::linearMotion(obj, 0, 0, 10, 0),
            QdrTween::quadMotion(obj, 0, 0, 5, 5, 10, 0),
            QdrTween::cubicMotion(obj, 0, 0, 1, 1, 2, 2, 3, 3),
            QdrTween::circularMotion(obj, 0, 0, 5, 0, true),
            QdrTween::linearPath(obj, &path),
            QdrTween::quadPath(obj, &path),
        };
    };
    for (const qdr::Ref<QdrTween>& t : makeAll()) {
        // Fatal, because the next checks dereference the tween.
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(listed(t));
        EXPECT_EQ(t->manager, manager);
    }
    EXPECT_EQ(manager->get_tweens().size(), 6u);
    // globalManager() is assigned through, which clears the global only; the fixture's manager
    // keeps its six tweens.
    QdrTween::globalManager() = nullptr;
    for (const qdr::Ref<QdrTween>& t : makeAll()) {
        EXPECT_EQ(t, nullptr);
    }
    // Still six: the factories that returned null added nothing to the old manager.
    EXPECT_EQ(manager->get_tweens().size(), 6u);
}

} // namespace

TEST_F(MotionTest, LinearMotionPlacesTheObjectOneUpdateBehindAndEndsOnTheEndPoint) {
    qdr::Ref<qdr::LinearMotion> m = manager->linearMotion(obj, 0, 0, 100, 0, 1);
    const double xs[] = {25, 50, 75, 100};
    // Each entry is the previous one of xs, except the last: finishing puts the object on 100 in
    // the same update.
    const double placed[] = {0, 25, 50, 100};
    for (int i = 0; i < 4; ++i) {
        step(0.25);
        EXPECT_EQ(m->x, xs[i]);
        EXPECT_EQ(obj->get_x(), placed[i]);
    }
    EXPECT_TRUE(manager->get_tweens().empty());
    // The object was movable before the motion, and finishing gives that back.
    EXPECT_FALSE(obj->get_immovable());
}

TEST_F(MotionTest, SpeedTimedDurationsAndTheZeroLengthCase) {
    // With the last argument false, 50 is a speed: the line from (0, 0) to (60, 80) is 100 long,
    // so it takes 100 / 50 = 2.
    EXPECT_EQ(manager->linearMotion(qdr::make<QdrObject>(), 0, 0, 60, 80, 50, false)->duration, 2);
    // No distance gives a duration of 0 and a motion that is not active. Stepping then neither
    // moves the object to (5, 5) nor finishes the motion, so the immovable flag stays set until
    // cancel.
    qdr::Ref<qdr::LinearMotion> still = manager->linearMotion(obj, 5, 5, 5, 5, 50, false);
    EXPECT_EQ(still->duration, 0);
    EXPECT_FALSE(still->get_active());
    step(1);
    EXPECT_EQ(at(), XY(0, 0));
    EXPECT_TRUE(obj->get_immovable());
    still->cancel();
    EXPECT_FALSE(obj->get_immovable());
}

TEST_F(MotionTest, ImmovableIsRestoredToTheObjectsOwnSetting) {
    // Set before the motion starts, so a motion that simply cleared the flag at its end would fail
    // here.
    obj->set_immovable(true);
    manager->linearMotion(obj, 0, 0, 10, 0, 1);
    step(1);
    EXPECT_TRUE(obj->get_immovable());
}

TEST_F(MotionTest, DelayedMotionsStandOnTheirStartPoint) {
    qdr::TweenOptions o;
    o.startDelay = 1;
    manager->quadMotion(obj, 7, 8, 50, 100, 100, 0, 1, true, o);
    // Half of the delay has passed, yet the object already stands on (7, 8) instead of its own (0,
    // 0).
    step(0.25, 2);
    EXPECT_EQ(at(), XY(7, 8));
    // Removes the quad motion, which would otherwise go on placing the same object.
    manager->clear();
    manager->cubicMotion(obj, 3, 4, 0, 0, 0, 0, 9, 9, 1, o);
    step(0.25);
    EXPECT_EQ(at(), XY(3, 4));
}

TEST_F(MotionTest, QuadLengthIsTheClosedFormOrANumericFallback) {
    qdr::Ref<qdr::QuadMotion> m = manager->quadMotion(obj, 0, 0, 50, 100, 100, 0, 1);
    EXPECT_NEAR(m->get_distance(), 147.894, 1e-3);
    // Asking again must give the identical value, not one that drifts between calls.
    EXPECT_EQ(m->get_distance(), m->get_distance());
    struct Case {
        double cx, cy, length;
    };
    // Midway control (a straight line), control on the start, and collinear outside the segment.
    for (Case c : {Case{50, 0, 100}, Case{0, 0, 100}, Case{-50, 0, 125}}) {
        // At speed 50 the three lengths give durations of 2, 2 and 2.5.
        qdr::Ref<qdr::QuadMotion> q = manager->quadMotion(obj, 0, 0, c.cx, c.cy, 100, 0, 50, false);
        EXPECT_NEAR(q->get_distance(), c.length, 1e-9) << c.cx;
        EXPECT_NEAR(q->duration, c.length / 50, 1e-9);
    }
}

TEST_F(MotionTest, CircularMotionTurnsFromItsStartAngle) {
    qdr::Ref<qdr::CircularMotion> m = manager->circularMotion(obj, 100, 100, 50, 0, true, 1);
    EXPECT_NEAR(m->get_circumference(), 314.159, 1e-3);
    // The position is already on the circle before the first update: angle 0 is the centre's x
    // plus the radius, 100 + 50.
    EXPECT_NEAR(m->x, 150, 1e-9);
    step(0.25);
    EXPECT_NEAR(obj->get_x(), 150, 1e-9); // placed on the circle, not at the origin
    // A quarter turn clockwise ends below the centre, since y grows downward; the object itself is
    // still on the start point.
    EXPECT_NEAR(m->x, 100, 1e-9);
    EXPECT_NEAR(m->y, 150, 1e-9);
    // Completes the turn, so the object is back at (150, 100).
    step(0.75);
    EXPECT_NEAR(obj->get_x(), 150, 1e-9);
    EXPECT_NEAR(obj->get_y(), 100, 1e-9);
    // A start angle of 90 lies above the centre, at y = 100 - 50.
    qdr::Ref<qdr::CircularMotion> up = manager->circularMotion(obj, 100, 100, 50, 90, true, 2);
    EXPECT_NEAR(up->x, 100, 1e-9);
    EXPECT_NEAR(up->y, 50, 1e-9);
    // Here 100 is a speed, so the duration is the circumference over it, 314.159 / 100.
    EXPECT_NEAR(manager->circularMotion(obj, 0, 0, 50, 0, false, 100, false)->duration, 3.14159, 1e-5);
}

TEST_F(MotionTest, PingpongCubicRunsBackAndStaysImmovableUntilCancelled) {
    qdr::TweenOptions o;
    o.type = QdrTween::PINGPONG;
    // The four points are evenly spaced on a line, so x simply runs from 0 to 30 and back.
    qdr::Ref<qdr::CubicMotion> m = manager->cubicMotion(obj, 0, 0, 10, 0, 20, 0, 30, 0, 1, o);
    step(1);
    EXPECT_EQ(obj->get_x(), 30);
    step(0.5);
    step(0.5);
    EXPECT_EQ(obj->get_x(), 0);
    // A full round trip does not finish a pingpong tween, so the object stays held.
    EXPECT_TRUE(obj->get_immovable());
    m->cancel();
    EXPECT_FALSE(obj->get_immovable());
}

TEST_F(MotionTest, LinearPathSharesTimeByLength) {
    std::vector<qdr::Ref<QdrPoint>> p = pts({{0, 0}, {100, 0}, {100, 100}});
    qdr::Ref<qdr::LinearPath> path = manager->linearPath(obj, &p, 1);
    EXPECT_EQ(path->distance, 200);
    // Both legs are 100 long, so the middle point sits at half of the total of 200.
    EXPECT_EQ(path->get_pointT(), (std::vector<double>{0, 0.5, 1}));
    p[0]->set(-999, -999); // copied, not kept
    // Each quarter covers 50 units of the 200, turning the corner after the second step.
    const XY want[] = {{50, 0}, {100, 0}, {100, 50}, {100, 100}};
    for (XY w : want) {
        step(0.25);
        EXPECT_EQ(at(), w);
    }
    // Restores the caller's first point, so the new path measures 200 again and takes 200 / 100 =
    // 2.
    p[0]->set(0, 0);
    EXPECT_EQ(manager->linearPath(qdr::make<QdrObject>(), &p, 100, false)->duration, 2);
}

TEST_F(MotionTest, BackwardLinearPathRunsFromItsLastPoint) {
    std::vector<qdr::Ref<QdrPoint>> p = pts({{0, 0}, {100, 0}, {100, 100}});
    qdr::TweenOptions o;
    o.type = QdrTween::ONESHOT | QdrTween::BACKWARD;
    manager->linearPath(obj, &p, 1, true, o);
    step(0.25);
    // A quarter of 200 back from (100, 100) is 50 up the second leg.
    EXPECT_EQ(at(), XY(100, 50));
    step(0.75);
    EXPECT_EQ(at(), XY(0, 0));
}

TEST_F(MotionTest, DegeneratePathsStayFinite) {
    // The total length is 0, so dividing by it for the fractions would give NaN, and NaN never
    // equals 5.
    std::vector<qdr::Ref<QdrPoint>> same = pts({{5, 5}, {5, 5}, {5, 5}});
    manager->linearPath(obj, &same, 1);
    step(0.5);
    EXPECT_EQ(at(), XY(5, 5));
    // Points added after setMotion count from the next setMotion; the walk never reads past the fractions.
    std::vector<qdr::Ref<QdrPoint>> two = pts({{0, 0}, {10, 0}});
    qdr::Ref<qdr::LinearPath> grown = manager->linearPath(obj, &two, 1);
    // The fractions still describe two points, so the motion ends on (10, 0) although the path now
    // holds four.
    grown->addPoint(20, 0).addPoint(30, 0);
    step(1);
    EXPECT_EQ(at(), XY(10, 0));
}

TEST_F(MotionTest, QuadPathMeasuresItsCurves) {
    std::vector<qdr::Ref<QdrPoint>> p = pts({{0, 0}, {50, 100}, {100, 0}});
    qdr::Ref<qdr::QuadPath> path = manager->quadPath(obj, &p, 1);
    EXPECT_NEAR(path->get_distance(), 147.894, 1e-3);
    // Three points make a single curve, which spans all of the time; its length matches the quad
    // motion through the same points.
    EXPECT_EQ(path->get_curveT(), (std::vector<double>{0, 1}));
    step(0.5);
    // Halfway, the control point weighs one half, so y is 100 / 2.
    EXPECT_EQ(at(), XY(50, 50));

    // Neighbouring curves share an end point, so five points make two curves. They are 100 and 200
    // long, which puts the boundary at 100 / 300.
    std::vector<qdr::Ref<QdrPoint>> five = pts({{0, 0}, {50, 0}, {100, 0}, {150, 0}, {300, 0}});
    qdr::Ref<qdr::QuadPath> two = manager->quadPath(obj, &five, 1);
    // Fatal, because the next line indexes the list.
    ASSERT_EQ(two->get_curveT().size(), 3u);
    EXPECT_NEAR(two->get_curveT()[1], 1.0 / 3, 1e-12);
    step(1);
    EXPECT_EQ(at(), XY(300, 0));
}

TEST_F(MotionTest, PathErrorsAndGetPoint) {
    struct Case {
        std::vector<XY> points;
        bool quad;
        std::string error;
    };
    const std::string quadError =
        "A QuadPath must have at least 3 points to operate and number of points must be a odd.";
    // One point is too few for a line, two are too few for a curve, and four are enough but even.
    const Case cases[] = {
        {{{0, 0}}, false, "A LinearPath must have at least 2 points to operate."},
        {{{0, 0}, {1, 1}}, true, quadError},
        {{{0, 0}, {1, 1}, {2, 2}, {3, 3}}, true, quadError},
    };
    for (const Case& c : cases) {
        std::vector<qdr::Ref<QdrPoint>> p;
        for (XY xy : c.points) {
            p.push_back(QdrPoint::get(xy.first, xy.second));
        }
        try {
            if (c.quad) {
                manager->quadPath(obj, &p, 1);
            } else {
                manager->linearPath(obj, &p, 1);
            }
            // Reached only if the call did not throw; the try block is there to compare the
            // message, which EXPECT_THROW does not look at.
            ADD_FAILURE() << "no error";
        } catch (const QdrError& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
    qdr::Ref<qdr::LinearPath> empty = qdr::make<qdr::LinearPath>();
    EXPECT_THROW(empty->getPoint(0), QdrError);
    try {
        empty->getPoint(0);
    } catch (const QdrError& e) {
        EXPECT_EQ(std::string(e.what()), "No points have been added to the path yet.");
    }
    qdr::Ref<qdr::QuadPath> q = qdr::make<qdr::QuadPath>();
    q->addPoint(1, 2).addPoint(3, 4).addPoint(5, 6);
    // An index past the end wraps around: 3 with three points is the first one. A negative index
    // gives null.
    EXPECT_EQ(q->getPoint(3)->get_x(), 1);
    EXPECT_EQ(q->getPoint(-1), nullptr);
}

TEST_F(MotionTest, DestroyingAPathTwiceHandsEachPointBackOnce) {
    std::vector<qdr::Ref<QdrPoint>> p = pts({{0, 0}, {10, 0}});
    qdr::Ref<qdr::LinearPath> path = manager->linearPath(obj, &p, 1);
    manager->add(path); // listed twice: clear destroys it twice
    manager->clear();
    // The path had two points. If each had been handed back twice, three draws from those would
    // have to repeat one.
    qdr::Ref<QdrPoint> a = QdrPoint::get();
    qdr::Ref<QdrPoint> b = QdrPoint::get();
    qdr::Ref<QdrPoint> c = QdrPoint::get();
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);
}
