// Long: the rules of play on one shared fixture; golden sequences take room.
#include "engine/QdrCamera.h"
#include "engine/QdrSprite.h"
#include "engine/animation/QdrAnimationController.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/system/QdrSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/tweens/QdrTween.h"
#include "game/Credits.h"
#include "game/MainState.h"
#include "game/Reg.h"
#include "platform/assets/Assets.h"
#include "platform/core/FramePoll.h"
#include "platform/render/GLApi.h"
#include "platform/render/Renderer.h"
#include "platform/render/TexturePixels.h"
#include "platform/render/TextureResidency.h"
#include "tests/game/MainStateFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/WindowGameFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Counts its quit requests instead of ending the platform's loop.
class QuitProbeState : public MainState {
public:
    const QdrClass* get_qdrClass() const override { return QdrClass::of<QuitProbeState>(); }
    void quit() override { ++quits; }
    int quits = 0;
};

// Through the menu into play, on a fixture that steps the game (`step`, `tap`) and finds its main state.
template <class Fixture> class PlayDriver : public Fixture {
protected:
    // Steps until the condition holds, at most `limit` steps; false when it never did.
    template <class F> bool stepUntil(F done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) {
                return true;
            }
            this->step();
        }
        return done();
    }
    // Through the fade-in and the menu's appearance to the point where it takes input.
    MainState& toMenu(const QdrClass* cls = nullptr) {
        this->start(cls ? cls : QdrClass::of<MainState>());
        this->step();
        MainState* m = this->current();
        EXPECT_NE(m, nullptr);
        EXPECT_TRUE(stepUntil([m] { return m->finishCursorIn; }, 60 * 6));
        return *m;
    }
    // "Begin" and the transition: play has started.
    MainState& toPlay() {
        MainState& m = toMenu();
        this->tap(SDLK_RETURN);
        EXPECT_TRUE(m.startingGame);
        EXPECT_TRUE(stepUntil([&m] { return !m.preGame; }, 120));
        return m;
    }
};

class MainPlayTest : public PlayDriver<MainStateFixture> {
protected:
    static std::string anim(const QdrSprite& s) { return s.animation->get_name().value_or(""); }

    // Play without arrows, so no miss moves the rating under a test.
    static void noBeats(MainState& m) {
        for (auto* list : {&m.BaseLeftBeats, &m.BaseRightBeats, &m.PreLeftBeats, &m.PreRightBeats,
                           &m.LeftBeats, &m.RightBeats}) {
            list->clear();
        }
    }
    // How many sounds of the asset id play now.
    static int playing(const char* id) {
        qdr::Ref<platform::Sound> sound = platform::Assets::getSound(id);
        int n = 0;
        auto& list = *QdrG::sound->list->get_members();
        for (const qdr::Ref<QdrSound>& s : list) {
            if (s && s->get_exists() && s->get_playing() && s->get_sound() == sound) {
                ++n;
            }
        }
        return n;
    }
};

