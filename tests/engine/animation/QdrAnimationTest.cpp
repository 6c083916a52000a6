// Frame animations on a sprite: timing in engine steps, the callbacks' order, reversal, frame writes,
// building by names and prefixes, copies and removal.
#include "engine/animation/QdrAnimation.h"
#include "engine/QdrCamera.h"
#include "engine/QdrG.h"
#include "engine/QdrSprite.h"
#include "engine/animation/QdrAnimationController.h"
#include "engine/animation/QdrPrerotatedAnimation.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/frames/QdrFrame.h"
#include "engine/graphics/frames/QdrFramesCollection.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRect.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "platform/display/BitmapData.h"
#include "tests/support/FacadeSetUp.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Fixture with the facade set up anew for each test. A test makes a sprite with strip, or with
// named where frame names matter, adds animations to its controller, steps time and reads the
// result back through shown or a Log.
class QdrAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        setUpFacade(200, 100);
        QdrG::cameras->reset();
    }
    void TearDown() override { tearDownFacade(); }

    // A sprite of `count` 16 x 16 frames cut from one strip.
    static qdr::Ref<QdrSprite> strip(int count) {
        qdr::Ref<QdrSprite> s = qdr::make<QdrSprite>();
        s->loadGraphic(qdr::make<platform::BitmapData>(16 * count, 16, true, -1), true, 16, 16);
        return s;
    }

    // A sprite whose frames carry the given names, in order.
    static qdr::Ref<QdrSprite> named(const std::vector<std::string>& names) {
        const auto count = static_cast<std::int32_t>(names.size());
        // One 8 x 8 cell per name, side by side: names[i] starts at x = 8 * i and becomes frame i,
        // so the index lists the tests expect are positions in names.
        qdr::Ref<QdrGraphic> g = QdrGraphic::fromRectangle(8 * count, 8, -1, true);
        auto frames = qdr::make<QdrFramesCollection>(g.get(), QdrFrameCollectionType::ATLAS);
        for (std::int32_t i = 0; i < count; ++i) {
            frames->addAtlasFrame(QdrRect::get(8.0 * i, 0, 8, 8), QdrPoint::get(8, 8), QdrPoint::get(0, 0),
                                  names[static_cast<std::size_t>(i)]);
        }
        qdr::Ref<QdrSprite> s = qdr::make<QdrSprite>();
        s->set_frames(frames);
        return s;
    }

    // Records the callbacks as readable events.
    struct Log {
        std::vector<std::string> events;
        // Both callbacks keep the address of this Log, so it must neither move nor go away while
        // the controller can still call them.
        void attach(QdrAnimationController& c) {
            c.callback = [this](const std::optional<std::string>& name, std::int32_t number,
                                std::int32_t index) {
                events.push_back("frame " + name.value_or("-") + " " + std::to_string(number) + " " +
                                 std::to_string(index));
            };
            c.finishCallback = [this](const std::string& name) { events.push_back("finish " + name); };
        }
    };

    // Finds the displayed frame in the sprite's collection by identity, or returns -1 if it is not
    // there. This reads what the sprite shows and not what the controller stores: after
    // set_frameIndex(-1) the controller holds -1 while this gives 0.
    static std::int32_t shown(QdrSprite& s) {
        const auto& list = s.get_frames()->frames;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i] == s.get_frame()) {
                return static_cast<std::int32_t>(i);
            }
        }
        return -1;
    }
};

TEST_F(QdrAnimationTest, NewControllerState) {
    qdr::Ref<QdrSprite> s = strip(4);
    qdr::Ref<QdrAnimationController> c = qdr::make<QdrAnimationController>(s.get());
    EXPECT_EQ(c->frameIndex, -1);
    EXPECT_FALSE(c->get_name());
    EXPECT_FALSE(c->get_paused());
    EXPECT_TRUE(c->get_finished());
    EXPECT_EQ(c->get_frames(), 4);
}

