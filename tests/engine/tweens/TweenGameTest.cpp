/*
 * Runs tweens on the global manager inside a game, where frames of 1/60 s move them instead of
 * direct calls to the manager. One test counts the values handed out over a full run, and the
 * other checks that a state switch drops a waiting tween silently. The fixture must define the
 * state's class before it starts the game with it.
 */
#include "engine/QdrState.h"
#include "engine/tweens/QdrTween.h"
#include "engine/tweens/QdrTweenManager.h"
#include "engine/tweens/misc/NumTween.h"
#include "tests/support/GameFixture.h"

#include <vector>

namespace {

class TweenState : public QdrState {
public:
    const QdrClass* get_qdrClass() const override { return QdrClass::of<TweenState>(); }
};

class TweenGameTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        QdrClass::define<TweenState>("tests.TweenState");
        start(QdrClass::of<TweenState>());
        frame(0);
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            frame(1000.0 / 60);
        }
    }
};

} // namespace

TEST_F(TweenGameTest, NumRunsOnTheGlobalManagerAndCompletesOnTheSixtiethStep) {
    std::vector<double> values;
    std::size_t completedAt = 0;
    qdr::TweenOptions o;
    // Each step hands one value, so the count of values is the number of the step.
    o.onComplete = [&](QdrTween&) { completedAt = values.size(); };
    QdrTween::num(0, 10, 1, o, [&values](double v) { values.push_back(v); });
    steps(70);
    // Seventy steps give only sixty values, so none follows the end. Each step adds 10 / 60, which
    // makes the first value 1/6 and the thirtieth 5.
    ASSERT_EQ(values.size(), 60u);
    EXPECT_DOUBLE_EQ(values[0], 1.0 / 6);
    EXPECT_DOUBLE_EQ(values[29], 5);
    EXPECT_EQ(values.back(), 10);
    EXPECT_EQ(completedAt, 60u);
}

TEST_F(TweenGameTest, StateSwitchEmptiesTheManagerWithoutCallbacks) {
    int calls = 0;
    qdr::TweenOptions o;
    o.onStart = [&calls](QdrTween&) { ++calls; };
    o.onComplete = [&calls](QdrTween&) { ++calls; };
    o.startDelay = 1;
    qdr::Ref<qdr::NumTween> t = QdrTween::num(0, 1, 1, o, [&calls](double) { ++calls; });
    steps(2);
    // The tween is still in its one-second delay, but the value callback may already have run, so
    // the count is compared with this snapshot and not with zero.
    const int before = calls;
    QdrG::switchState(qdr::make<TweenState>());
    steps(2);
    EXPECT_TRUE(QdrTween::globalManager()->get_tweens().empty());
    EXPECT_FALSE(t->get_active());
    EXPECT_FALSE(t->onComplete);
    EXPECT_EQ(calls, before);
}