TEST_F(MainPlayTest, TheSceneStandsInItsDrawingOrderWithTheHudHidden) {
    MainState& m = *(start(QdrClass::of<MainState>()), step(), current());
    auto& members = *m.get_members();
    // After the background, 42 puppet members and the face: the rest of the scene in order.
    std::size_t i = 1 + 10 + 32 + 2 + 1;
    ASSERT_EQ(members[i - 1].get(), m.face.get());
    std::vector<QdrBasic*> expected = {m.audienceGroup.get(), nullptr};
    for (const auto& s : m.strobes) {
        expected.push_back(s.get());
    }
    expected.push_back(m.hud.get());
    for (int k = 0; k < 4; ++k) {
        expected.push_back(m.leftButtons[k].get());
    }
    for (int k = 3; k >= 0; --k) {
        expected.push_back(m.rightButtons[k].get());
    }
    for (QdrBasic* b : std::initializer_list<QdrBasic*>{
             m.arrowGroup.get(), m.arrowGlows.get(), m.rating.get(), m.ratingPointer.get(), m.score.get(),
             m.multi.get(), m.logo.get(), m.txtBegin.get(), m.txtCredits.get(), m.txtExit.get(),
             m.cursor.get(), m.confettiLeft.get(), m.confettiRight.get(), m.gameOverLogo.get(),
             m.txtRetry.get()}) {
        expected.push_back(b);
    }
    ASSERT_EQ(members.size(), i + expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        if (expected[k]) { // the gradient has no field
            EXPECT_EQ(members[i + k].get(), expected[k]) << k;
        }
    }
    EXPECT_EQ(m.arrowGroup->get_maxSize(), 100);
    EXPECT_EQ(m.arrowGlows->get_maxSize(), 100);
    EXPECT_EQ(m.audienceGroup->get_maxSize(), 500);

    // Both columns run left, up, down, right, 48 from their edge and 3 apart, on the target row.
    const double w = m.leftButtons[0]->get_width();
    for (int k = 0; k < 4; ++k) {
        EXPECT_DOUBLE_EQ(m.leftButtons[k]->get_x(), 48 + k * (w + 3)) << k;
        EXPECT_DOUBLE_EQ(m.rightButtons[3 - k]->get_x(), 1280 - 48 - w - k * (w + 3)) << k;
        EXPECT_DOUBLE_EQ(m.leftButtons[k]->get_y(), 288);
        EXPECT_EQ(anim(*m.rightButtons[k]), "off");
    }
    EXPECT_NE(m.leftButtons[1]->get_frame()->name->find("Up"), std::string::npos);
    EXPECT_NE(m.rightButtons[0]->get_frame()->name->find("Left"), std::string::npos);

    EXPECT_EQ(m.score->get_text(), "00000000");
    EXPECT_EQ(m.multi->get_text(), "x1   ");
    EXPECT_DOUBLE_EQ(m.score->get_x(), 48);
    EXPECT_DOUBLE_EQ(m.score->get_y(), 720 - 48 - m.score->get_height());
    EXPECT_DOUBLE_EQ(m.multi->get_x(), 48 + m.score->get_width() + 12);
    EXPECT_DOUBLE_EQ(m.txtBegin->get_x() + m.txtBegin->get_width(), 1280 - 48);
    EXPECT_DOUBLE_EQ(m.txtExit->get_y(), 720 - 24 - m.txtExit->get_height());
    EXPECT_DOUBLE_EQ(m.txtCredits->get_x(), m.txtBegin->get_x());
    EXPECT_DOUBLE_EQ(m.cursor->get_angle(), -90);
    EXPECT_DOUBLE_EQ(m.cursor->get_y() + m.cursor->get_height() * 0.5,
                     m.txtBegin->get_y() + m.txtBegin->get_height() * 0.5);

    ASSERT_EQ(m.hudElements.size(), 6u + 1 + 8 + 2 + 2);
    for (const auto& s : m.hudElements) {
        EXPECT_FALSE(s->get_visible());
        EXPECT_DOUBLE_EQ(s->get_alpha(), 0);
    }
    for (QdrSprite* s :
         {static_cast<QdrSprite*>(m.logo.get()), static_cast<QdrSprite*>(m.txtBegin.get()),
          static_cast<QdrSprite*>(m.cursor.get()), static_cast<QdrSprite*>(m.txtRetry.get())}) {
        EXPECT_DOUBLE_EQ(s->get_alpha(), 0);
    }
    EXPECT_FALSE(m.gameOverLogo->get_visible());
    EXPECT_DOUBLE_EQ(m.gameOverLogo->get_y(), 32);
    EXPECT_EQ(m.confettiLeft->get_maxSize(), 100);
    EXPECT_DOUBLE_EQ(m.confettiRight->x, 1280 + 20);
    EXPECT_DOUBLE_EQ(*m.confettiRight->launchAngle->min, 100);
    EXPECT_DOUBLE_EQ(*m.confettiLeft->launchAngle->max, 80);
}

TEST_F(MainPlayTest, MenuNavigatesOnReleasesOnlyOnceItHasFadedIn) {
    start(QdrClass::of<MainState>());
    step();
    MainState& m = *current();
    // During the fade-in and while the menu appears, input changes nothing.
    tap(SDLK_DOWN);
    EXPECT_FALSE(m.finishedFadeIn);
    EXPECT_EQ(m.selected, 0);
    ASSERT_TRUE(stepUntil([&m] { return m.startCursorIn; }, 60 * 3));
    tap(SDLK_s);
    tap(SDLK_RETURN);
    EXPECT_EQ(m.selected, 0);
    EXPECT_FALSE(m.startingGame);
    ASSERT_TRUE(stepUntil([&m] { return m.finishCursorIn; }, 60 * 3));
    EXPECT_DOUBLE_EQ(m.cursor->get_alpha(), 1);
    EXPECT_DOUBLE_EQ(m.txtExit->get_alpha(), 1);

    struct Case {
        std::vector<SDL_Keycode> taps;
        std::int32_t selected;
    };
    const Case cases[] = {
        {{SDLK_DOWN}, 1},
        {{SDLK_DOWN, SDLK_s}, 2},
        {{SDLK_DOWN, SDLK_DOWN, SDLK_DOWN}, 0},
        {{SDLK_UP}, 2},
        {{SDLK_w, SDLK_w}, 1},
        {{SDLK_UP, SDLK_UP, SDLK_UP}, 0},
        {{SDLK_a, SDLK_RIGHT}, 0},
    };
    for (const Case& c : cases) {
        // Back to "Begin" from wherever the last case ended.
        while (m.selected != 0) {
            tap(SDLK_DOWN);
        }
        for (SDL_Keycode k : c.taps) {
            tap(k);
        }
        EXPECT_EQ(m.selected, c.selected) << c.taps.size();
        const qdr::Ref<QdrText>& item = c.selected == 0   ? m.txtBegin
                                        : c.selected == 1 ? m.txtCredits
                                                          : m.txtExit;
        EXPECT_DOUBLE_EQ(m.cursor->get_y(),
                         item->get_y() + item->get_height() * 0.5 - m.cursor->get_height() * 0.5);
    }
    // A held key does nothing until it is released.
    pushKey(true, SDLK_DOWN);
    steps(5);
    EXPECT_EQ(m.selected, 0);
    // Released together in one step: Down wins over Up, and a move wins over Confirm.
    pushKey(true, SDLK_UP);
    pushKey(true, SDLK_RETURN);
    step();
    pushKey(false, SDLK_DOWN);
    pushKey(false, SDLK_UP);
    pushKey(false, SDLK_RETURN);
    step();
    EXPECT_EQ(m.selected, 1);
    EXPECT_EQ(m.subState, nullptr);
    EXPECT_FALSE(m.startingGame);

    // The left stick moves too.
    plug();
    axis(SDL_CONTROLLER_AXIS_LEFTY, 0.8);
    steps(2);
    axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    step();
    EXPECT_EQ(m.selected, 2);
    axis(SDL_CONTROLLER_AXIS_LEFTY, -0.8);
    steps(2);
    axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    step();
    EXPECT_EQ(m.selected, 1);

    // Confirm on "Credits" (pad A) opens them over the menu, which takes no input meanwhile.
    button(SDL_CONTROLLER_BUTTON_A, true);
    step();
    button(SDL_CONTROLLER_BUTTON_A, false);
    step();
    step();
    ASSERT_NE(dynamic_cast<Credits*>(m.subState.get()), nullptr);
    tap(SDLK_DOWN);
    EXPECT_EQ(m.selected, 1);
    tap(SDLK_ESCAPE);
    step();
    EXPECT_EQ(m.subState, nullptr);
}