TEST_F(QdrAnimationTest, LoopedFourFramesAtTenFpsInEngineSteps) {
    qdr::Ref<QdrSprite> s = strip(4);
    QdrAnimationController& c = *s->animation;
    c.add("run", {3, 2, 1, 0}, 10);
    c.play("run");
    EXPECT_EQ(shown(*s), 3);

    // Engine steps of 1/60 s computed as the game loop does; the timer must pass 0.1 strictly. Record the
    // frame after each of 60 steps (one second) and check the cycle frame by frame.
    const double step = (1000.0 / 60) / 1000;
    std::vector<std::int32_t> seen;
    for (int i = 0; i < 60; ++i) {
        s->update(step);
        seen.push_back(shown(*s));
    }
    std::vector<std::int32_t> changes{3};
    std::vector<int> at;
    for (int i = 0; i < 60; ++i) {
        if (seen[static_cast<std::size_t>(i)] != changes.back()) {
            changes.push_back(seen[static_cast<std::size_t>(i)]);
            at.push_back(i);
        }
    }
    EXPECT_EQ(changes, (std::vector<std::int32_t>{3, 2, 1, 0, 3, 2, 1, 0, 3, 2}));
    ASSERT_FALSE(at.empty());
    // Six steps of 1/60 s come to about 0.1 s, so rounding decides whether the sixth step (i = 5)
    // passes the delay or the seventh does. The rest carried over keeps later gaps at 6 or 7 steps
    // too.
    EXPECT_TRUE(at[0] == 5 || at[0] == 6) << at[0];
    for (std::size_t i = 1; i < at.size(); ++i) {
        EXPECT_TRUE(at[i] - at[i - 1] == 6 || at[i] - at[i - 1] == 7) << i;
    }
    EXPECT_FALSE(c.get_finished());
    EXPECT_EQ(c.get_name(), std::optional<std::string>("run"));
}

TEST_F(QdrAnimationTest, TimerMustExceedTheDelayAndCarriesTheRest) {
    qdr::Ref<QdrSprite> s = strip(4);
    QdrAnimationController& c = *s->animation;
    c.add("a", {0, 1, 2, 3}, 10);
    c.play("a");
    c.update(0.1);
    EXPECT_EQ(c.get_curAnim()->get_curFrame(), 0);
    // The forced restart also clears the timer. Were the 0.1 s from above kept, the next update
    // would have 0.35 s to spend and end at position 3.
    c.play("a", true);
    // 0.25 passes the delay twice, leaving 0.15 and then 0.05: two moves, and 0.05 s kept for the
    // next update.
    c.update(0.25);
    EXPECT_EQ(c.get_curAnim()->get_curFrame(), 2);
    EXPECT_NEAR(c.get_curAnim()->get_frameTimer(), 0.05, 1e-9);
}

TEST_F(QdrAnimationTest, OneShotStopsOnLastFrameWithCallbacksInOrder) {
    struct Case {
        bool reversed;
        std::vector<std::string> expected;
    };
    // The first event comes from play. Two updates move on, and the third, with nowhere left to
    // go, reports the last position again before the finish. Reversed play starts at position 2
    // and ends at 0.
    const std::vector<Case> cases{
        {false, {"frame once 0 0", "frame once 1 1", "frame once 2 2", "frame once 2 2", "finish once"}},
        {true, {"frame once 2 2", "frame once 1 1", "frame once 0 0", "frame once 0 0", "finish once"}},
    };
    for (const Case& k : cases) {
        qdr::Ref<QdrSprite> s = strip(3);
        QdrAnimationController& c = *s->animation;
        Log log;
        log.attach(c);
        c.add("once", {0, 1, 2}, 10, false);
        c.play("once", false, k.reversed);
        for (int i = 0; i < 10; ++i) {
            c.update(0.11);
        }
        EXPECT_EQ(log.events, k.expected) << k.reversed;
        EXPECT_TRUE(c.get_finished());
        EXPECT_EQ(shown(*s), k.reversed ? 0 : 2);
    }
}

