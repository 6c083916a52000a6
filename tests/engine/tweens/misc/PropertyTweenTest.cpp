/*
 * Steps a tween manager through fixed amounts of time and compares the target's properties, the
 * tween's recorded infos or the raised error text after each step. The fixture keeps the last
 * object it made, so a test can read it after handing it to the manager. Elapsed times are 0.25 or
 * 0.5, exact in binary, which lets most checks compare doubles with plain equality.
 */
#include "engine/QdrObject.h"
#include "engine/tweens/QdrEase.h"
#include "engine/tweens/misc/NumTween.h"
#include "engine/tweens/misc/VarTween.h"
#include "engine/util/QdrError.h"
#include "engine/util/QdrRecord.h"
#include "tests/support/TweenTestSupport.h"

#include <cmath>
#include <limits>

namespace {

class PropertyTweenTest : public TweenFixture {
protected:
    // Each call replaces obj, so obj and the returned base reference name the same new object
    // until the next call.
    qdr::Ref<QdrRefCounted> object(double x = 0, double y = 0) {
        obj = qdr::make<QdrObject>(x, y, 10, 10);
        return obj;
    }
    // The error text an update raises, or "" when it raises none.
    std::string errorOfStep(double elapsed) {
        try {
            // Only QdrError becomes text; another exception type escapes and fails the test.
            step(elapsed);
        } catch (const QdrError& e) {
            return e.what();
        }
        return "";
    }
    qdr::Ref<QdrObject> obj;
};

// Counts the writes through the real setter.
class CountingObject : public QdrObject {
public:
    // Records before forwarding to the base setter, so the object still moves and the list keeps
    // the order of the writes.
    double set_y(double value) override {
        writes.push_back(value);
        return QdrObject::set_y(value);
    }
    std::vector<double> writes;
};

} // namespace

TEST_F(PropertyTweenTest, ObjectPropertiesMoveThroughTheirSettersAndEndExactly) {
    QdrClass::define<CountingObject>("tests.CountingObject");
    qdr::Ref<CountingObject> o = qdr::make<CountingObject>();
    o->writes.clear(); // construction places the object
    // One goal is a double and the other an int, so both kinds of number have to be accepted.
    manager->tween(o, qdr::Ref<QdrRefCounted>(QdrRecord::of({{"y", 100.0}, {"x", -50}})), 1);
    step(0.25, 4);
    // From 0 to 100 in four quarters: one write per update, and the last is exactly 100.
    EXPECT_EQ(o->writes, (std::vector<double>{25, 50, 75, 100}));
    EXPECT_EQ(o->get_x(), -50);
    EXPECT_TRUE(manager->get_tweens().empty());
}

TEST_F(PropertyTweenTest, StartValuesAreReadOnTheFirstUpdatePastTheDelay) {
    qdr::TweenOptions o;
    o.startDelay = 1;
    qdr::Ref<qdr::VarTween> t =
        manager->tween(object(10, 0), qdr::Ref<QdrRefCounted>(QdrRecord::of({{"x", 20.0}})), 1, o);
    // Three quarters make 0.75, still inside the delay of 1.
    step(0.25, 3);
    obj->set_x(0); // a change during the delay becomes the start
    step(0.25);
    EXPECT_TRUE(t->get_propertyInfos().empty());
    EXPECT_EQ(obj->get_x(), 0);
    step(0.25); // begins at 1.0: reads, then writes the first value
    ASSERT_EQ(t->get_propertyInfos().size(), 1u);
    // The start is the 0 set during the delay, not the 10 from construction, so the range is 20 -
    // 0 and a quarter of it is 5.
    EXPECT_EQ(t->get_propertyInfos()[0].startValue, 0);
    EXPECT_EQ(t->get_propertyInfos()[0].range, 20);
    EXPECT_DOUBLE_EQ(obj->get_x(), 5);
}

TEST_F(PropertyTweenTest, BackwardEndsOnTheStartValuesAndRecordsAreTargetsToo) {
    qdr::Ref<QdrRecord> target = QdrRecord::of({{"a", 4.0}, {"b", 1}});
    qdr::TweenOptions o;
    o.type = QdrTween::ONESHOT | QdrTween::BACKWARD;
    o.ease = QdrEase::quadIn;
    manager->tween(target, qdr::Ref<QdrRefCounted>(QdrRecord::of({{"a", 8.0}, {"b", 3.0}})), 1, o);
    step(0.5);
    // quadIn turns half the time into 0.25, and running backward makes that 1 - 0.25 = 0.75, so a
    // is 7 here.
    EXPECT_EQ(std::get<double>(*target->get("a")), 4 + 4 * 0.75);
    step(0.5);
    EXPECT_EQ(std::get<double>(*target->get("a")), 4);
    // b went in as an int, but std::get<double> would throw if the tween had not written a double
    // back.
    EXPECT_EQ(std::get<double>(*target->get("b")), 1);
}