TEST_F(MainPlayTest, QuitAsksTheLoopToEndAndBeginStartsPlayOnce) {
    QdrClass::define<QuitProbeState>("QuitProbeState");
    auto* probe = dynamic_cast<QuitProbeState*>(&toMenu(QdrClass::of<QuitProbeState>()));
    ASSERT_NE(probe, nullptr);
    tap(SDLK_UP);
    ASSERT_EQ(probe->selected, 2);
    tap(SDLK_x);
    EXPECT_EQ(probe->quits, 1);
    EXPECT_TRUE(probe->preGame);

    tap(SDLK_DOWN);
    tap(SDLK_SPACE);
    EXPECT_TRUE(probe->startingGame);
    EXPECT_TRUE(probe->preGame);
    // The menu no longer reads input: a second confirm changes nothing.
    tap(SDLK_SPACE);
    EXPECT_EQ(probe->quits, 1);
    int frames = 0;
    double lastLogo = 1;
    while (probe->preGame && frames < 200) {
        step();
        ++frames;
        EXPECT_LE(probe->logo->get_alpha(), lastLogo + 1e-12);
        lastLogo = probe->logo->get_alpha();
    }
    // Two 0.66 s tweens, then play with the music from its start.
    EXPECT_NEAR((frames + 3) / 60.0, 1.32, 0.1);
    EXPECT_DOUBLE_EQ(probe->logo->get_alpha(), 0);
    EXPECT_DOUBLE_EQ(probe->txtExit->get_alpha(), 0);
    for (const auto& s : probe->hudElements) {
        EXPECT_TRUE(s->get_visible());
    }
    EXPECT_DOUBLE_EQ(probe->rating->get_alpha(), 1);
    EXPECT_DOUBLE_EQ(probe->strobes[0]->get_alpha(), 0);
    ASSERT_TRUE(QdrG::sound->music);
    EXPECT_TRUE(QdrG::sound->music->get_playing());
    EXPECT_EQ(QdrG::sound->music->get_sound(),
              platform::Assets::getSound("assets/music/sonivark-dubstep.ogg"));
}

