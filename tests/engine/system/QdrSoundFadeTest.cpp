/*
 * Checks how a sound's volume fades run, end and replace each other, with time moved by hand. One
 * fixture runs a whole game, where a step mixes a frame of audio and then advances the engine, so
 * a volume change is heard one frame later. The other installs its own tween manager as the global
 * one and updates it in seconds, which gives exact values without a game.
 */
#include "engine/QdrG.h"
#include "engine/system/QdrSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/tweens/QdrTween.h"
#include "engine/tweens/QdrTweenManager.h"
#include "platform/media/SoundMixer.h"
#include "tests/support/GameFixture.h"
#include "tests/support/SoundFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using soundfix::constantSound;

namespace {

float loudest(const std::vector<float>& out) {
    float m = 0;
    for (float v : out) {
        m = std::max(m, std::fabs(v));
    }
    return m;
}

// Fades through the running game: the tween manager advances in engine time, the mixer by hand.
class SoundFadeGameTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        platform::SoundMixer::set_manualMode(true);
        platform::SoundMixer::stopAll();
        start(QdrClass::of<QdrState>());
        step();
    }
    void TearDown() override {
        platform::SoundMixer::stopAll();
        GameFixture::TearDown();
        platform::SoundMixer::set_manualMode(false);
    }
    // One 60 Hz frame: mix it, deliver completions, step the engine; returns what was mixed.
    std::vector<float> step() {
        // 735 frames are 44100 / 60. Mixing comes before the engine step, so it uses the volume
        // the previous step left.
        std::vector<float> out = platform::SoundMixer::pump(735);
        platform::SoundMixer::poll();
        frame(1000.0 / 60);
        return out;
    }
};

TEST_F(SoundFadeGameTest, FadeToZeroOverOneSecondIsSilentAfterOneSecond) {
    // Three seconds of sound outlast the fade, so the silence checked at the end comes from the
    // volume and not from the sound running out.
    qdr::Ref<QdrSound> s = QdrG::sound->load(constantSound(44100 * 3));
    ASSERT_TRUE(s);
    s->play();
    int completions = 0;
    s->fadeOut(1, 0, [&](QdrTween&) { ++completions; });
    ASSERT_TRUE(s->fadeTween);
    EXPECT_NEAR(loudest(step()), 0.5, 1e-6) << "the first frame mixes before the first tween step";
    for (int i = 1; i < 30; ++i) {
        step();
    }
    EXPECT_NEAR(s->get_volume(), 0.5, 1e-9) << "half way after half a second";
    EXPECT_NEAR(loudest(step()), 0.25, 1e-6);
    // 31 steps have run by here, and these 29 bring the total to 60, a full second. The last of
    // them still mixes at a volume of 1/60.
    for (int i = 31; i < 60; ++i) {
        EXPECT_GT(loudest(step()), 0.0f) << "frame " << i;
    }
    EXPECT_EQ(s->get_volume(), 0);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(loudest(step()), 0.0f) << "silent once a second of engine time has passed";
    EXPECT_TRUE(s->get_playing()) << "a fade only changes the volume";
    EXPECT_EQ(completions, 1);
}

TEST_F(SoundFadeGameTest, FadeInStartsTheSoundAndFollowsTheTimeScale) {
    qdr::Ref<QdrSound> s = QdrG::sound->load(constantSound(44100 * 3));
    ASSERT_TRUE(s);
    QdrG::timeScale = 0.5;
    s->fadeIn(1, 0.2, 0.6);
    EXPECT_TRUE(s->get_playing());
    for (int i = 0; i < 60; ++i) {
        step();
    }
    // Half the fade has run: 0.2 + 0.5 * (0.6 - 0.2) = 0.4.
    EXPECT_NEAR(s->get_volume(), 0.4, 1e-9) << "one real second is half a second of engine time";
    for (int i = 0; i < 60; ++i) {
        step();
    }
    EXPECT_DOUBLE_EQ(s->get_volume(), 0.6);
    // The scale is static, so it is put back by hand.
    QdrG::timeScale = 1;
}

