#include "engine/QdrG.h"
#include "engine/group/QdrTypedGroup.h"
#include "engine/system/QdrSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "game/Arrow.h"
#include "game/MainState.h"
#include "platform/media/SoundMixer.h"
#include "tests/game/MainStateFixture.h"
#include "tests/support/VirtualPad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <set>

namespace {

constexpr std::size_t lane(std::int32_t side, std::int32_t button) {
    return static_cast<std::size_t>(side * 4 + button);
}

// Counts the judgements of each lane (column, direction) and every engine step. A miss is told by the
// arrow that has just set its miss flag; play goes on at a rating of 50 however the judging goes.
class LaneProbe : public MainState {
public:
    const QdrClass* get_qdrClass() const override { return QdrClass::of<LaneProbe>(); }
    void goodButton(std::int32_t button, std::int32_t side) override {
        ++hits[lane(side, button)];
        MainState::goodButton(button, side);
        ratingValue = 50;
    }
    void badButton() override {
        for (const qdr::Ref<Arrow>& a : *arrowGroup->get_members()) {
            if (a && a->didBad && reported.insert(a.get()).second) {
                ++misses[lane(a->side, a->button)];
            }
        }
        MainState::badButton();
        ratingValue = 50;
    }
    void spawnArrow(std::int32_t side) override {
        MainState::spawnArrow(side);
        // A respawned arrow may miss again.
        for (const qdr::Ref<Arrow>& a : *arrowGroup->get_members()) {
            if (a && !a->didBad) {
                reported.erase(a.get());
            }
        }
        ++spawned;
    }
    void update(double elapsed) override {
        ++updates;
        MainState::update(elapsed);
    }
    std::array<int, 8> hits{};
    std::array<int, 8> misses{};
    std::set<const Arrow*> reported;
    int spawned = 0;
    int updates = 0;
};

// How a slow machine plays: every frame the mixer plays the frame's real time and the engine catches up
// in fixed 60 Hz steps, as many as its capped accumulator allows.
struct Pace {
    const char* what;
    std::int32_t drawRate;
    double minMs;
    double maxMs;
    int leastMostSteps; // the most steps a single frame ran is at least this
    int mostSteps;      // and at most this
};

class HeldLaneTest : public MainStateFixture, public ::testing::WithParamInterface<Pace> {
protected:
    void TearDown() override {
        second.reset();
        platform::SoundMixer::stopAll();
        QdrG::set_drawFramerate(60);
        MainStateFixture::TearDown();
    }
    void slowFrame(double ms) {
        app->pumpEvents();
        platform::SoundMixer::pump(static_cast<int>(std::lround(ms * 44.1)));
        platform::SoundMixer::poll();
        frame(ms);
    }
    std::unique_ptr<VirtualPad> second;
};

// The reported play: both pads hold both sticks, the right stick up on each, the left stick up on one
// and down on the other. The other five lanes go unplayed, so their arrows miss and keep falling, and the
// pool of arrows fills up and hands out its oldest again.
TEST_P(HeldLaneTest, EveryArrowOfAHeldLaneScoresWithTheCatchUpCapped) {
    const Pace& c = GetParam();
    QdrClass::define<LaneProbe>("LaneProbe");
    start(QdrClass::of<LaneProbe>());
    step();
    step();
    auto* m = dynamic_cast<LaneProbe*>(current());
    ASSERT_NE(m, nullptr);
    QdrG::set_drawFramerate(c.drawRate);
    plug();
    second = std::make_unique<VirtualPad>([this] { app->pumpEvents(); });
    second->plug();
    pad->axis(SDL_CONTROLLER_AXIS_RIGHTY, -0.9);
    second->axis(SDL_CONTROLLER_AXIS_RIGHTY, -0.9);
    pad->axis(SDL_CONTROLLER_AXIS_LEFTY, -0.9);
    second->axis(SDL_CONTROLLER_AXIS_LEFTY, 0.9);
    const std::size_t held[] = {lane(1, 1), lane(0, 1), lane(0, 2)};
    m->startGame();
    for (int i = 0; i < 200 && m->preGame; ++i) {
        step();
    }
    ASSERT_FALSE(m->preGame);
    ASSERT_TRUE(QdrG::sound->music);

    std::mt19937 random(25);
    std::uniform_real_distribution<double> frameMs(c.minMs, c.maxMs);
    int mostSteps = 0;
    double realMs = 0;
    const int stepsBefore = m->updates;
    // One pass of the music, 125 s.
    while (realMs < 125000) {
        const double ms = std::floor(frameMs(random));
        const int before = m->updates;
        slowFrame(ms);
        realMs += ms;
        mostSteps = std::max(mostSteps, m->updates - before);
        ASSERT_FALSE(m->gameOver);
    }
    const double gameMs = (m->updates - stepsBefore) * 1000.0 / 60;
    EXPECT_GE(mostSteps, c.leastMostSteps);
    EXPECT_LE(mostSteps, c.mostSteps);
    EXPECT_LT(gameMs, realMs * 0.9) << "the cap held the catch-up back";
    EXPECT_GT(m->spawned, 100) << "the pool of arrows came round";
    int heldHits = 0;
    for (std::size_t k : held) {
        heldHits += m->hits[k];
        EXPECT_EQ(m->misses[k], 0) << "held lane " << k << " missed";
    }
    EXPECT_GT(m->hits[lane(1, 1)], 3) << "right column, up";
    EXPECT_GT(heldHits, 10);
    int unplayedMisses = 0;
    for (std::size_t k = 0; k < 8; ++k) {
        if (std::find(std::begin(held), std::end(held), k) == std::end(held)) {
            EXPECT_EQ(m->hits[k], 0) << "lane " << k << " is not held";
            unplayedMisses += m->misses[k];
        }
    }
    EXPECT_GT(unplayedMisses, 10) << "the other lanes' arrows pass unscored";
    std::printf(
        "%s: %d steps for %.0f ms of frames, at most %d a frame; %d arrows, %d held hits, %d misses\n",
        c.what, m->updates - stepsBefore, realMs, mostSteps, m->spawned, heldHits, unplayedMisses);
}

// At the game's rates (60 / 60) the cap (2000 / 60 - 1 ms) lets exactly one step through a slow frame;
// drawn at 15 it lets up to seven through, and frames of up to 200 ms still reach it.
INSTANTIATE_TEST_SUITE_P(Paces, HeldLaneTest,
                         ::testing::Values(Pace{"13-20 fps at the game's rates", 60, 50, 77, 1, 1},
                                           Pace{"5-20 fps, drawn at 15", 15, 50, 200, 5, 7}));

} // namespace