// The menu asks the asset loader for the music. Play starts with the loader's decode, on the step and at
// the position it starts at when nothing collects it and the music is decoded at its start: collected
// while the menu shows, or still under way at the start (the polls run each step, Begin is chosen at once)
// and waited for there.
TEST_F(MainPlayTest, TheMusicDecodedWhileTheMenuShowsStartsPlayAsADecodeAtItsStartDoes) {
    enum class Polls { NONE, BEFORE_BEGIN, EACH_STEP };
    struct Start {
        int steps = 0;
        double timeAfterASecond = 0;
        qdr::Ref<platform::Sound> sound;
        qdr::Ref<platform::Sound> loaded;
    };
    const auto begin = [&](Polls polls) {
        Start out;
        platform::Assets::get_cache().removeSound(MainState::MUSIC);
        MainState& m = toMenu();
        EXPECT_TRUE(m.musicAhead);
        if (polls == Polls::BEFORE_BEGIN) {
            // The application runs the polls every frame; here they run until the loader has answered.
            for (int i = 0; i < 120000 && m.musicAhead && !m.musicAhead->get_isComplete(); ++i) {
                platform::FramePoll::runAll();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            EXPECT_TRUE(m.musicAhead && m.musicAhead->get_isComplete());
        }
        const auto polledStep = [&] {
            if (polls == Polls::EACH_STEP) {
                platform::FramePoll::runAll();
            }
            step();
        };
        polledStep();
        tap(SDLK_RETURN);
        while (m.preGame && out.steps < 200) {
            polledStep();
            ++out.steps;
        }
        for (int i = 0; i < 60; ++i) {
            polledStep();
        }
        if (QdrG::sound->music) {
            out.timeAfterASecond = QdrG::sound->music->get_time();
            out.sound = QdrG::sound->music->get_sound();
        }
        if (m.musicAhead && m.musicAhead->get_isComplete()) {
            out.loaded = m.musicAhead->get_value();
        }
        // What the fixture does between tests, so that the next run starts as this one did.
        stop();
        QdrG::shutdown();
        QdrPhysSpace::onStateSwitch();
        QdrG::staticInit();
        qdr::DefaultAssetLibrary::stopLoader();
        return out;
    };
    const Start atStart = begin(Polls::NONE);
    ASSERT_TRUE(atStart.sound);
    EXPECT_EQ(atStart.loaded, atStart.sound) << "with no loader thread the wait at the start decodes it";
    EXPECT_GT(atStart.timeAfterASecond, 900);
    for (Polls polls : {Polls::BEFORE_BEGIN, Polls::EACH_STEP}) {
        SCOPED_TRACE(polls == Polls::BEFORE_BEGIN ? "collected before Begin" : "collected at the start");
        const Start ahead = begin(polls);
        ASSERT_TRUE(ahead.sound);
        EXPECT_EQ(ahead.sound, ahead.loaded) << "the loader's decode";
        EXPECT_NE(ahead.sound, atStart.sound);
        EXPECT_EQ(ahead.steps, atStart.steps);
        EXPECT_DOUBLE_EQ(ahead.timeAfterASecond, atStart.timeAfterASecond);
        EXPECT_DOUBLE_EQ(ahead.sound->get_length(), atStart.sound->get_length());
    }
}

TEST_F(MainPlayTest, HitsAndMissesMoveRatingScoreAndMultiplier) {
    MainState& m = toPlay();
    noBeats(m);
    struct Case {
        std::int32_t rating;
        const char* ops; // g: hit of the left column's up lane, b: miss
        std::int32_t ratingAfter;
        std::int32_t scoreAfter;
        const char* multiText;
        bool confetti;
        const char* sample;
    };
    const Case cases[] = {
        {20, "g", 24, 5, "x2", false, nullptr},
        {20, "gg", 28, 15, "x3", false, nullptr},
        {20, "gbg", 23, 5, "x1", false, nullptr},
        {98, "g", 100, 5, "x2", true, "assets/sounds/PERFECT_edit.wav"},
        {99, "g", 100, 5, "x2", true, "assets/sounds/PERFECT_edit.wav"},
        {81, "g", 85, 5, "x2", true, "assets/sounds/EXCELLENT_edit.wav"},
        {76, "g", 80, 5, "x2", true, "assets/sounds/GREAT_edit.wav"},
        {75, "g", 79, 5, "x2", false, "assets/sounds/GREAT_edit.wav"},
        {71, "g", 75, 5, "x2", false, "assets/sounds/GREAT_edit.wav"},
        {70, "g", 74, 5, "x2", false, nullptr},
        {50, "b", 45, 0, "x0", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rating) + c.ops);
        steps(20); // earlier flashes and samples run out
        QdrG::sound->destroy(true);
        m.confettiLeft->kill();
        m.ratingValue = c.rating;
        m.scoreValue = 0;
        m.multiValue = 1;
        m.score->set_text(MainState::scoreText(0));
        for (const char* op = c.ops; *op; ++op) {
            if (*op == 'g') {
                m.goodButton(1, 0);
            } else {
                m.badButton();
            }
        }
        EXPECT_EQ(m.ratingValue, c.ratingAfter);
        EXPECT_EQ(m.scoreValue, c.scoreAfter);
        EXPECT_EQ(m.multi->get_text(), c.multiText);
        EXPECT_EQ(m.score->get_text(), MainState::scoreText(c.scoreAfter));
        step(); // the emitter launches in its update
        EXPECT_EQ(m.confettiLeft->countLiving() > 0, c.confetti);
        EXPECT_LE(m.confettiRight->countLiving(), 0);
        for (const char* id : {"assets/sounds/PERFECT_edit.wav", "assets/sounds/EXCELLENT_edit.wav",
                               "assets/sounds/GREAT_edit.wav"}) {
            EXPECT_EQ(playing(id), c.sample && std::string(c.sample) == id ? 1 : 0) << id;
        }
        if (std::string(c.ops).back() == 'g') {
            EXPECT_EQ(anim(*m.leftButtons[1]), "good");
            EXPECT_GT(QdrG::camera->get_fxFlashAlpha(), 0);
        }
    }
    // The right column bursts its own confetti and lights its own box.
    m.ratingValue = 90;
    m.goodButton(3, 1);
    step();
    EXPECT_GT(m.confettiRight->countLiving(), 0);
    EXPECT_EQ(anim(*m.rightButtons[3]), "good");
    // "good" runs its 0.625 s, then the box is "off" again.
    steps(40);
    EXPECT_NE(anim(*m.rightButtons[3]), "good");

    EXPECT_EQ(MainState::scoreText(0), "00000000");
    EXPECT_EQ(MainState::scoreText(1234), "00001234");
    EXPECT_EQ(MainState::scoreText(123456789), "123456789");
}

