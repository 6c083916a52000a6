#include "tests/support/ArrowTiming.h"
#include "catalogue/DefaultAssetLibrary.h"
#include "engine/QdrG.h"
#include "engine/system/QdrSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "game/ApplicationMain.h"
#include "game/EmbeddedCatalogue.h"
#include "game/MainState.h"
#include "platform/assets/Assets.h"
#include "platform/media/SoundMixer.h"
#include "platform/text/Font.h"
#include "tests/game/GameAssetsSetUp.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

// The main state at 60 steps per second with the mixer pumped by hand, 735 samples (1/60 s) per frame,
// so the music's position follows the game's clock exactly.
class ArrowTimingTest : public GameFixture {
protected:
    void SetUp() override {
        setUpGameAssetsAndClasses();
        GameFixture::SetUp();
        platform::SoundMixer::set_manualMode(true);
    }
    void TearDown() override {
        GameFixture::TearDown();
        // The looping music would play on into the next test.
        platform::SoundMixer::stopAll();
        platform::SoundMixer::set_manualMode(false);
        platform::Font::clearRegistry();
    }
    void step() {
        platform::SoundMixer::pump(735);
        platform::SoundMixer::poll();
        frame(1000.0 / 60);
    }
};

TEST_F(ArrowTimingTest, EveryArrowOfAPassSpawnsWithinOneStepOfItsTime) {
    start(QdrClass::of<MainState>());
    step();
    step();
    auto* main = dynamic_cast<MainState*>(QdrG::get_state());
    ASSERT_NE(main, nullptr);
    main->startGame();
    for (int i = 0; i < 200 && main->preGame; ++i) {
        step();
    }
    ASSERT_FALSE(main->preGame);
    ASSERT_TRUE(QdrG::sound->music);
    const double lengthS = QdrG::sound->music->get_length() / 1000.0;
    ASSERT_GT(lengthS, 123);

    const ArrowTiming timing = measureArrowTiming(
        *main, [this] { step(); }, static_cast<int>((lengthS + 2) * 60));
    std::cout << "arrow spawn offsets over one pass: " << timing.offsetsMs.size() << " arrows, max |offset| "
              << timing.maxAbs() << " ms, mean " << timing.mean() << " ms, earliest " << timing.min()
              << " ms\n";
    EXPECT_EQ(timing.offsetsMs.size(), main->BaseLeftBeats.size() + main->BaseRightBeats.size());
    EXPECT_LT(timing.maxAbs(), 1000.0 / 60);
    // Never ahead of the music: an arrow waits for its time.
    EXPECT_GE(timing.min(), 0);
}

} // namespace
