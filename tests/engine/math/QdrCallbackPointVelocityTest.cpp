/*
 * Checks points that report their coordinate writes through callbacks, the velocity arithmetic,
 * and the registration of the math classes. The callback tests count or log the calls to fix their
 * order, and they let a callback destroy or release its own point while it runs. The class test
 * needs the engine's static start-up first, because the classes are looked up by name afterwards.
 */
#include "core/QdrClass.h"
#include "engine/QdrG.h"
#include "engine/math/QdrCallbackPoint.h"
#include "engine/math/QdrRect.h"
#include "engine/math/QdrVector.h"
#include "engine/math/QdrVelocity.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(QdrCallbackPoint, SeparateCallbacksFireInOrder) {
    std::string log;
    qdr::Ref<QdrCallbackPoint> p = qdr::make<QdrCallbackPoint>(
        [&](QdrPoint&) { log += 'x'; }, [&](QdrPoint&) { log += 'y'; }, [&](QdrPoint&) { log += 'Z'; });
    EXPECT_EQ(log, ""); // nothing is called during construction
    p->set_y(3);
    EXPECT_EQ(log, "y");
    log.clear();
    p->set(1, 2);
    EXPECT_EQ(log, "xyZ");
    log.clear();
    // The point goes from (1, 2) to (2, 3) and then to (4, 6), with one x and one y call for each
    // operation.
    p->add(1, 1).scale(2); // other writes call the x and y callbacks, never the xy one
    EXPECT_EQ(log, "xyxy");
    EXPECT_EQ(p->get_x(), 4);
    EXPECT_EQ(p->get_y(), 6);
}

TEST(QdrCallbackPoint, AnXCallbackAloneServesForAll) {
    int calls = 0;
    QdrPoint* seen = nullptr;
    qdr::Ref<QdrCallbackPoint> p = qdr::make<QdrCallbackPoint>([&](QdrPoint& pt) {
        ++calls;
        seen = &pt;
    });
    p->set_x(1);
    p->set_y(1);
    EXPECT_EQ(calls, 2);
    // set() makes three calls, for x, for y and for both together, and all of them land in the
    // single callback: 2 + 3 = 5.
    p->set(5, 5);
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(seen, p.get());
}

TEST(QdrCallbackPoint, NeverPooledAndDestroyDropsCallbacks) {
    QdrPoint::get_pool().clear();
    int calls = 0;
    qdr::Ref<QdrCallbackPoint> p = qdr::make<QdrCallbackPoint>([&](QdrPoint&) { ++calls; });
    // Putting back has no effect on a callback point. In the shared pool it could be handed out as
    // a plain point with its callbacks still attached.
    p->put();
    EXPECT_FALSE(p->get_inPool());
    EXPECT_EQ(QdrPoint::get_pool().get_length(), 0);
    p->destroy();
    // The coordinates can still be written after destroy, but nobody is told.
    p->set(1, 2);
    EXPECT_EQ(calls, 0);
    p->destroy();
}

TEST(QdrCallbackPoint, CallbackThatDestroysOrDropsThePoint) {
    qdr::Ref<QdrCallbackPoint> p;
    int calls = 0;
    p = qdr::make<QdrCallbackPoint>([&](QdrPoint& pt) {
        ++calls;
        pt.destroy(); // drops the running callback itself
    });
    // The x write runs the callback, which drops all callbacks. The y write still takes place,
    // without a second call.
    p->set(1, 2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(p->get_y(), 2);

    qdr::Ref<QdrCallbackPoint> owned;
    owned = qdr::make<QdrCallbackPoint>([&](QdrPoint&) { owned = nullptr; });
    // A raw pointer makes the call, so the test itself holds no second reference that would keep
    // the point alive.
    QdrCallbackPoint* raw = owned.get();
    raw->set(3, 4); // the owner lets go inside the callback; the point lives until the call is over
    EXPECT_FALSE(owned);
}

TEST(QdrVelocity, ComputeVelocity) {
    struct Case {
        double velocity, acceleration, drag, max, elapsed, expected;
    };
    // Drag works only without acceleration and stops at zero: 100 - 30 = 70, but 10 becomes 0 and
    // not -20. With acceleration it is ignored: 100 + 50 = 150, cut to the maximum of 120. A
    // maximum of 0 means no limit, and otherwise it holds in both directions.
    for (Case c : {Case{100, 0, 30, 0, 1, 70}, Case{10, 0, 30, 0, 1, 0}, Case{-10, 0, 30, 0, 1, 0},
                   Case{-100, 0, 30, 0, 1, -70}, Case{100, 50, 1000, 120, 1, 120},
                   Case{-200, 0, 0, 120, 1, -120}, Case{50, 0, 0, 0, 1, 50}, Case{0, -10, 0, 5, 2, -5}}) {
        EXPECT_EQ(QdrVelocity::computeVelocity(c.velocity, c.acceleration, c.drag, c.max, c.elapsed),
                  c.expected)
            << c.velocity << " " << c.acceleration << " " << c.drag << " " << c.max;
    }
}

TEST(QdrVelocity, VelocityFromAngle) {
    qdr::Ref<QdrPoint> p = QdrVelocity::velocityFromAngle(90, 10);
    EXPECT_NEAR(p->get_x(), 0, 1e-12);
    EXPECT_NEAR(p->get_y(), 10, 1e-12);
    EXPECT_FALSE(p->get_weak());
}

TEST(QdrMathClasses, RegisteredAndCreatable) {
    // Start-up registers the package; a second start-up keeps the same descriptors.
    QdrG::staticInit();
    QdrG::staticInit();
    for (const char* name : {"quadrillo.math.QdrPoint", "quadrillo.math.QdrRect", "quadrillo.math.QdrVector",
                             "quadrillo.math.QdrCallbackPoint", "quadrillo.math.QdrMatrix"}) {
        const QdrClass* c = QdrClass::find(name);
        // Stops the test here, since the lines below dereference the descriptor.
        ASSERT_NE(c, nullptr) << name;
        qdr::Ref<QdrRefCounted> made = c->createInstance();
        ASSERT_TRUE(made) << name;
        EXPECT_EQ(QdrClass::of(made.get()), c) << name;
    }
    qdr::Ref<QdrVector> v = QdrVector::get();
    // A vector counts as a point because the check accepts subclasses too.
    EXPECT_TRUE(QdrClass::find("quadrillo.math.QdrPoint")->isInstance(v.get()));
    EXPECT_FALSE(QdrClass::find("quadrillo.math.QdrRect")->isInstance(v.get()));
    QdrG::shutdown();
}

} // namespace