TEST_F(MainPlayTest, RatingMovesThePointerStrobesAndColours) {
    MainState& m = toPlay();
    noBeats(m);
    // The 250-pixel bar is centred at x 515 in the 1280-pixel game; the 44-pixel pointer travels its
    // 206 free pixels with the rating. The strobes show above 50, fully at 100.
    struct Shown {
        std::int32_t rating;
        double pointerX;
        double strobeAlpha;
    };
    EXPECT_DOUBLE_EQ(m.rating->get_x(), 515);
    for (const Shown c : {Shown{0, 515, 0}, Shown{20, 556.2, 0}, Shown{50, 618, 0}, Shown{77, 673.62, 0.54},
                          Shown{100, 721, 1}}) {
        const std::int32_t r = c.rating;
        m.ratingValue = r;
        step();
        EXPECT_DOUBLE_EQ(m.ratingPointer->get_x(), c.pointerX) << r;
        for (const auto& s : m.strobes) {
            EXPECT_DOUBLE_EQ(s->get_alpha(), c.strobeAlpha) << r;
            EXPECT_GE(s->angularVelocity, 60);
            EXPECT_LE(s->angularVelocity, 300);
            EXPECT_EQ(std::fmod(s->angularVelocity, 30), 0);
        }
        // Cats stay out of the way of this check.
        m.audienceGroup->kill();
    }
    // Colour cycling: every 0.1 s above 85, never at 85.
    struct Case {
        std::int32_t rating;
        bool cycles;
    };
    for (const Case c : {Case{85, false}, Case{86, true}}) {
        m.ratingValue = c.rating;
        const std::int32_t before = Reg::djColorID;
        int changes = 0;
        std::int32_t last = before;
        for (int i = 0; i < 60; ++i) {
            step();
            if (Reg::djColorID != last) {
                ++changes;
                last = Reg::djColorID;
            }
        }
        if (c.cycles) {
            // 0.1 s of 60 Hz steps is six steps, or seven when the sum falls short by rounding; the
            // scripted clock makes the count exact.
            EXPECT_EQ(changes, 8);
        } else {
            EXPECT_EQ(changes, 0);
            EXPECT_EQ(Reg::djColorID, before);
        }
    }
}

TEST_F(MainPlayTest, TheAudienceFollowsTheRating) {
    MainState& m = toPlay();
    noBeats(m);
    EXPECT_EQ(m.audienceGroup->countLiving(), -1);
    m.ratingValue = 24;
    steps(10);
    EXPECT_EQ(m.audienceGroup->countLiving(), -1);
    // A group that never had a cat counts -1, so 25 brings exactly one.
    m.ratingValue = 25;
    steps(10);
    EXPECT_EQ(m.audienceGroup->countLiving(), 1);
    m.ratingValue = 100;
    int frames = 0;
    while (m.audienceGroup->countLiving() < 113 && frames < 300) {
        const std::int32_t before = m.audienceGroup->countLiving();
        step();
        ++frames;
        EXPECT_LE(m.audienceGroup->countLiving() - before, 1);
    }
    steps(30);
    EXPECT_EQ(m.audienceGroup->countLiving(), 113);
    struct Case {
        std::int32_t rating;
        std::int32_t stay;
    };
    for (const Case c : {Case{24, 3}, Case{23, 2}, Case{22, 0}}) {
        m.ratingValue = c.rating;
        // One random member a step is asked to leave, so the last few go slowly.
        EXPECT_TRUE(stepUntil([&] { return m.audienceGroup->countLiving() <= c.stay; }, 60 * 60)) << c.rating;
        steps(60);
        EXPECT_EQ(m.audienceGroup->countLiving(), c.stay) << c.rating;
    }
}

TEST_F(MainPlayTest, BeatsSpawnArrowsTwoSecondsAheadAndRefillWhenTheMusicWraps) {
    MainState& m = toPlay();
    const qdr::Ref<QdrSound> music = QdrG::sound->music;
    EXPECT_EQ(m.PreLeftBeats.size(), 66u);
    EXPECT_EQ(m.RightBeats.size(), 66u);
    // No arrow before 3.057 s; the first of both columns by the step after it.
    double spawnedAt = -1;
    while (music->get_time() < 3500) {
        step();
        if (spawnedAt < 0 && m.arrowGroup->length > 0) {
            spawnedAt = music->get_time() / 1000;
        }
    }
    EXPECT_NEAR(spawnedAt, 3.057, 1.0 / 60 + 0.02);
    EXPECT_EQ(m.arrowGroup->length, 2);
    EXPECT_EQ(m.arrowGlows->length, 2);
    EXPECT_EQ(m.PreLeftBeats.size(), 65u);
    EXPECT_EQ(m.LeftBeats.size(), 66u);
    const qdr::Ref<Arrow> first = (*m.arrowGroup->get_members())[0];
    EXPECT_DOUBLE_EQ(first->velocity->get_y(), 180);
    EXPECT_TRUE(first->side == 0 || first->side == 1);
    EXPECT_TRUE(first->button >= 0 && first->button <= 3);
    EXPECT_EQ((*m.arrowGlows->get_members())[0]->parent, first);
    // The beat itself is consumed at 5.057 s.
    while (music->get_time() < 5100) {
        step();
    }
    EXPECT_EQ(m.LeftBeats.size(), 65u);
    EXPECT_EQ(m.RightBeats.size(), 65u);

    // A list used up stays empty while the music is past 5 s, and refills once it starts again.
    m.PreLeftBeats.clear();
    m.LeftBeats.clear();
    steps(10);
    EXPECT_TRUE(m.PreLeftBeats.empty());
    EXPECT_TRUE(m.LeftBeats.empty());
    music->set_time(0);
    steps(2);
    EXPECT_EQ(m.PreLeftBeats.size(), 66u);
    EXPECT_EQ(m.LeftBeats.size(), 66u);
    EXPECT_EQ(m.PreRightBeats.size(), 64u) << "a list that is not empty is left alone";
}

