#include "game/ApplicationMain.h"
#include "engine/QdrG.h"
#include "engine/QdrGame.h"
#include "engine/system/QdrSplash.h"
#include "game/DocumentClass.h"
#include "game/IntroState.h"
#include "platform/display/LoaderInfo.h"
#include "platform/display/MovieClip.h"
#include "platform/system/Lib.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class ApplicationMainTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Lib::set_timerFunction([this] { return now; });
        ApplicationMain::registerClasses();
        QdrG::staticInit();
    }
    void TearDown() override {
        platform::Lib::current()->removeChildren();
        if (QdrG::get_state()) {
            QdrG::get_state()->destroy();
        }
        QdrG::shutdown();
        platform::Lib::set_timerFunction(nullptr);
    }
    void frame(double ms) {
        now += ms;
        platform::Lib::stage().dispatchEnterFrame();
    }
    double now = 0;
};

} // namespace

TEST_F(ApplicationMainTest, StageReadyRunsThroughMainAndTheSplashIntoTheIntro) {
    ApplicationMain::onStageReady();
    ASSERT_EQ(platform::Lib::current()->get_numChildren(), 1);
    ASSERT_TRUE(QdrG::game);
    EXPECT_EQ(QdrG::width, platform::Lib::stage().get_stageWidth());
    EXPECT_EQ(QdrG::height, platform::Lib::stage().get_stageHeight());
    EXPECT_NE(dynamic_cast<QdrSplash*>(QdrG::get_state()), nullptr);
    frame(0);
    // The splash draws its logo, holds it and hands over after about 3.64 s.
    for (int i = 0; i < 400 && dynamic_cast<QdrSplash*>(QdrG::get_state()); ++i) {
        frame(17);
    }
    frame(17);
    EXPECT_NE(dynamic_cast<IntroState*>(QdrG::get_state()), nullptr);
    EXPECT_EQ(platform::Lib::stage().get_frameRate(), 60);
}

TEST_F(ApplicationMainTest, StageReadyGivesTheRootClipALoaderInfoOfItsOwn) {
    const Ref<platform::MovieClip>& root = platform::Lib::current();
    root->set_loaderInfo(nullptr);
    ApplicationMain::onStageReady();
    const Ref<platform::LoaderInfo> info = root->get_loaderInfo();
    ASSERT_TRUE(info);
    EXPECT_NE(platform::LoaderInfo::create(), info);
}

TEST_F(ApplicationMainTest, DocumentClassAnswersTheStageBeforeItIsOnTheList) {
    Ref<DocumentClass> doc = qdr::make<DocumentClass>();
    EXPECT_EQ(doc->get_stage(), &platform::Lib::stage());
}

TEST(ApplicationMainDeathTest, StartUpErrorShowsTheBoxAndExitsWithMinusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
            std::exit(ApplicationMain::processEntry());
        },
        ::testing::ExitedWithCode(255), "Error: ");
}
