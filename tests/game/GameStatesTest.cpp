#include "catalogue/DefaultAssetLibrary.h"
#include "engine/QdrG.h"
#include "engine/QdrGame.h"
#include "game/ApplicationMain.h"
#include "game/Credits.h"
#include "game/EmbeddedCatalogue.h"
#include "game/IntroState.h"
#include "game/MainState.h"
#include "platform/assets/Assets.h"
#include "platform/core/FramePoll.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/media/SoundMixer.h"
#include "platform/system/Application.h"
#include "platform/system/Lib.h"
#include "platform/text/Font.h"
#include "tests/game/MainStateFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(MainStateBeats, ThinningKeepsBeatsMoreThanASecondApart) {
    struct Case {
        const char* text;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"5.057000\t5.057000\tB\r\n5.757000\t5.757000\tB\r\n5.882000\t5.882000\tB\r\n6.712000\t6."
         "712000\tB\r\n",
         {"5.057000", "6.712000"}},
        {"0.5\t0.5\tB\n1.000001\t1\tB\n", {"1.000001"}},
        {"1.0\tx\n", {}},
        // CR, LF and CR LF all end a line; spaces and tabs beside a break go with it.
        {"2.5\tB  \r3.6\tB\n \t4.7\tB\r\n", {"2.5", "3.6", "4.7"}},
        // A leading tab keeps an empty first field on the very first line only.
        {"\t2.5\tB\n", {}},
        {"B\tB\n\n\n7.25", {"7.25"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MainState::readBeats(c.text), c.kept) << c.text;
    }
    // The longest leading decimal number: no hexadecimal, no words for infinity or NaN.
    struct Number {
        const char* field;
        double value; // NaN: none
    };
    const double none = std::nan("");
    const Number numbers[] = {
        {"5.057000", 5.057}, {"  -2.5x", -2.5}, {"+7", 7},      {".5", 0.5}, {"5.", 5},
        {"1e2", 100},        {"1e", 1},         {"2E-1B", 0.2}, {"0x10", 0}, {"inf", none},
        {"nan", none},       {"B", none},       {"", none},     {".", none}, {"-", none},
    };
    for (const Number& n : numbers) {
        const double v = MainState::beatTime(n.field);
        if (std::isnan(n.value)) {
            EXPECT_TRUE(std::isnan(v)) << n.field;
        } else {
            EXPECT_DOUBLE_EQ(v, n.value) << n.field;
        }
    }
}

using GameStatesTest = MainStateFixture;

TEST_F(GameStatesTest, BothShippedBeatListsKeepSixtySixBeats) {
    start(QdrClass::of<MainState>());
    step();
    step();
    auto* main = dynamic_cast<MainState*>(QdrG::get_state());
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->BaseLeftBeats.size(), 66u);
    ASSERT_EQ(main->BaseRightBeats.size(), 66u);
    EXPECT_EQ(main->BaseLeftBeats.front(), "5.057000");
    EXPECT_NEAR(MainState::beatTime(main->BaseLeftBeats.back()), 122.579, 1e-9);
    EXPECT_NEAR(MainState::beatTime(main->BaseRightBeats.back()), 122.589, 1e-9);
    EXPECT_TRUE(main->PreLeftBeats.empty());
    EXPECT_TRUE(main->LeftBeats.empty());
    ASSERT_EQ(main->strobes.size(), 6u);
    for (const auto& s : main->strobes) {
        EXPECT_FALSE(s->get_visible());
        EXPECT_GE(s->angularVelocity, 60);
        EXPECT_LE(s->angularVelocity, 300);
    }
    EXPECT_TRUE(main->strobes[3]->get_flipX());
}

TEST_F(GameStatesTest, IntroFadesTheLogosInTurnThenSwitchesOnce) {
    start(QdrClass::of<IntroState>());
    step();
    step();
    auto* intro = dynamic_cast<IntroState*>(QdrG::get_state());
    ASSERT_NE(intro, nullptr);
    qdr::Ref<QdrSprite> madeIn = intro->madeIn;
    qdr::Ref<QdrSprite> pvx = intro->pvx;
    ASSERT_TRUE(madeIn && pvx);
    const double jingle = platform::Assets::getSound(IntroState::JINGLE)->get_length() / 1000.0;
    ASSERT_GT(jingle, 0);

    int frames = 0;
    int switches = 0;
    double maxMadeIn = 0;
    double maxPvx = 0;
    const double limit = (6 + jingle + 1) * 60;
    while (frames < limit && dynamic_cast<IntroState*>(QdrG::get_state())) {
        step();
        ++frames;
        EXPECT_FALSE(madeIn->get_alpha() > 0 && pvx->get_alpha() > 0) << "both logos at frame " << frames;
        maxMadeIn = std::max(maxMadeIn, madeIn->get_alpha());
        maxPvx = std::max(maxPvx, pvx->get_alpha());
    }
    if (dynamic_cast<MainState*>(QdrG::get_state())) {
        ++switches;
    }
    EXPECT_EQ(switches, 1);
    EXPECT_DOUBLE_EQ(maxMadeIn, 1);
    EXPECT_DOUBLE_EQ(maxPvx, 1);
    // Six seconds of fades and holds plus the jingle, within a few frames of the engine's stepping.
    EXPECT_NEAR(frames / 60.0, 6 + jingle, 0.1);
    QdrState* main = QdrG::get_state();
    for (int i = 0; i < 30; ++i) {
        step();
    }
    EXPECT_EQ(QdrG::get_state(), main);
}