// Thirty play steps recorded from seed 20261215, windless, with the air timer about to run out: each
// step's six strobe spins, the air timer, the wind and the seed after the step. Then eight steps from seed 7,
// each starting with the wind at 0.98 to the right: where it stops at 1. A change to the draws, their
// order, the wind's steps or its clamp shows as a different row.
TEST_F(MainPlayTest, APlayStepDrawsItsRandomNumbersInOrder) {
    struct Step {
        double spins[6];
        double airTimer;
        double windY;
        double windX;
        std::int32_t seedAfter;
    };
    static const Step kRecorded[] = {
        {{150, 240, 150, 270, 210, 120}, 0.5, -120, -0.10000000000000001, 1364965810},
        {{210, 270, 60, 60, 270, 60}, 0.48333333333333334, -120, -0.34999999999999998, 2079197923},
        {{60, 210, 300, 150, 60, 210}, 0.46666666666666667, -120, -0.29999999999999999, 117232657},
        {{90, 300, 240, 60, 270, 300}, 0.45000000000000001, -120, -0.34999999999999998, 1837015525},
        {{120, 90, 300, 120, 60, 270}, 0.43333333333333335, -120, -0.099999999999999978, 385246689},
        {{180, 180, 90, 150, 120, 180}, 0.41666666666666669, -120, -0.14999999999999997, 1595998734},
        {{240, 90, 240, 150, 300, 240}, 0.40000000000000002, -120, -0.29999999999999999, 1433504369},
        {{90, 150, 60, 90, 240, 240}, 0.38333333333333336, -120, -0.049999999999999989, 782625684},
        {{270, 240, 60, 210, 150, 150}, 0.3666666666666667, -120, 0.15000000000000002, 91136631},
        {{210, 300, 180, 300, 210, 240}, 0.35000000000000003, -120, -0.049999999999999989, 1308002134},
        {{90, 300, 60, 90, 270, 150}, 0.33333333333333337, -120, 0.20000000000000001, 210982483},
        {{180, 120, 270, 60, 150, 60}, 0.31666666666666671, -120, 0.15000000000000002, 2135631256},
        {{210, 90, 270, 180, 180, 210}, 0.30000000000000004, -120, 0.10000000000000002, 2065729289},
        {{120, 240, 270, 180, 60, 180}, 0.28333333333333338, -120, 0.050000000000000017, 1600246097},
        {{120, 270, 210, 90, 90, 60}, 0.26666666666666672, -120, -0.14999999999999999, 1651848242},
        {{90, 210, 300, 210, 210, 90}, 0.25000000000000006, -120, 0.10000000000000001, 703588178},
        {{90, 300, 300, 300, 240, 300}, 0.23333333333333339, -120, -0.14999999999999999, 1445414478},
        {{300, 60, 60, 210, 240, 180}, 0.21666666666666673, -120, -0.20000000000000001, 1397276748},
        {{300, 60, 240, 240, 180, 180}, 0.20000000000000007, -120, 0.049999999999999989, 692318438},
        {{300, 150, 150, 210, 210, 180}, 0.1833333333333334, -120, -1.3877787807814457e-17, 1332275575},
        {{270, 60, 60, 270, 150, 270}, 0.16666666666666674, -120, 0.099999999999999992, 486198837},
        {{240, 270, 120, 300, 210, 180}, 0.15000000000000008, -120, 0.29999999999999999, 972103580},
        {{270, 120, 180, 150, 90, 120}, 0.13333333333333341, -120, 0.40000000000000002, 56750687},
        {{210, 300, 180, 180, 60, 270}, 0.11666666666666675, -120, 0.65000000000000002, 990771832},
        {{180, 150, 180, 150, 90, 240}, 0.10000000000000009, -120, 0.45000000000000001, 1965402307},
        {{90, 240, 270, 300, 240, 90}, 0.083333333333333426, -120, 0.69999999999999996, 746692247},
        {{60, 180, 60, 300, 60, 300}, 0.066666666666666763, -120, 0.59999999999999998, 1503360016},
        {{150, 60, 150, 240, 210, 150}, 0.0500000000000001, -120, 0.5, 1788113368},
        {{60, 60, 180, 210, 120, 240}, 0.033333333333333437, -120, 0.59999999999999998, 1058636847},
        {{300, 270, 60, 90, 150, 300}, 0.016666666666666771, -120, 0.80000000000000004, 321339520},
    };
    static const double kWindFromTheEdge[] = {
        0.78000000000000003, 0.92999999999999994, 0.88, 0.92999999999999994, 1, 1,
        0.92999999999999994, 0.92999999999999994};

    MainState& m = toPlay();
    steps(2); // past the first play step, which only clears `starting`
    ASSERT_FALSE(m.starting);
    m.airTimer = 0.01;
    m.airSpeed->set_x(0);
    QdrG::random->set_currentSeed(20261215);
    int i = 0;
    for (const Step& want : kRecorded) {
        step();
        for (int s = 0; s < 6; ++s) {
            ASSERT_EQ(m.strobes[s]->angularVelocity, want.spins[s]) << i;
        }
        ASSERT_NEAR(m.airTimer, want.airTimer, 1e-12) << i;
        ASSERT_EQ(m.airSpeed->get_y(), want.windY) << i;
        ASSERT_NEAR(m.airSpeed->get_x(), want.windX, 1e-12) << i;
        ASSERT_EQ(QdrG::random->get_currentSeed(), want.seedAfter) << i;
        ++i;
    }
    QdrG::random->set_currentSeed(7);
    for (double want : kWindFromTheEdge) {
        m.airSpeed->set_x(0.98);
        step();
        ASSERT_NEAR(m.airSpeed->get_x(), want, 1e-12) << i;
        ASSERT_LE(m.airSpeed->get_x(), 1.0);
        ++i;
    }
}

