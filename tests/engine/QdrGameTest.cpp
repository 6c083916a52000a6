/*
 * Drives the whole game loop with a controlled clock and checks what a frame does: how many fixed
 * steps it takes, when requested switches and resets happen, and how pausing, plugins and
 * post-processing take part. Tests call start, then frame with a number of milliseconds, and read
 * the game, the QdrG facade or a shared journal of strings. States, sub-states and passes defined
 * here write to that journal, so the order of life-cycle calls can be compared as a list. Requests
 * such as switchState or openSubState are followed by a frame, since they are carried out by the
 * loop and not by the call.
 */
#include "engine/QdrGame.h"
#include "engine/QdrG.h"
#include "engine/QdrObject.h"
#include "engine/QdrState.h"
#include "engine/QdrSubState.h"
#include "engine/effects/postprocess/PostProcess.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/input/gamepad/QdrGamepadManager.h"
#include "engine/input/keyboard/QdrKeyboard.h"
#include "engine/math/QdrRect.h"
#include "engine/system/QdrSplash.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "engine/system/frontEnds/InputFrontEnd.h"
#include "engine/system/frontEnds/PluginFrontEnd.h"
#include "engine/system/frontEnds/SignalFrontEnd.h"
#include "engine/system/frontEnds/VCRFrontEnd.h"
#include "engine/system/ui/QdrFocusLostScreen.h"
#include "engine/util/QdrError.h"
#include "engine/util/QdrListener.h"
#include "engine/util/QdrTimerManager.h"
#include "platform/events/FocusEvent.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The one log shared by the states, sub-states, passes and signal listeners here. It outlives a
// single test, so the fixture clears it in SetUp, and tests clear it again just before the stretch
// whose order they compare.
std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

// Counts its steps and records its life.
class CountingState : public QdrState {
public:
    void construct() { QdrState::construct(); }
    // Reports this class, not the base, so a game started from the descriptor and one asked for
    // the state's class agree.
    const QdrClass* get_qdrClass() const override { return QdrClass::of<CountingState>(); }
    void create() override { journal().push_back("create"); }
    void destroy() override {
        // Logged before the base teardown, so the entry marks the start of destruction.
        journal().push_back("destroy");
        QdrState::destroy();
    }
    void update(double elapsed) override {
        ++steps;
        lastElapsed = elapsed;
        QdrState::update(elapsed);
        if (onUpdate) {
            // The callback is moved out of the field before it is called, so it runs for one step
            // only, and a callback that sets onUpdate again does not have its new value wiped
            // afterwards. It runs after the base update, so a request made in it comes at the end
            // of the step.
            auto f = onUpdate;
            onUpdate = nullptr;
            f();
        }
    }
    int steps = 0;
    double lastElapsed = 0;
    // Lets a test act from inside a step, which is where game code would normally ask for a
    // switch.
    std::function<void()> onUpdate;
};

// A sub-state that logs its creation and destruction under its own name: one made with "sub"
// writes "sub.create" and "sub.destroy", which keeps its entries apart from those of the parent
// state.
class RecordingSub : public QdrSubState {
public:
    void construct(std::string name_) {
        QdrSubState::construct();
        name = std::move(name_);
    }
    void create() override { journal().push_back(name + ".create"); }
    void destroy() override {
        journal().push_back(name + ".destroy");
        QdrSubState::destroy();
    }
    std::string name;
};

// Counts draw calls and draws nothing, so a test can tell whether a group passed the call on to
// this member.
class CountingDrawer : public QdrBasic {
public:
    void draw() override { ++draws; }
    int draws = 0;
};

class GameTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The tests hand this class to start as a descriptor, so it has to be registered under a
        // name beforehand.
        QdrClass::define<CountingState>("tests.CountingState");
        journal().clear();
    }
    // An unchecked cast of the current state. It is valid only while that state is a
    // CountingState, so it must not be used while the splash is showing. It also reads the state
    // afresh, so after a switch it returns the new one.
    CountingState* state() { return static_cast<CountingState*>(game->get_state().get()); }
    // Call this after start, when QdrG::signals exists. The listeners write the signal names into
    // the same journal as the states, which makes the order between signals and life-cycle calls
    // visible.
    void listenToSignals() {
        // The inner lambda keeps only the pointer to the name. That is enough because the names
        // passed are string literals, which live as long as the program.
        auto rec = [](const char* name) { return [name] { journal().push_back(name); }; };
        QdrG::signals->stateSwitched->add(rec("stateSwitched"));
        QdrG::signals->preGameReset->add(rec("preGameReset"));
        QdrG::signals->postGameReset->add(rec("postGameReset"));
        QdrG::signals->gameStarted->add(rec("gameStarted"));
        // This signal passes the new state, so it needs a listener with a parameter and cannot use
        // rec.
        QdrG::signals->preStateCreate->add([](QdrState*) { journal().push_back("preStateCreate"); });
    }
};

} // namespace