class SoundFadeTest : public soundfix::MixerFixture {
protected:
    void SetUp() override {
        MixerFixture::SetUp();
        manager = qdr::make<QdrTweenManager>();
        QdrTween::globalManager() = manager;
    }
    void TearDown() override {
        // The global is cleared before the manager is destroyed, so no fade can start on a
        // destroyed manager.
        QdrTween::globalManager() = nullptr;
        manager->destroy();
        manager = nullptr;
        MixerFixture::TearDown();
    }
    qdr::Ref<QdrSound> loaded() {
        qdr::Ref<QdrSound> s = qdr::make<QdrSound>();
        s->loadEmbedded(constantSound(44100));
        return s;
    }
    qdr::Ref<QdrTweenManager> manager;
};

TEST_F(SoundFadeTest, ANewFadeReplacesTheRunningOne) {
    qdr::Ref<QdrSound> s = loaded();
    s->play();
    s->fadeOut(2);
    // Holding a reference keeps the first tween's memory in use, so the new tween cannot get the
    // same address and pass for it.
    qdr::Ref<QdrTween> first = s->fadeTween;
    s->fadeOut(1, 0.5);
    EXPECT_NE(s->fadeTween, first);
    EXPECT_EQ(manager->get_tweens().size(), 1u) << "starting a fade cancels the last one";
    manager->update(0.5);
    EXPECT_DOUBLE_EQ(s->get_volume(), 0.75) << "from the volume at the start, down to 0.5";
    s->set_volume(0.2);
    s->fadeIn(1, 0.4, 0.8);
    EXPECT_EQ(manager->get_tweens().size(), 1u);
    manager->update(0.25);
    // 0.4 + 0.25 * (0.8 - 0.4) = 0.5; the 0.2 set just before plays no part.
    EXPECT_DOUBLE_EQ(s->get_volume(), 0.5) << "a fade in runs from its own start value";
}

TEST_F(SoundFadeTest, FadeValuesAreClampedLikeAnyVolume) {
    qdr::Ref<QdrSound> s = loaded();
    s->fadeIn(1, -1, 3);
    // The raw value is -1 + 0.25 * 4 = 0 here and -1 + 0.75 * 4 = 2 after the next update, which
    // is stored as 1.
    manager->update(0.25);
    EXPECT_EQ(s->get_volume(), 0);
    manager->update(0.5);
    EXPECT_EQ(s->get_volume(), 1);
    EXPECT_EQ(s->get_transform()->volume, 1);
}

TEST_F(SoundFadeTest, DestroyOrReleaseEndsTheFade) {
    qdr::Ref<QdrSound> s = loaded();
    s->play();
    s->fadeOut(1);
    s->destroy();
    EXPECT_TRUE(manager->get_tweens().empty()) << "a destroyed sound's fade is cancelled";
    EXPECT_EQ(s->fadeTween, nullptr);
    manager->update(0.5);

    qdr::Ref<QdrSound> dropped = loaded();
    dropped->play();
    dropped->fadeOut(1);
    ASSERT_EQ(manager->get_tweens().size(), 1u);
    // A fade that held a counted reference to its sound would keep it alive past this point and
    // leave its tween in the manager.
    dropped = nullptr;
    EXPECT_TRUE(manager->get_tweens().empty()) << "the fade does not keep the sound, nor outlive it";
    manager->update(0.5);

    qdr::Ref<QdrSound> once = loaded();
    once->autoDestroy = true;
    once->play();
    once->fadeOut(1);
    once->stop();
    EXPECT_FALSE(once->get_exists());
    EXPECT_TRUE(manager->get_tweens().empty()) << "an auto-destroyed ending resets the sound, fade included";
}

TEST_F(SoundFadeTest, WithoutATweenManagerAFadeDoesNothing) {
    QdrTween::globalManager() = nullptr;
    qdr::Ref<QdrSound> s = loaded();
    // Playback still starts, but the volume stays at 1 instead of taking the start value 0.3.
    s->fadeIn(1, 0.3, 1);
    EXPECT_TRUE(s->get_playing());
    EXPECT_EQ(s->fadeTween, nullptr);
    EXPECT_EQ(s->get_volume(), 1);
}

} // namespace