TEST_F(MainPlayTest, AMissAtTheBottomEndsTheGameAndARetryStartsAfresh) {
    MainState& m = toPlay();
    const qdr::Ref<QdrSound> music = QdrG::sound->music;
    steps(30);
    m.ratingValue = 3;
    m.multiValue = 4;
    m.badButton();
    EXPECT_EQ(m.ratingValue, 0);
    EXPECT_TRUE(m.gameOver);
    EXPECT_EQ(m.multiValue, 4) << "the game-over miss changes nothing else";
    EXPECT_TRUE(m.gameOverLogo->get_visible());
    EXPECT_TRUE(m.txtRetry->get_visible());
    // Another miss after the end changes nothing: one fade, one voice.
    m.badButton();
    m.triggerGameOver();
    const char* voice = "assets/sounds/vroomcade-15-game-over-yeah1.wav";
    const std::size_t arrowsAtEnd = m.PreLeftBeats.size();
    int frames = 0;
    while (!m.readyForRetry && frames < 200) {
        if (frames == 30) {
            // A confirm before the prompt has faded in does nothing and is not remembered.
            tap(SDLK_RETURN);
            frames += 2;
        }
        step();
        ++frames;
        EXPECT_EQ(playing(voice), music->get_volume() > 0 ? 0 : playing(voice));
    }
    EXPECT_NEAR(frames / 60.0, 1.32, 0.1);
    EXPECT_DOUBLE_EQ(m.txtRetry->get_alpha(), 1);
    EXPECT_DOUBLE_EQ(music->get_volume(), 0);
    EXPECT_TRUE(music->get_playing()) << "the music runs on, silent";
    EXPECT_EQ(playing(voice), 1);
    EXPECT_EQ(m.PreLeftBeats.size(), arrowsAtEnd) << "no arrows after the end";
    EXPECT_EQ(QdrG::get_state(), &m);

    MainState* old = &m;
    tap(SDLK_RETURN);
    tap(SDLK_SPACE); // during the fade: no second fade
    MainState* fresh = nullptr;
    ASSERT_TRUE(stepUntil(
        [&] {
            fresh = current();
            return fresh && fresh != old;
        },
        60));
    EXPECT_EQ(fresh->ratingValue, 20);
    EXPECT_EQ(fresh->scoreValue, 0);
    EXPECT_EQ(fresh->multiValue, 1);
    EXPECT_TRUE(fresh->preGame);
    EXPECT_FALSE(fresh->gameOver);
    EXPECT_EQ(QdrG::sound->music, music);
    EXPECT_DOUBLE_EQ(music->get_volume(), 0);
    steps(3);
    EXPECT_EQ(current(), fresh);
    EXPECT_EQ(fresh->torso.size(), 10u);
    EXPECT_EQ(QdrPhysSpace::space->get_constraints().get_length(), 43);
}