TEST_F(GameTest, DefaultRatesStepOncePerFrameIncludingTheFirst) {
    start(QdrClass::of<CountingState>());
    ASSERT_NE(state(), nullptr);
    // No time has passed, yet one step runs: the accumulator starts out holding a full step of
    // 16.67 ms, which this frame uses up.
    frame(0);
    EXPECT_EQ(state()->steps, 1);
    EXPECT_DOUBLE_EQ(QdrG::elapsed, (1000.0 / 60) / 1000);
    // A slow frame still runs one step: the cap keeps the game from catching up.
    frame(100);
    EXPECT_EQ(state()->steps, 2);
    // With 60 updates and 60 draws a second the cap is 2000 / 60 - 1 = 32.33 ms. The slow frame
    // left 32.33 - 16.67 = 15.67; adding 17 gives 32.67, which is capped to 32.33 again, enough
    // for one step but not two. Ten such frames bring the count from 2 to 12.
    for (int i = 0; i < 10; ++i) {
        frame(17);
    }
    // Each 17 ms frame tops the capped accumulator up past one step and takes exactly one.
    EXPECT_EQ(state()->steps, 12);
}

TEST_F(GameTest, AccumulatorIsExactInDouble) {
    // The second argument is the update rate and the third the draw rate, so a step is 8.33 ms
    // while the cap, which follows the draw rate, stays at 32.33 ms.
    start(QdrClass::of<CountingState>(), 120, 60);
    const double step = 1000.0 / 120;
    EXPECT_DOUBLE_EQ(game->get_stepMS(), step);
    EXPECT_DOUBLE_EQ(game->get_maxAccumulation(), 2000.0 / 60 - 1);
    frame(40);
    // 8.33 + 40 = 48.33 is capped to 32.33, which holds three steps of 8.33 and leaves 7.33.
    EXPECT_EQ(state()->steps, 3);
    // The loop's own arithmetic: start at one step, add 40, cap, take three steps off.
    double acc = step + 40.0;
    acc = std::min(acc, 2000.0 / 60 - 1);
    // Three separate subtractions, not one of 3 * step: rounding can differ between the two, and
    // the accumulator is compared for exact equality below.
    acc -= step;
    acc -= step;
    acc -= step;
    EXPECT_EQ(game->get_accumulator(), acc);
    EXPECT_NEAR(game->get_accumulator(), 7.33, 0.01);
    // The cap applies to the accumulator only; the frame's own elapsed time is still the full 40
    // ms.
    EXPECT_EQ(game->get_elapsedMS(), 40.0);
}

TEST_F(GameTest, VariableTimestepUsesScaledCappedElapsed) {
    start(QdrClass::of<CountingState>());
    // Without the fixed timestep a step's length comes from the frame: 20 ms at a time scale of 2
    // gives 0.04 s.
    QdrG::fixedTimestep = false;
    QdrG::timeScale = 2;
    frame(20);
    EXPECT_DOUBLE_EQ(QdrG::elapsed, 20.0 / 1000 * 2);
    frame(500);
    // The cap comes before the scale. 500 ms is cut to 0.1 s and then doubled to 0.2; capping last
    // would give 0.1.
    EXPECT_DOUBLE_EQ(QdrG::elapsed, 0.1 * 2);
}

TEST_F(GameTest, ClockGoingBackOwesNoTime) {
    start(QdrClass::of<CountingState>());
    frame(0);
    // The clock is set back by five seconds. The frame must report 0 ms, as a negative value would
    // be taken off the accumulator.
    now -= 5000;
    frame(0);
    EXPECT_EQ(game->get_elapsedMS(), 0.0);
}