TEST_F(QdrAnimationTest, LargeStepShowsEveryFrameAndLoopsBothWays) {
    qdr::Ref<QdrSprite> s = strip(3);
    QdrAnimationController& c = *s->animation;
    std::vector<std::int32_t> frames;
    c.callback = [&](const std::optional<std::string>&, std::int32_t number, std::int32_t) {
        frames.push_back(number);
    };
    c.add("loop", {0, 1, 2}, 10);
    c.play("loop");
    // 0.45 s holds four delays of 0.1 s, so after play's 0 come 1, 2, 0 and 1. A long step visits
    // each position in turn and calls back for it; it does not jump to the last one.
    c.update(0.45);
    EXPECT_EQ(frames, (std::vector<std::int32_t>{0, 1, 2, 0, 1}));
    frames.clear();
    c.play("loop", false, true); // other direction: restarts
    c.update(0.45);
    EXPECT_EQ(frames, (std::vector<std::int32_t>{2, 1, 0, 2, 1}));
    EXPECT_FALSE(c.get_finished());
}

TEST_F(QdrAnimationTest, ReversalAndStartFrames) {
    qdr::Ref<QdrSprite> s = strip(3);
    QdrAnimationController& c = *s->animation;
    c.add("a", {0, 1, 2}, 10, false);
    // A start beyond the list is clamped: 10 becomes position 2.
    c.play("a", false, false, 10);
    EXPECT_EQ(c.get_curAnim()->get_curFrame(), 2);
    // In reverse the start counts back from the last position, so 0 would begin at 2, and 10 runs
    // out at position 0.
    c.play("a", true, true, 10);
    EXPECT_EQ(c.get_curAnim()->get_curFrame(), 0);

    // Running: reverse only turns the direction.
    c.play("a", true, false, 1);
    c.reverse();
    EXPECT_TRUE(c.get_curAnim()->reversed);
    EXPECT_EQ(c.get_curAnim()->get_curFrame(), 1);
    c.update(0.11);
    EXPECT_EQ(c.get_curAnim()->get_curFrame(), 0);
    // Finished: reverse restarts from the start of the new direction.
    c.update(0.11);
    // The animation was at position 0 going backwards and does not loop, so the second step
    // finishes it.
    EXPECT_TRUE(c.get_finished());
    c.reverse();
    EXPECT_FALSE(c.get_finished());
    EXPECT_EQ(c.get_curAnim()->get_curFrame(), 0);
    EXPECT_FALSE(c.get_curAnim()->reversed);

    // Without force and in the same direction nothing restarts; with force it does.
    c.update(0.11);
    EXPECT_EQ(c.get_curAnim()->get_curFrame(), 1);
    c.play("a");
    EXPECT_EQ(c.get_curAnim()->get_curFrame(), 1);
    c.play("a", true, false, 0);
    EXPECT_EQ(c.get_curAnim()->get_curFrame(), 0);

    // A random start stays within the list.
    for (int i = 0; i < 20; ++i) {
        c.play("a", true, false, -1);
        EXPECT_GE(c.get_curAnim()->get_curFrame(), 0);
        EXPECT_LE(c.get_curAnim()->get_curFrame(), 2);
    }
}

TEST_F(QdrAnimationTest, UntimedResetAndFinishReportFinishes) {
    qdr::Ref<QdrSprite> s = strip(3);
    QdrAnimationController& c = *s->animation;
    int finishes = 0;
    c.finishCallback = [&](const std::string&) { ++finishes; };
    c.add("still", {0, 1}, 0);
    // Rate 0 at the time of play means finished at once, and this single play calls the finish
    // callback twice. A handler has to cope with the repeat.
    c.play("still");
    EXPECT_EQ(finishes, 2);
    EXPECT_TRUE(c.get_finished());

    c.add("run", {0, 1, 2}, 10);
    c.play("run");
    finishes = 0;
    // Reset reports a finish although the looped animation was still running. The finish call
    // after it jumps to the last position and reports once more.
    c.reset();
    EXPECT_EQ(finishes, 1);
    c.finish();
    EXPECT_EQ(finishes, 2);
    EXPECT_EQ(c.get_curAnim()->get_curFrame(), 2);
    // Writing false does not reopen a finished animation; playing or reversing it does.
    c.set_finished(false);
    EXPECT_TRUE(c.get_finished());

    // A zero rate stops advancing without finishing.
    c.play("run", true);
    c.get_curAnim()->set_frameRate(0);
    // Dropping the rate during play holds position 0 and leaves the animation unfinished, unlike
    // playing one whose rate is 0 from the start, as "still" above.
    c.update(1);
    EXPECT_EQ(c.get_curAnim()->get_curFrame(), 0);
    EXPECT_FALSE(c.get_finished());
}