// The program's library, counting the gets and loads of the music that reach it.
class MusicCountingLibrary : public qdr::DefaultAssetLibrary {
public:
    qdr::Ref<platform::Sound> getMusic(const std::string& id) override {
        count(id); // getSound comes here too
        return qdr::DefaultAssetLibrary::getMusic(id);
    }
    void loadMusic(const std::string& id, const Handler<platform::Sound>& handler) override {
        count(id);
        qdr::DefaultAssetLibrary::loadMusic(id, handler);
    }
    void loadSound(const std::string& id, const Handler<platform::Sound>& handler) override {
        count(id);
        qdr::DefaultAssetLibrary::loadSound(id, handler);
    }
    int musicLoads = 0;

private:
    void count(const std::string& id) { musicLoads += id == MainState::MUSIC ? 1 : 0; }
};

// Play, then two retries, each playing again: the music reaches the library once, for the first play,
// and every play starts that sound. With the polls the loader thread decodes it; without them (no thread)
// the wait at the start does.
TEST_F(GameStatesTest, TwoRetriesLoadTheMusicOnce) {
    for (const bool polls : {true, false}) {
        SCOPED_TRACE(polls ? "loader thread" : "no loader thread");
        const auto library = qdr::make<MusicCountingLibrary>();
        platform::Assets::registerLibrary("default", library); // drops what the cache held of the old one
        start(QdrClass::of<MainState>());
        step();
        std::vector<qdr::Ref<platform::Sound>> played;
        for (int play = 0; play < 3; ++play) {
            SCOPED_TRACE(play);
            MainState* main = current();
            ASSERT_TRUE(main);
            main->startGame();
            for (int i = 0; i < 120 && main->preGame; ++i) {
                if (polls) {
                    platform::FramePoll::runAll(); // as each frame runs them
                }
                step();
            }
            ASSERT_FALSE(main->preGame);
            ASSERT_TRUE(QdrG::sound->music);
            played.push_back(QdrG::sound->music->get_sound());
            QdrG::resetState(); // what a confirmed retry does
            for (int i = 0; i < 3 && current() == main; ++i) {
                step();
            }
            ASSERT_NE(current(), main);
        }
        EXPECT_EQ(library->musicLoads, 1);
        ASSERT_TRUE(played[0]);
        EXPECT_EQ(played[1], played[0]);
        EXPECT_EQ(played[2], played[0]);
        // What the fixture does between tests, so that the next run starts as this one did.
        stop();
        QdrG::shutdown();
        QdrPhysSpace::onStateSwitch();
        QdrG::staticInit();
        qdr::DefaultAssetLibrary::stopLoader();
    }
    platform::Assets::registerLibrary("default", qdr::make<qdr::DefaultAssetLibrary>());
}

} // namespace

namespace {

class CreditsTest : public MainStateFixture {
protected:
    void key(const char* type, int code) {
        platform::Lib::injectEvent(std::make_unique<platform::KeyboardEvent>(type, code, 0));
        app->pumpEvents();
        step();
    }
};

TEST_F(CreditsTest, OpensOverTheMenuAndClosesOnTheStepAKeyIsReleased) {
    start(QdrClass::of<MainState>());
    step();
    step();
    QdrState* main = QdrG::get_state();
    ASSERT_NE(dynamic_cast<MainState*>(main), nullptr);
    main->openSubState(qdr::make<Credits>());
    step();
    ASSERT_NE(dynamic_cast<Credits*>(main->subState.get()), nullptr);
    key(platform::KeyboardEvent::KEY_DOWN, 65); // A: not a closing key
    key(platform::KeyboardEvent::KEY_UP, 65);
    step();
    EXPECT_NE(main->subState, nullptr);
    key(platform::KeyboardEvent::KEY_DOWN, 32); // SPACE held: still open
    step();
    EXPECT_NE(main->subState, nullptr);
    key(platform::KeyboardEvent::KEY_UP, 32);
    step();
    EXPECT_EQ(main->subState, nullptr);
}

} // namespace