TEST_F(GameTest, TicksAndElapsedWrapPastTheTopOfTheMillisecondTimer) {
    // The 32-bit millisecond timer passes 2^31 after 24.8 days of uptime; the loop keeps counting.
    now = 2147483648.0 - 20;
    start(QdrClass::of<CountingState>());
    frame(0);
    for (int i = 0; i < 3; ++i) {
        frame(10);
    }
    // The clock crossed 2^31 during these frames, but ticks count from the start of the game, so
    // they read 30.
    EXPECT_EQ(game->ticks, 30);
    EXPECT_EQ(game->getTicks(), 30);
    EXPECT_EQ(game->get_elapsedMS(), 10.0);
    // Ticks themselves wrap after 2^31 ms of play; the frame across the wrap still takes its 10 ms.
    now += 2147483648.0 - 30 - 5;
    frame(0);
    frame(10);
    EXPECT_EQ(game->ticks, INT32_MIN + 5);
    EXPECT_EQ(game->get_elapsedMS(), 10.0);
}

TEST_F(GameTest, FrameRateSettersGuardZeroAndKeepNegativeSteps) {
    start(QdrClass::of<CountingState>());
    // Zero would make the step length 1000 / 0, so it must not be taken over; the rate still reads
    // 60.
    QdrG::set_updateFramerate(0);
    EXPECT_EQ(QdrG::get_updateFramerate(), 60);
    QdrG::set_updateFramerate(-30);
    EXPECT_EQ(QdrG::get_updateFramerate(), -30);
    // The getter gives back -30 as it was set, but the step length uses the magnitude, 33.33 ms. A
    // negative step would make the accumulator grow as steps are taken off it.
    EXPECT_DOUBLE_EQ(game->get_stepMS(), 1000.0 / 30);
    // The draw rate behaves differently: here the sign is dropped on the way in, and the stage
    // receives the same positive value.
    QdrG::set_drawFramerate(-30);
    EXPECT_EQ(QdrG::get_drawFramerate(), 30);
    EXPECT_EQ(platform::Lib::stage().get_frameRate(), 30);
}

TEST_F(GameTest, SwitchRunsInOrderAndTakesEffectAtTheNextStep) {
    start(QdrClass::of<CountingState>());
    listenToSignals();
    frame(0);
    // Holding a reference keeps the old state's object alive, so the later comparison is with a
    // live object and not with an address that might have been reused.
    qdr::Ref<QdrState> first = game->get_state();
    qdr::Ref<CountingState> next = qdr::make<CountingState>();
    state()->onUpdate = [next] { QdrG::switchState(next); };
    frame(17);
    // Requested during the update: still the old state until the next step.
    EXPECT_EQ(game->get_state(), first);
    journal().clear();
    frame(17);
    EXPECT_EQ(game->get_state(), next);
    // The old state is destroyed after stateSwitched and before the new one is created, so the new
    // state's create cannot rely on the old one's members.
    EXPECT_EQ(journal(), (std::vector<std::string>{"stateSwitched", "destroy", "preStateCreate", "create"}));
    // The frame that makes the switch also updates the new state once.
    EXPECT_EQ(next->steps, 1);
}

TEST_F(GameTest, StateSwitchKeepsPersistentAndUsedGraphicsAndDestroysTheRest) {
    start(QdrClass::of<CountingState>());
    frame(0);
    // Caches a 1x1 bitmap under its own key. The three graphics differ only in the persist flag
    // and use count set below, which are what decide whether they survive the switch.
    auto cached = [](const char* key) {
        return QdrG::bitmap->add(qdr::make<platform::BitmapData>(1, 1, true, 0), false, std::string(key));
    };
    qdr::Ref<QdrGraphic> persistent = cached("persistent");
    persistent->persist = true;
    qdr::Ref<QdrGraphic> used = cached("used");
    used->set_useCount(1);
    // The reference outlives the cache entry, so the destroyed flag can still be read after the
    // switch has dropped the graphic.
    qdr::Ref<QdrGraphic> unused = cached("unused");
    qdr::Ref<CountingState> next = qdr::make<CountingState>();
    state()->onUpdate = [next] { QdrG::switchState(next); };
    // This frame only places the request from within the update; the following frame carries it
    // out.
    frame(17);
    EXPECT_TRUE(QdrG::bitmap->checkCache("unused")) << "only the switch itself clears the cache";
    frame(17);
    ASSERT_EQ(game->get_state(), next);
    EXPECT_TRUE(QdrG::bitmap->checkCache("persistent"));
    EXPECT_TRUE(QdrG::bitmap->checkCache("used"));
    EXPECT_FALSE(QdrG::bitmap->checkCache("unused"));
    EXPECT_TRUE(unused->get_isDestroyed());
    EXPECT_FALSE(used->get_isDestroyed());
}