TEST_F(QdrAnimationTest, FrameIndexWritesAndTheirCallbacks) {
    qdr::Ref<QdrSprite> s = strip(5);
    QdrAnimationController& c = *s->animation;
    Log log;
    log.attach(c);
    // The index wraps by remainder over the five frames, 7 % 5 = 2. The remainder keeps its sign,
    // so -1 stays -1 in the controller, while the sprite falls back to frame 0.
    EXPECT_EQ(c.set_frameIndex(7), 2);
    EXPECT_EQ(shown(*s), 2);
    EXPECT_EQ(c.set_frameIndex(-1), -1);
    EXPECT_EQ(c.frameIndex, -1);
    EXPECT_EQ(shown(*s), 0);
    EXPECT_EQ(log.events, (std::vector<std::string>{"frame - 2 2", "frame - -1 -1"}));

    // A write while an animation is current passes its name and position.
    c.add("a", {4, 3}, 10);
    c.play("a");
    log.events.clear();
    c.set_frameIndex(1);
    // Index 1 is not in the list {4, 3}: the write changes the picture while the position stays 0.
    EXPECT_EQ(log.events, (std::vector<std::string>{"frame a 0 1"}));

    // randomFrame drops the current animation first.
    log.events.clear();
    c.randomFrame();
    EXPECT_FALSE(c.get_curAnim());
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].rfind("frame - ", 0), 0u);

    // No frames: nothing changes.
    qdr::Ref<QdrSprite> empty = qdr::make<QdrSprite>();
    EXPECT_EQ(empty->animation->set_frameIndex(3), empty->animation->frameIndex);
}