TEST_F(PropertyTweenTest, EmptyRecordOnlyTakesTime) {
    qdr::Ref<qdr::VarTween> t = manager->tween(object(), qdr::Ref<QdrRefCounted>(QdrRecord::of({})), 0.5);
    step(0.25, 2);
    EXPECT_TRUE(t->get_propertyInfos().empty());
    EXPECT_TRUE(manager->get_tweens().empty());
}

TEST_F(PropertyTweenTest, TheThreeErrorsComeOnTheFirstUpdatePastTheDelay) {
    const std::string unsupported =
        "Unsupported properties container - use an object containing key/value pairs.";
    // One row is a target, the values to tween to and the text expected from the failing update.
    struct Case {
        QdrClass::Value target;
        QdrClass::Value values;
        std::string error;
    };
    qdr::Ref<QdrRecord> nanRecord = QdrRecord::of({{"v", std::numeric_limits<double>::quiet_NaN()}});
    // The key exists but holds null, which is reported as a missing property; NaN above is
    // reported as not numeric instead.
    qdr::Ref<QdrRecord> nullRecord = QdrRecord::of({{"v", std::monostate{}}});
    const Case cases[] = {
        {object(), QdrClass::Value{}, unsupported},
        {object(), 3.0, unsupported},
        {object(), true, unsupported},
        {qdr::Ref<QdrRefCounted>(nanRecord), qdr::Ref<QdrRefCounted>(QdrRecord::of({{"v", 1.0}})),
         "The property \"v\" is not numeric."},
        {qdr::Ref<QdrRefCounted>(nullRecord), qdr::Ref<QdrRefCounted>(QdrRecord::of({{"v", 1.0}})),
         "The Object does not have the property \"v\""},
        {QdrClass::Value{}, qdr::Ref<QdrRefCounted>(QdrRecord::of({{"x", 1.0}})),
         "The Object does not have the property \"x\""},
        {object(), qdr::Ref<QdrRefCounted>(QdrRecord::of({{"nope", 1.0}})),
         "The Object does not have the property \"nope\""},
        {qdr::Ref<QdrRefCounted>(QdrRecord::of({{"s", std::string("abc")}})),
         qdr::Ref<QdrRefCounted>(QdrRecord::of({{"s", 1.0}})), "The property \"s\" is not numeric."},
    };
    for (const Case& c : cases) {
        // Drops the tween of the previous row, so that its error cannot surface in the steps of
        // this one.
        manager->clear();
        qdr::Ref<QdrRefCounted> target;
        // A row whose target holds no object leaves the reference null, and that row expects the
        // missing property error.
        if (const auto* r = std::get_if<qdr::Ref<QdrRefCounted>>(&c.target)) {
            target = *r;
        }
        qdr::TweenOptions o;
        o.startDelay = 0.5;
        manager->tween(target, c.values, 1, o); // nothing is checked here
        EXPECT_EQ(errorOfStep(0.25), "");
        EXPECT_EQ(errorOfStep(0.25), ""); // the update that reaches the delay still reads nothing
        EXPECT_EQ(errorOfStep(0.25), c.error);
    }
    manager->clear();
}

TEST_F(PropertyTweenTest, NumTweenHandsItsValueOnEveryUpdateAlsoInTheDelay) {
    std::vector<double> got;
    qdr::TweenOptions o;
    o.startDelay = 0.5;
    // The first two updates total 0.5 and hand over the start value 2; the next four each add a
    // quarter of the range, 0.5, up to 4.
    qdr::Ref<qdr::NumTween> t = manager->num(2, 4, 1, o, [&got](double v) { got.push_back(v); });
    step(0.25, 6);
    EXPECT_EQ(got, (std::vector<double>{2, 2, 2.5, 3, 3.5, 4}));
    // Without a callback the result is read from the tween's own value.
    qdr::Ref<qdr::NumTween> bare = manager->num(0, 1, 1);
    step(0.5);
    EXPECT_EQ(bare->value, 0.5);
}