// Without the splash every reset starts the game anew, so gameStarted follows each one; the facade's plain
// values go back to their defaults.
TEST_F(GameTest, ResetRunsBetweenItsSignalsAndStartsTheInitialState) {
    start(QdrClass::of<CountingState>());
    listenToSignals();
    frame(0);
    journal().clear();
    QdrG::timeScale = 3;
    // The flags are set to the opposite of their defaults, so the comparison below proves a real
    // change whatever the defaults are.
    QdrG::autoPause = !QdrG::defaults.autoPause;
    QdrG::fixedTimestep = !QdrG::defaults.fixedTimestep;
    QdrG::maxElapsed = 0.5;
    QdrG::worldDivisions = 3;
    QdrG::resetGame();
    frame(17);
    // Both reset signals come before the state switch, so a postGameReset listener runs while the
    // old state has not yet been destroyed. The journal was cleared before the request, so this
    // list covers the reset from start to end.
    EXPECT_EQ(journal(), (std::vector<std::string>{"preGameReset", "postGameReset", "stateSwitched",
                                                   "destroy", "preStateCreate", "create", "gameStarted"}));
    EXPECT_EQ(QdrG::timeScale, QdrG::defaults.timeScale);
    EXPECT_EQ(QdrG::autoPause, QdrG::defaults.autoPause);
    EXPECT_EQ(QdrG::fixedTimestep, QdrG::defaults.fixedTimestep);
    EXPECT_EQ(QdrG::maxElapsed, QdrG::defaults.maxElapsed);
    EXPECT_EQ(QdrG::worldDivisions, QdrG::defaults.worldDivisions);
    // The world bounds are rebuilt from the game size with a margin of 10 on each side: x starts
    // at -10 and the width grows by 20.
    EXPECT_EQ(QdrG::worldBounds->x, -10);
    EXPECT_EQ(QdrG::worldBounds->width, QdrG::width + 20);
}

TEST_F(GameTest, SplashHandsOverAndRaisesGameStartedOnce) {
    // The last argument, false, lets the splash run, so the current state is a QdrSplash and
    // state() may not be used yet.
    start(QdrClass::of<CountingState>(), 60, 60, false);
    listenToSignals();
    ASSERT_NE(qdr::refCast<QdrSplash>(game->get_state()), nullptr);
    frame(0);
    // The splash runs its course (about 3.64 s) before it hands over.
    for (int i = 0; i < 400 && qdr::refCast<QdrSplash>(game->get_state()); ++i) {
        frame(17);
    }
    frame(17);
    ASSERT_EQ(qdr::refCast<QdrSplash>(game->get_state()), nullptr);
    ASSERT_NE(state(), nullptr);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "gameStarted"), 1);
    QdrG::resetGame();
    frame(17);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "gameStarted"), 1);
}

TEST_F(GameTest, SwitchBeforeAnyStateIsAccepted) {
    start(QdrClass::of<CountingState>());
    // No frame has run, so the reset is still only a request when switchState follows. The later
    // request replaces it, and requestedState holds the new state.
    QdrG::resetState();
    qdr::Ref<CountingState> next = qdr::make<CountingState>();
    QdrG::switchState(next);
    EXPECT_EQ(game->get_requestedState(), next);
}

TEST_F(GameTest, InactiveStateNeitherStepsNorSwitches) {
    start(QdrClass::of<CountingState>());
    frame(0);
    // The state is switched off with a switch pending, and the frame must still raise no preUpdate
    // signal.
    state()->set_active(false);
    const double elapsedBefore = QdrG::elapsed;
    QdrG::switchState(qdr::make<CountingState>());
    int updates = 0;
    QdrG::signals->preUpdate->add([&updates] { ++updates; });
    frame(17);
    EXPECT_EQ(updates, 0);
    // An exact comparison is right here, as a frame that takes no step must leave the value
    // untouched.
    EXPECT_EQ(QdrG::elapsed, elapsedBefore);
}

TEST_F(GameTest, SubStateOpenAndCloseHappenAtTheNextStepInOrder) {
    start(QdrClass::of<CountingState>());
    frame(0);
    qdr::Ref<RecordingSub> sub = qdr::make<RecordingSub>("sub");
    sub->closeCallback = [] { journal().push_back("sub.closeCallback"); };
    journal().clear();
    state()->openSubState(sub);
    // openSubState only records the request, so the field stays null until a step handles it.
    EXPECT_EQ(state()->subState, nullptr);
    frame(17);
    EXPECT_EQ(state()->subState, sub);
    EXPECT_EQ(sub->get_parentState(), state());
    // Parent members stand still while the sub-state runs.
    const int parentSteps = state()->steps;
    frame(17);
    EXPECT_EQ(state()->steps, parentSteps);
    // Closing is deferred in the same way: the sub-state stays attached until the next frame.
    sub->close();
    frame(17);
    EXPECT_EQ(state()->subState, nullptr);
    // The close callback runs before the sub-state is destroyed, so it can still use the
    // sub-state's members.
    EXPECT_EQ(journal(), (std::vector<std::string>{"sub.create", "sub.closeCallback", "sub.destroy"}));
}