TEST_F(QdrAnimationTest, AddFiltersIndicesWithoutTouchingTheCallersList) {
    qdr::Ref<QdrSprite> s = strip(4);
    QdrAnimationController& c = *s->animation;
    // The sprite has frames 0 to 3, so 9 is dropped, while the negative index passes the filter.
    // Since something is dropped, the animation gets a list of its own and the caller's keeps all
    // four entries.
    auto given = std::make_shared<std::vector<std::int32_t>>(std::vector<std::int32_t>{0, 1, 9, -1});
    c.add("a", given);
    ASSERT_TRUE(c.getByName("a"));
    EXPECT_EQ(*c.getByName("a")->frames, (std::vector<std::int32_t>{0, 1, -1}));
    EXPECT_EQ(*given, (std::vector<std::int32_t>{0, 1, 9, -1}));
    c.add("none", {9, 12});
    EXPECT_FALSE(c.getByName("none"));

    // Nothing dropped: the list is shared, so appends show in every animation made from it.
    auto shared = std::make_shared<std::vector<std::int32_t>>(std::vector<std::int32_t>{0, 1});
    c.add("b", shared);
    // Cloned before the append, to show that the clone holds the same list and not a copy taken at
    // this point.
    qdr::Ref<QdrBaseAnimation> copy = c.getByName("b")->clone(&c);
    // Append filters too: 7 is dropped, 2 and 3 go into the shared vector.
    c.append("b", {2, 7, 3});
    EXPECT_EQ(*shared, (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(static_cast<QdrAnimation&>(*copy).get_numFrames(), 4);
    c.append("missing", {0});
    EXPECT_FALSE(c.getByName("missing"));
}

TEST_F(QdrAnimationTest, ReplacingRemovingAndSwitching) {
    qdr::Ref<QdrSprite> s = strip(4);
    QdrAnimationController& c = *s->animation;
    c.add("a", {0, 1}, 10);
    c.play("a");
    qdr::Ref<QdrAnimation> first = c.get_curAnim();
    // Adding under a name in use replaces the stored animation only. The one playing stays current
    // until another play, so the stored and the current animation differ from here on.
    c.add("a", {2, 3}, 10);
    EXPECT_EQ(c.get_curAnim(), first);
    EXPECT_NE(c.getByName("a"), first);
    EXPECT_TRUE(first->frames); // replaced, not destroyed

    c.play("nope");
    EXPECT_EQ(c.get_curAnim(), first);
    EXPECT_FALSE(first->finished);

    c.play(std::nullopt);
    EXPECT_FALSE(c.get_curAnim());
    EXPECT_TRUE(first->finished);

    // Removing the current animation stops it and drops it; later steps do nothing.
    c.play("a");
    qdr::Ref<QdrAnimation> second = c.get_curAnim();
    c.remove("a");
    EXPECT_FALSE(c.getByName("a"));
    EXPECT_FALSE(c.get_curAnim());
    // The reference in second keeps the object, but remove has released its frame list, which
    // replacing an animation does not do.
    EXPECT_FALSE(second->frames);
    c.update(1);
    c.remove("a");

    // Flip changes between animations mark the sprite dirty.
    c.add("flip", {0}, 10, true, true);
    c.add("plain", {1}, 10);
    c.play("flip");
    EXPECT_TRUE(s->checkFlipX());
    s->dirty = false;
    c.play("plain");
    EXPECT_TRUE(s->dirty);
    EXPECT_FALSE(s->checkFlipX());
}

// However the controller was left with nothing to play, a later play drives the sprite again: its steps
// advance the frames and its flips mirror the sprite. And a pre-rotated animation alone follows the angle.
TEST_F(QdrAnimationTest, AnIdleControllerComesBackToLifeOnEveryPath) {
    using Stop = std::function<void(QdrAnimationController&)>;
    const std::vector<std::pair<const char*, Stop>> stops{
        {"fresh", [](QdrAnimationController&) {}},
        {"play nothing", [](QdrAnimationController& c) { c.play(std::nullopt); }},
        {"remove the current", [](QdrAnimationController& c) { c.remove("a"); }},
        {"current set to null", [](QdrAnimationController& c) { c.set_curAnim(nullptr); }},
        {"animations destroyed", [](QdrAnimationController& c) { c.destroyAnimations(); }},
        {"a frame by name", [](QdrAnimationController& c) { c.set_frameName("f2"); }},
        {"a random frame", [](QdrAnimationController& c) { c.randomFrame(); }},
    };
    for (const auto& [what, stop] : stops) {
        qdr::Ref<QdrSprite> s = named({"f0", "f1", "f2", "f3"});
        QdrAnimationController& c = *s->animation;
        if (std::string(what) != "fresh") {
            c.add("a", {0, 1}, 10);
            c.play("a");
        }
        stop(c);
        ASSERT_FALSE(c.get_curAnim()) << what;
        s->update(1); // nothing to play: the frame stays
        const std::int32_t still = shown(*s);
        s->update(1);
        EXPECT_EQ(shown(*s), still) << what;

        c.add("b", {2, 3}, 10, true, true);
        c.play("b");
        // After the route through "f2" the sprite already shows frame 2, so there the move to 3
        // below is what proves that steps arrive again.
        EXPECT_EQ(shown(*s), 2) << what;
        EXPECT_TRUE(s->checkFlipX()) << what;
        s->update(0.11);
        EXPECT_EQ(shown(*s), 3) << what;
    }

    qdr::Ref<QdrSprite> turned = strip(16);
    // createPrerotated takes its step from this angle, so it has to be set first. 360 / 22.5 gives
    // 16 positions, matching the strip, and 45 / 22.5 picks frame 2.
    turned->bakedRotationAngle = 22.5;
    turned->animation->createPrerotated();
    turned->set_angle(45);
    EXPECT_EQ(shown(*turned), 2);
    turned->animation->clearPrerotated();
    turned->set_angle(0);
    EXPECT_EQ(shown(*turned), 2); // nothing follows the angle any more
}

// A controller kept by someone else outlives its sprite without reaching back into it.
TEST_F(QdrAnimationTest, AControllerOutlivingItsSpriteForgetsIt) {
    qdr::Ref<QdrAnimationController> kept;
    {
        qdr::Ref<QdrSprite> s = strip(4);
        // The second reference keeps the controller alive when the sprite goes at the end of the
        // block, with "a" still playing.
        kept = s->animation;
        kept->add("a", {0, 1}, 10);
        kept->play("a");
    }
    // Each of these would tell a freed sprite about the animation playing (the sanitizer build sees it).
    kept->play("a", true);
    kept->update(1);
    kept->play(std::nullopt);
    EXPECT_FALSE(kept->get_curAnim());
    kept->clearAnimations();
    kept->destroy();
}

TEST_F(QdrAnimationTest, BuildingByNamesIndicesAndPrefixes) {
    qdr::Ref<QdrSprite> s =
        named({"run10", "run2", "run1", "walk1", "walk003.png", "jump0002.png", "jump0001.png"});
    QdrAnimationController& c = *s->animation;

    c.addByPrefix("run", "run");
    ASSERT_TRUE(c.getByName("run"));
    // Ordered by the number after the prefix, not by text or by place in the collection: run1,
    // run2 and run10 are frames 2, 1 and 0. As text, run10 would come before run2.
    EXPECT_EQ(*c.getByName("run")->frames, (std::vector<std::int32_t>{2, 1, 0}));
    c.addByPrefix("jump", "jump");
    EXPECT_EQ(*c.getByName("jump")->frames, (std::vector<std::int32_t>{6, 5}));

    // Index 1 finds walk1 at frame 3; nothing is found for 7, which is skipped.
    c.addByIndices("walk", "walk", {1, 7}, "");
    EXPECT_EQ(*c.getByName("walk")->frames, (std::vector<std::int32_t>{3}));
    c.addByIndices("none", "walk", {7}, "");
    EXPECT_FALSE(c.getByName("none"));
    EXPECT_EQ(c.findSpriteFrame("walk", 3, ".png"), 4);
    EXPECT_EQ(c.findSpriteFrame("walk", 4, ".png"), -1);

    c.addByNames("names", {"run2", "missing", "walk1"});
    EXPECT_EQ(*c.getByName("names")->frames, (std::vector<std::int32_t>{1, 3}));
    c.appendByStringIndices("names", "run", {"1", "10"}, "");
    EXPECT_EQ(*c.getByName("names")->frames, (std::vector<std::int32_t>{1, 3, 2, 0}));
    c.appendByPrefix("names", "jump");
    EXPECT_EQ(*c.getByName("names")->frames, (std::vector<std::int32_t>{1, 3, 2, 0, 6, 5}));

    // Frame names.
    c.play("run");
    c.set_frameName("walk1");
    // Choosing a frame by name ends the running animation, which would otherwise replace that
    // frame on a later step.
    EXPECT_FALSE(c.get_curAnim());
    EXPECT_EQ(c.frameIndex, 3);
    EXPECT_EQ(c.get_frameIndex(), 3);
    EXPECT_EQ(c.get_frameName(), std::optional<std::string>("walk1"));
    c.set_frameName("nothing");
    EXPECT_EQ(c.frameIndex, 3);

    // Without a collection the builders do nothing.
    qdr::Ref<QdrSprite> bare = qdr::make<QdrSprite>();
    bare->animation->addByPrefix("x", "");
    bare->animation->addByNames("y", {"a"});
    EXPECT_FALSE(bare->animation->getByName("x"));
    EXPECT_FALSE(bare->animation->getByName("y"));
}

TEST_F(QdrAnimationTest, CopyFromDropsFlipsAndPrerotatedWins) {
    qdr::Ref<QdrSprite> a = strip(4);
    a->animation->add("f", {0, 1, 2}, 12, false, true);
    a->animation->play("f");
    // The position is still 0, so playing "f" afresh in the copy would show frame 0. The 2
    // expected below must come from the copied index.
    a->animation->set_frameIndex(2);
    qdr::Ref<QdrSprite> b = a->clone();
    QdrAnimationController& copy = *b->animation;
    ASSERT_TRUE(copy.getByName("f"));
    EXPECT_FALSE(copy.getByName("f")->flipX);
    EXPECT_FALSE(copy.getByName("f")->looped);
    EXPECT_EQ(copy.getByName("f")->get_frameRate(), 12);
    EXPECT_EQ(copy.get_name(), std::optional<std::string>("f"));
    EXPECT_EQ(copy.frameIndex, 2);

    qdr::Ref<QdrSprite> c = strip(4);
    c->animation->add("x", {0, 1}, 10);
    c->bakedRotationAngle = 90;
    c->animation->createPrerotated();
    // Added after createPrerotated, so the source has a named animation beside the pre-rotated one
    // when it is copied. No named one reaches d: the pre-rotated animation and the frame index are
    // taken over instead.
    c->animation->add("y", {1, 2}, 10);
    c->animation->set_frameIndex(3);
    qdr::Ref<QdrSprite> d = strip(4);
    d->bakedRotationAngle = 90;
    d->animation->copyFrom(*c->animation);
    EXPECT_TRUE(d->animation->get_prerotated());
    EXPECT_TRUE(d->animation->get_animationNames().empty());
    EXPECT_FALSE(d->animation->get_curAnim());
    EXPECT_EQ(d->animation->frameIndex, 3);
}

TEST_F(QdrAnimationTest, PrerotatedFollowsTheAngle) {
    qdr::Ref<QdrPrerotatedAnimation> rot = qdr::make<QdrPrerotatedAnimation>(nullptr, 22.5);
    EXPECT_EQ(rot->rotations, 16);
    // The angle is brought into 0 to 360, divided by 22.5 and rounded, with an exact half going
    // down: 12 gives 0.53 and index 1, 11.25 gives 0.5 and index 0. 350 gives 15.6, rounds to 16
    // and wraps to 0; -30 counts as 330, gives 14.7 and so 15; 725 counts as 5.
    const std::vector<std::pair<double, std::int32_t>> cases{
        {12, 1}, {11.25, 0}, {350, 0}, {-30, 15}, {725, 0}};
    for (const auto& [angle, index] : cases) {
        rot->set_angle(angle);
        EXPECT_EQ(rot->get_curIndex(), index) << angle;
    }
    // A step of 0, or one above the full circle, cannot divide it into positions, so the count is
    // held at one.
    EXPECT_EQ(qdr::make<QdrPrerotatedAnimation>(nullptr, 0.0)->rotations, 1);
    EXPECT_EQ(qdr::make<QdrPrerotatedAnimation>(nullptr, 1000.0)->rotations, 1);

    qdr::Ref<QdrSprite> s = strip(4);
    s->bakedRotationAngle = 90;
    s->animation->createPrerotated();
    s->set_angle(180);
    EXPECT_EQ(shown(*s), 2);
    s->set_angle(-90);
    EXPECT_EQ(shown(*s), 3);
}

TEST_F(QdrAnimationTest, FinishCallbackMayPlayAnotherOrDestroyTheSprite) {
    qdr::Ref<QdrSprite> s = strip(4);
    QdrAnimationController& c = *s->animation;
    c.add("one", {0, 1}, 10, false);
    c.add("two", {2, 3}, 10);
    c.finishCallback = [&](const std::string& name) {
        if (name == "one") {
            c.play("two");
        }
    };
    c.play("one");
    // "one" ends about 0.2 s into this step, and its callback switches the current animation while
    // the update is still running.
    c.update(1.0);
    EXPECT_EQ(c.get_name(), std::optional<std::string>("two"));
    // What is left of the step is not handed on: "two" still stands at its first position.
    EXPECT_EQ(c.get_curAnim()->get_curFrame(), 0);

    qdr::Ref<QdrSprite> t = strip(4);
    t->animation->add("x", {0, 1, 2, 3}, 10);
    t->animation->callback = [&](const std::optional<std::string>&, std::int32_t number, std::int32_t) {
        if (number == 2) {
            // Runs inside the controller's update, so the sprite lets go of its controller while
            // that update still has time to spend. The test's own reference keeps the sprite
            // object itself alive.
            t->destroy();
        }
    };
    t->animation->play("x");
    t->update(1.0); // must not touch anything freed
    EXPECT_FALSE(t->animation);
}

} // namespace