TEST_F(MainPlayTest, GameOverFadesTheMusicOutByItsOwnFadeOverOneStillRunning) {
    MainState& m = toPlay();
    noBeats(m);
    const qdr::Ref<QdrSound> music = QdrG::sound->music;
    ASSERT_TRUE(music);
    // A slow fade-in is still lifting the music when the game ends.
    music->fadeIn(5, 0, 1);
    const qdr::Ref<QdrTween> rising = music->fadeTween;
    ASSERT_TRUE(rising);
    steps(30);
    const double atEnd = music->get_volume();
    EXPECT_GT(atEnd, 0.05);
    m.triggerGameOver();
    ASSERT_TRUE(music->fadeTween);
    EXPECT_NE(music->fadeTween, rising) << "the game over's fade is the music's own";
    const char* voice = "assets/sounds/vroomcade-15-game-over-yeah1.wav";
    double last = atEnd;
    // One second, a step's rounding either way.
    for (int i = 0; i < 61; ++i) {
        step();
        EXPECT_LE(music->get_volume(), last) << "the cancelled fade-in lifts nothing, step " << i;
        last = music->get_volume();
    }
    EXPECT_DOUBLE_EQ(music->get_volume(), 0);
    steps(1);
    EXPECT_EQ(playing(voice), 1) << "the voice follows the fade";
    // 2.5 s after the fade-in began, and long after: silent.
    steps(58);
    EXPECT_DOUBLE_EQ(music->get_volume(), 0);
    steps(180);
    EXPECT_DOUBLE_EQ(music->get_volume(), 0);
    EXPECT_TRUE(music->get_playing());
}

// Set in the copy of this program that MainPlayPictures starts.
constexpr const char* kWindowChild = "QDR_PLAY_WINDOW_CHILD";

// The game drawn into a real offscreen window of the program's size, each step rendered. That window lives
// to the end of its process and no headless platform may open beside it, so these tests run in a copy of
// this program (MainPlayPictures starts it) and skip elsewhere.
class PlayWindow : public WindowGameFixture<1280, 720> {
protected:
    void SetUp() override {
        if (!std::getenv(kWindowChild)) {
            GTEST_SKIP() << "started by MainPlayPictures only";
        }
        app();
        platform::Lib::current()->removeChildren();
        setUpGameAssetsAndClasses();
        GameFixture::SetUp();
        platform::SoundMixer::set_manualMode(true);
    }
    void TearDown() override {
        if (std::getenv(kWindowChild)) {
            GameFixture::TearDown();
            QdrPhysSpace::onStateSwitch();
            Reg::djColorID = 0;
            platform::SoundMixer::set_manualMode(false);
            platform::Font::clearRegistry();
        }
    }
    void step() {
        app().pumpEvents();
        platform::SoundMixer::pump(735);
        platform::SoundMixer::poll();
        GameFixture::frame(1000.0 / 60);
        app().renderStage();
    }
    void tap(SDL_Keycode sym) {
        pushKey(true, sym);
        step();
        pushKey(false, sym);
        step();
    }
    MainState* current() const { return dynamic_cast<MainState*>(QdrG::get_state()); }
};

class MainPlayWindowTest : public PlayDriver<PlayWindow> {};

// After play's first frames every picture the state shows (decoded from the program's own bytes) was
// uploaded without being decoded again, holds no CPU pixels, and holds in its texture no more than the part
// around its showing texels: a change that decodes a picture again in play, or keeps it whole, fails here.
TEST_F(MainPlayWindowTest, ThePicturesShownInPlayAreUploadedOnceAsTheirPartsWithoutPixels) {
    MainState& m = toPlay();
    for (int i = 0; i < 30; ++i) {
        step();
    }
    std::map<platform::BitmapData*, std::string> shown;
    m.forEachExists(
        [&](const qdr::Ref<QdrBasic>& b) {
            auto* s = dynamic_cast<QdrSprite*>(b.get());
            const QdrGraphic* g = s ? s->get_graphic().get() : nullptr;
            if (s && s->get_visible() && s->get_alpha() > 0 && g && g->bitmap &&
                (g->assetsKey || g->assetsClass) && g->bitmap->get_textureSlot()) {
                shown.emplace(g->bitmap.get(),
                              g->assetsKey.value_or(g->assetsClass ? g->assetsClass->get_name() : ""));
            }
        },
        true);
    EXPECT_GE(shown.size(), 10u);
    for (const auto& [bitmap, name] : shown) {
        SCOPED_TRACE(name);
        EXPECT_EQ(bitmap->redecodeCount(), 0) << "decoded again";
        EXPECT_FALSE(bitmap->hasResidentPixels()) << "holds its CPU pixels";
    }
    // Last: finding the part reads the pixels, which decodes them again.
    platform::GLApi& gl = platform::GLApi::get();
    for (const auto& [bitmap, name] : shown) {
        SCOPED_TRACE(name);
        const platform::TextureSource::TexelFrame part = platform::TextureResidency::partAround(
            platform::TexturePixels::of(*bitmap).visible(), bitmap->get_width(), bitmap->get_height());
        GLint size[2] = {0, 0};
        gl.BindTexture(GL_TEXTURE_2D, app().renderer()->textureOf(*bitmap));
        gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &size[0]);
        gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &size[1]);
        EXPECT_EQ(size[0], part.width) << "uploaded whole where a part serves";
        EXPECT_EQ(size[1], part.height);
    }
}

// The window check above, in a copy of this program of its own.
TEST(MainPlayPictures, StayUploadedAsTheirPartsWithoutPixelsThroughPlay) {
    EXPECT_EQ(testsupport::runThisProgram("MainPlayWindowTest.*", {{kWindowChild, "1"}}), 0);
}

} // namespace