TEST_F(GameTest, ReopeningTheOpenSubStateKeepsItAlive) {
    start(QdrClass::of<CountingState>());
    frame(0);
    qdr::Ref<RecordingSub> sub = qdr::make<RecordingSub>("sub");
    state()->openSubState(sub);
    frame(17);
    // Asks to open the sub-state that is already open. Replacing the current one normally ends
    // with its destruction, which here would destroy the very object being opened.
    state()->openSubState(sub);
    frame(17);
    EXPECT_EQ(state()->subState, sub);
    EXPECT_NE(sub->get_members(), nullptr);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "sub.destroy"), 0);
}

TEST_F(GameTest, KeptSubStateIsNotCreatedTwice) {
    start(QdrClass::of<CountingState>());
    frame(0);
    // With this flag off, closing detaches the sub-state without destroying it, so it can be
    // opened again with its contents intact.
    state()->destroySubStates = false;
    qdr::Ref<RecordingSub> sub = qdr::make<RecordingSub>("sub");
    // Open and close each need their own frame, as a close requested before the opening step has
    // nothing to close. Two full rounds must give one create.
    for (int i = 0; i < 2; ++i) {
        state()->openSubState(sub);
        frame(17);
        state()->closeSubState();
        frame(17);
    }
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "sub.create"), 1);
}

TEST_F(GameTest, FocusLossWithAutoPauseStopsUpdatesAndDropsTheRate) {
    start(QdrClass::of<CountingState>());
    platform::Stage& stage = platform::Lib::stage();
    platform::FocusEvent in(platform::FocusEvent::FOCUS_IN);
    platform::FocusEvent out(platform::FocusEvent::FOCUS_OUT);
    stage.dispatchEvent(in); // the first focus-in is ignored
    EXPECT_FALSE(game->get_lostFocus());
    frame(0);
    stage.dispatchEvent(out);
    // While paused, the stage runs at 10 frames a second, which is why the frames below are 100 ms
    // long.
    EXPECT_EQ(stage.get_frameRate(), 10);
    EXPECT_TRUE(game->get_focusLostScreen()->get_visible());
    const int steps = state()->steps;
    frame(100);
    frame(100);
    // Paused frames reach the game but take no steps. They still move its time mark forward, which
    // the elapsed check at the end relies on.
    EXPECT_EQ(state()->steps, steps);
    stage.dispatchEvent(in);
    EXPECT_EQ(stage.get_frameRate(), 60);
    EXPECT_FALSE(game->get_focusLostScreen()->get_visible());
    frame(17);
    EXPECT_EQ(state()->steps, steps + 1);
    // The first frame after focus returns covers only the time since the last paused frame.
    EXPECT_EQ(game->get_elapsedMS(), 17);
}

TEST_F(GameTest, FocusLostBeforeTheFirstFocusInIsRegainedByIt) {
    start(QdrClass::of<CountingState>());
    platform::Stage& stage = platform::Lib::stage();
    platform::FocusEvent in(platform::FocusEvent::FOCUS_IN);
    platform::FocusEvent out(platform::FocusEvent::FOCUS_OUT);
    // Focus is lost before any focus-in has arrived. The rule that ignores the first focus-in must
    // not apply now, or the game would stay paused at the low frame rate.
    stage.dispatchEvent(out);
    stage.dispatchEvent(in);
    EXPECT_FALSE(game->get_lostFocus());
    EXPECT_EQ(stage.get_frameRate(), 60);
}

TEST_F(GameTest, VcrPauseHoldsFramesUnlessAStepOrSwitchIsPending) {
    start(QdrClass::of<CountingState>());
    frame(0);
    QdrG::vcr->pause();
    const int steps = state()->steps;
    frame(17);
    EXPECT_EQ(state()->steps, steps);
    QdrG::vcr->stepRequested = true;
    frame(17);
    EXPECT_EQ(state()->steps, steps + 1);
    // The frame uses up the request, so one request buys one step and the next frame is held
    // again.
    EXPECT_FALSE(QdrG::vcr->stepRequested);
    qdr::Ref<CountingState> next = qdr::make<CountingState>();
    // The game is still paused, but a pending switch lets the frame through; otherwise a switch
    // asked for while paused would wait for a resume.
    QdrG::switchState(next);
    frame(17);
    EXPECT_EQ(game->get_state(), next);
}

TEST_F(GameTest, FallingBoxSettlesOnAnImmovableFloor) {
    start(QdrClass::of<CountingState>());
    qdr::Ref<QdrObject> floor = qdr::make<QdrObject>(0, 400, 600, 20);
    // An immovable object takes no share of the separation, so the box has to give way entirely
    // and the floor keeps its y of exactly 400.
    floor->set_immovable(true);
    qdr::Ref<QdrObject> box = qdr::make<QdrObject>(100, 300, 20, 20);
    box->acceleration->set_y(600);
    frame(0);
    state()->add(floor);
    state()->add(box);
    // The box's bottom edge starts at 320 and falls 80 pixels at 600 per second squared, which
    // takes about 0.52 s. 240 frames of one step each are 4 s, leaving plenty of time to settle.
    for (int i = 0; i < 240; ++i) {
        frame(17);
        // Collision is not part of the state's update here, so it is resolved by hand after each
        // frame's single step, before the box can sink further.
        QdrG::collide(box.get(), floor.get());
    }
    EXPECT_NEAR(box->get_y() + box->get_height(), floor->get_y(), 0.5);
    EXPECT_TRUE(box->isTouching(QdrObject::FLOOR));
    EXPECT_EQ(floor->get_y(), 400);
}

TEST_F(GameTest, OverlapWithoutArgumentsTestsTheStateAgainstItself) {
    start(QdrClass::of<CountingState>());
    frame(0);
    state()->add(qdr::make<QdrObject>(0, 0, 10, 10));
    state()->add(qdr::make<QdrObject>(5, 5, 10, 10));
    int pairs = 0;
    // Two null arguments stand for the current state on both sides. The squares share the area
    // from 5 to 10, and the pair is reported once: not again with the objects swapped, nor an
    // object with itself.
    EXPECT_TRUE(QdrG::overlap(nullptr, nullptr, [&pairs](QdrObject&, QdrObject&) { ++pairs; }));
    EXPECT_EQ(pairs, 1);
}

TEST_F(GameTest, PluginsStartWithTimerThenTweenManagerAndDedupByClass) {
    start(QdrClass::of<CountingState>());
    ASSERT_EQ(QdrG::plugins->list.size(), 2u);
    EXPECT_EQ(QdrG::plugins->list[0]->get_qdrClass()->get_name(), "quadrillo.util.QdrTimerManager");
    EXPECT_EQ(QdrG::plugins->list[1]->get_qdrClass()->get_name(), "quadrillo.tweens.QdrTweenManager");
    qdr::Ref<QdrTimerManager> another = qdr::make<QdrTimerManager>();
    // add returns the plugin it was given even when one of that class is already present, so the
    // return value does not tell whether it was added; the unchanged size does.
    EXPECT_EQ(QdrG::plugins->add(another), another);
    EXPECT_EQ(QdrG::plugins->list.size(), 2u);
    // The manager did not enter the list, so the test has to destroy it itself.
    another->destroy();
    // Removal matches derived classes too: naming the base class QdrBasic clears both managers.
    EXPECT_TRUE(QdrG::plugins->removeType(QdrClass::of<QdrBasic>()));
    EXPECT_TRUE(QdrG::plugins->list.empty());
    ASSERT_EQ(QdrG::inputs->list.size(), 2u);
    EXPECT_EQ(QdrG::inputs->list[0], QdrG::keys);
}

TEST_F(GameTest, ErrorEscapingAFramePrintsItsStackAndExitsWithOne) {
    // In this style the death test runs in a fresh process that repeats the test up to the dying
    // statement, instead of just forking the current one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    start(QdrClass::of<CountingState>());
    frame(0);
    state()->onUpdate = [] { throw std::runtime_error("boom in a step"); };
    // The frame is dispatched directly on the stage below, not through frame, so the clock has to
    // be moved by hand.
    now += 20;
    EXPECT_EXIT(platform::Lib::stage().dispatchEnterFrame(), ::testing::ExitedWithCode(1),
                "Uncaught error: boom in a step\nCalled from:\n.*\\[0x");
}

TEST_F(GameTest, OpenThenCloseInOneStepStillOpensAndDrawsOnlyTheSubStateWhenNotPersistent) {
    start(QdrClass::of<CountingState>());
    frame(0);
    qdr::Ref<RecordingSub> sub = qdr::make<RecordingSub>("sub");
    state()->openSubState(sub);
    // The sub-state is not open yet, so there is nothing to close and the pending open stays in
    // force.
    state()->closeSubState();
    frame(17);
    EXPECT_EQ(state()->subState, sub);
    qdr::Ref<CountingDrawer> parentMember = qdr::make<CountingDrawer>();
    qdr::Ref<CountingDrawer> subMember = qdr::make<CountingDrawer>();
    state()->add(parentMember);
    sub->add(subMember);
    state()->persistentDraw = false;
    // draw is called directly, without a frame, so the counts come from this single call.
    state()->draw();
    EXPECT_EQ(parentMember->draws, 0);
    EXPECT_EQ(subMember->draws, 1);
}

TEST_F(GameTest, StateBackgroundIsTheCamerasButASubStatesIsItsOwn) {
    start(QdrClass::of<CountingState>());
    frame(0);
    state()->set_bgColor(0x11223344);
    EXPECT_EQ(QdrG::cameras->get_bgColor(), 0x11223344);
    qdr::Ref<RecordingSub> sub = qdr::make<RecordingSub>("sub");
    // 0x80000000 does not fit a signed 32-bit integer, so the colour is written as unsigned and
    // cast to the same bit pattern.
    sub->set_bgColor(static_cast<std::int32_t>(0x80000000u));
    EXPECT_EQ(QdrG::cameras->get_bgColor(), 0x11223344);
    // The sub-state is not open, yet its colour can be read from its own background sprite, while
    // the cameras keep the state's colour.
    EXPECT_EQ(sub->get_bgSprite()->get_pixels()->getPixel32(0, 0), static_cast<std::int32_t>(0x80000000u));
    sub->destroy();
    EXPECT_EQ(sub->get_bgSprite(), nullptr);
}

namespace {

// Made without a shader (no construct): only the game's calls on it are recorded.
class RecordingPass : public qdr::PostProcess {
public:
    void update(double) override { journal().push_back("pass.update"); }
    void capture() override { journal().push_back("pass.capture"); }
    void rebuild() override { journal().push_back("pass.rebuild"); }
    // Notes the link before handing it to the base, so a test can read which pass the game
    // connected to this one.
    qdr::Ref<qdr::PostProcess> set_to(const qdr::Ref<qdr::PostProcess>& next) override {
        to = next;
        return qdr::PostProcess::set_to(next);
    }
    const qdr::Ref<qdr::PostProcess>& get_to() const { return to; }

    qdr::Ref<qdr::PostProcess> to;
};

} // namespace

TEST_F(GameTest, PostProcessChainIsKeptLinkedAndRunsInTheLoop) {
    start(QdrClass::of<CountingState>());
    qdr::Ref<RecordingPass> a = qdr::make<RecordingPass>();
    qdr::Ref<RecordingPass> b = qdr::make<RecordingPass>();
    qdr::Ref<RecordingPass> c = qdr::make<RecordingPass>();
    QdrG::addPostProcess(a);
    QdrG::addPostProcess(b);
    QdrG::addPostProcess(c);
    EXPECT_EQ(a->get_to(), b);
    QdrG::removePostProcess(b);
    // Removing the middle pass joins its neighbours: a, b, c becomes a, c. The last pass links to
    // null, and the removed one loses its parent.
    EXPECT_EQ(a->get_to(), c);
    EXPECT_EQ(c->get_to(), nullptr);
    EXPECT_EQ(b->get_parent(), nullptr);
    journal().clear();
    frame(0);
    // Two passes are in the chain, but a frame makes one update and one capture call in total,
    // whereas the resize below rebuilds both.
    EXPECT_EQ(journal(), (std::vector<std::string>{"pass.update", "pass.capture"}));
    journal().clear();
    game->resizeGame(800, 600);
    EXPECT_EQ(journal(), (std::vector<std::string>{"pass.rebuild", "pass.rebuild"}));
}

// Without a GL context (headless) a real pass still joins the chain and the loop: its GL calls do nothing,
// it traces why its shader failed, and only a uniform by name raises.
TEST_F(GameTest, APassWithoutAGLContextIsHarmless) {
    start(QdrClass::of<CountingState>());
    qdr::Ref<qdr::PostProcess> p = qdr::make<qdr::PostProcess>("no:such-shader");
    EXPECT_EQ(p->framebuffer, 0u);
    EXPECT_EQ(p->vertexSlot, -1);
    QdrG::addPostProcess(p);
    frame(16);
    // The resize comes between two frames, so rebuilding and then running on is also covered
    // without a context.
    game->resizeGame(320, 200);
    frame(16);
    EXPECT_GT(p->time, 0);
    EXPECT_THROW(p->setUniform("uTime", 1), QdrError);
    QdrG::removePostProcess(p);
}

// Every value the start-up sets comes back after shutdown, so one test's settings never leak into the next.
TEST_F(GameTest, ShutdownRestoresEveryStartUpValue) {
    // Rates other than the usual 60 are used, so the values to be undone differ from those of the
    // other tests.
    start(QdrClass::of<CountingState>(), 30, 20);
    frame(0);
    QdrG::autoPause = false;
    QdrG::fixedTimestep = false;
    QdrG::timeScale = 3;
    QdrG::worldDivisions = 2;
    QdrG::maxElapsed = 1;
    QdrG::elapsed = 5;
    QdrG::renderMethod = QdrRenderMethod::BLITTING;
    QdrG::renderBlit = true;
    QdrG::worldBounds->set(1, 2, 3, 4);
    QdrObject::set_defaultPixelPerfectPosition(true);
    // Called by hand so the result can be inspected. The test framework calls it again after the
    // body, so the fixture's teardown has to bear running twice. From here on the game is gone and
    // state() must not be used.
    TearDown();

    EXPECT_TRUE(QdrG::autoPause);
    EXPECT_TRUE(QdrG::fixedTimestep);
    EXPECT_EQ(QdrG::timeScale, 1);
    EXPECT_EQ(QdrG::worldDivisions, 6);
    EXPECT_EQ(QdrG::maxElapsed, 0.1);
    EXPECT_EQ(QdrG::elapsed, 0);
    EXPECT_EQ(QdrG::renderMethod, QdrRenderMethod::DRAW_TILES);
    EXPECT_FALSE(QdrG::renderBlit);
    EXPECT_FALSE(QdrG::renderTile);
    EXPECT_FALSE(QdrObject::get_defaultPixelPerfectPosition());
    // Collected as doubles because the fields have different numeric types; the name in each pair
    // tells which one failed.
    const std::vector<std::pair<const char*, double>> zeros = {
        {"width", QdrG::width},
        {"height", QdrG::height},
        {"initialWidth", QdrG::initialWidth},
        {"initialHeight", QdrG::initialHeight},
        {"initialZoom", QdrG::initialZoom},
        {"updateFramerate", QdrG::get_updateFramerate()},
        {"drawFramerate", QdrG::get_drawFramerate()},
    };
    for (const auto& [name, value] : zeros) {
        EXPECT_EQ(value, 0) << name;
    }
    // The world bounds and the random generator are different from the fields below: they stay as
    // objects after shutdown, with the bounds emptied.
    ASSERT_NE(QdrG::worldBounds, nullptr);
    EXPECT_EQ(QdrG::worldBounds->x, 0);
    EXPECT_EQ(QdrG::worldBounds->width, 0);
    EXPECT_NE(QdrG::random, nullptr);
    // The null tests are done while the list is built, since the pointers have unrelated types and
    // only their results fit one vector.
    const std::vector<std::pair<const char*, bool>> dropped = {
        {"game", QdrG::game == nullptr},           {"camera", QdrG::camera == nullptr},
        {"VERSION", QdrG::VERSION == nullptr},     {"scaleMode", QdrG::get_scaleMode() == nullptr},
        {"save", QdrG::save == nullptr},           {"keys", QdrG::keys == nullptr},
        {"gamepads", QdrG::gamepads == nullptr},   {"inputs", QdrG::inputs == nullptr},
        {"console", QdrG::console == nullptr},     {"log", QdrG::log == nullptr},
        {"bitmapLog", QdrG::bitmapLog == nullptr}, {"watch", QdrG::watch == nullptr},
        {"debugger", QdrG::debugger == nullptr},   {"vcr", QdrG::vcr == nullptr},
        {"bitmap", QdrG::bitmap == nullptr},       {"cameras", QdrG::cameras == nullptr},
        {"plugins", QdrG::plugins == nullptr},     {"sound", QdrG::sound == nullptr},
        {"signals", QdrG::signals == nullptr},
    };
    for (const auto& [name, isNull] : dropped) {
        EXPECT_TRUE(isNull) << name;
    }
}
