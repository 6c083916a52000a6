/*
 * Checks a sound's playback against a mixer that the tests pump by hand, so times, loop points and
 * volumes can be compared with exact frame counts. The mixer's channel carries the position; the
 * sound samples it in update(), which also applies end times and measures amplitude. Ends of
 * playback reach the sound when completions are delivered and may reset it, so the fixture's
 * step() pumps first and updates after. At 44100 frames a second, 4410 frames are 100 ms.
 */
#include "engine/system/QdrSound.h"

#include "engine/QdrObject.h"
#include "engine/system/QdrSoundGroup.h"
#include "platform/media/SoundDecoder.h"
#include "tests/support/ReadFile.h"
#include "tests/support/SoundFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

using soundfix::constantSound;
using soundfix::kFrameMs;

namespace {

// A test fixture's sound, decoded whole or streamed as the music is.
qdr::Ref<platform::Sound> oggSound(const char* name, bool streamed) {
    const char* dir = std::getenv("QDR_TEST_DATA");
    // Without the environment variable the path is relative to the directory the tests run in.
    const std::vector<std::uint8_t> bytes =
        readFile(std::string(dir ? dir : "tests/data") + "/sounds/" + name);
    // A limit of 0 makes even a short sound stream, while the largest size_t has it decoded whole.
    // A failed decode gives null, which the caller has to check.
    std::optional<platform::DecodeError> error;
    auto data =
        platform::SoundDecoder::decode(bytes, error, streamed ? 0 : std::numeric_limits<std::size_t>::max());
    return data ? platform::Sound::fromData(std::move(data)) : nullptr;
}

class QdrSoundTest : public soundfix::MixerFixture {
protected:
    // A loaded sound of `frames` frames.
    qdr::Ref<QdrSound> loaded(int frames = 44100, bool looped = false, bool autoDestroy = false,
                              QdrSound::Callback onComplete = nullptr) {
        qdr::Ref<QdrSound> s = qdr::make<QdrSound>();
        s->loadEmbedded(constantSound(frames), looped, autoDestroy, std::move(onComplete));
        return s;
    }
    // Mixes, delivers completions, then runs the sound's step, as the game loop would.
    void step(const qdr::Ref<QdrSound>& s, int frames) {
        pump(frames);
        // An end delivered by the pump can reset an autoDestroy sound, so whether it still exists
        // is asked after the pump and not before.
        if (s->get_exists() && s->get_active()) {
            s->update(1.0 / 60);
        }
    }
};

TEST_F(QdrSoundTest, NewSoundIsUnloadedAndSilent) {
    qdr::Ref<QdrSound> s = qdr::make<QdrSound>();
    EXPECT_FALSE(s->get_exists());
    EXPECT_FALSE(s->get_active());
    EXPECT_FALSE(s->get_visible());
    EXPECT_EQ(s->get_time(), 0);
    // Without loaded data the sound does not exist, and play() leaves it as it is instead of
    // failing.
    s->play();
    EXPECT_FALSE(s->get_playing()) << "a sound that does not exist does not play";
    EXPECT_EQ(s->toString(), "(playing: false | time: 0 | length: 0 | volume: 1)");
}

TEST_F(QdrSoundTest, TimeFollowsMixedFramesThroughPauseResumeAndStop) {
    qdr::Ref<QdrSound> s = loaded();
    EXPECT_DOUBLE_EQ(s->get_length(), 1000);
    s->play();
    EXPECT_TRUE(s->get_playing());
    EXPECT_TRUE(s->get_active());
    step(s, 4410);
    EXPECT_DOUBLE_EQ(s->get_time(), 100);
    // The channel stands at 110 ms after this pump, but the sound still reports its last sample of
    // 100.
    pump(441);
    EXPECT_DOUBLE_EQ(s->get_time(), 100) << "time is sampled only by update";
    s->update(0);
    EXPECT_DOUBLE_EQ(s->get_time(), 110);

    s->pause();
    EXPECT_FALSE(s->get_playing());
    EXPECT_TRUE(s->get_paused());
    EXPECT_DOUBLE_EQ(s->get_time(), 110);
    pump(4410);
    EXPECT_DOUBLE_EQ(s->get_time(), 110);
    s->set_time(300); // moves where resume continues
    s->resume();
    step(s, 4410);
    // 300 ms plus the 4410 frames just mixed. Without the set_time it would be 210.
    EXPECT_DOUBLE_EQ(s->get_time(), 400);

    s->stop();
    EXPECT_FALSE(s->get_playing());
    EXPECT_EQ(s->get_time(), 0);
    EXPECT_TRUE(s->get_exists()) << "stop without autoDestroy keeps the sound loaded";
    s->set_time(700); // stopped: no effect on the next play's start
    s->play(false, 200);
    step(s, 441);
    // 200 + 10, so neither the 700 set while stopped nor the position before stop() has survived.
    EXPECT_DOUBLE_EQ(s->get_time(), 210);
}

TEST_F(QdrSoundTest, PlayOnPlayingPausedAndForced) {
    qdr::Ref<QdrSound> s = loaded();
    s->play(false, 0, 900.0);
    step(s, 4410);
    // The first argument forces a restart. False leaves a playing sound alone, so the start at 500
    // is ignored and the old end time stays.
    s->play(false, 500);
    EXPECT_EQ(s->endTime, std::optional<double>(900.0)) << "play on a playing sound changes nothing";
    step(s, 441);
    EXPECT_DOUBLE_EQ(s->get_time(), 110);

    // A forced restart takes over its arguments, the omitted end time included, which clears the
    // 900.
    s->play(true, 500);
    EXPECT_FALSE(s->endTime.has_value());
    step(s, 441);
    EXPECT_DOUBLE_EQ(s->get_time(), 510);

    s->pause();
    // The start time 100 is ignored too: the pause was at 510, and 441 more frames give 520.
    s->play(false, 100);
    step(s, 441);
    EXPECT_DOUBLE_EQ(s->get_time(), 520) << "a paused sound continues from where it paused";
}

TEST_F(QdrSoundTest, OneShotCompletesWithOneCallback) {
    for (bool autoDestroy : {false, true}) {
        SCOPED_TRACE(autoDestroy ? "autoDestroy" : "kept");
        int calls = 0;
        qdr::Ref<QdrSound> s = loaded(1000, false, autoDestroy, [&] { ++calls; });
        s->play();
        step(s, 512);
        EXPECT_EQ(calls, 0);
        // 512 frames fall short of the sound's 1000, and these 1024 pass its end. The step after
        // this one would catch a second callback for the same end.
        step(s, 1024);
        step(s, 1024);
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(s->get_playing());
        EXPECT_EQ(s->get_time(), 0);
        EXPECT_EQ(s->get_exists(), !autoDestroy);
        EXPECT_EQ(platform::SoundMixer::get_channelCount(), 0);
        if (!autoDestroy) {
            s->play();
            EXPECT_TRUE(s->get_playing()) << "ready to play again";
            s->stop();
        }
    }
}

TEST_F(QdrSoundTest, LoopRestartsAtLoopTimeAndCallsBackEveryEnd) {
    int calls = 0;
    qdr::Ref<QdrSound> s = loaded(4410, true, false, [&] { ++calls; });
    // 20 ms are 882 frames, so a pass after the first covers 4410 - 882 = 3528 frames.
    s->loopTime = 20;
    s->play();
    step(s, 4410 + 100); // the end is mixed, it went on at 882 frames, the callback delivered
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(s->get_playing());
    step(s, 441);
    EXPECT_DOUBLE_EQ(s->get_time(), (882 + 100 + 441) * kFrameMs);
    // Starting from frame 1423 this runs to 5833, past the end once. Taking off a pass of 3528
    // gives 2305, and the 882 frames of the next step give 3187, the sum checked below.
    step(s, 4410);
    EXPECT_EQ(calls, 2);
    step(s, 882);
    EXPECT_DOUBLE_EQ(s->get_time(), (882 + 100 + 441 + 882 + 882) * kFrameMs);
}

// A looped sound goes on at loopTime in the sample after its end, its channel carrying the loop: across
// two loop points the mix is the sound's end, then the loop from loopTime twice over, as each part played
// once at the same pitch and volume mixes, for a sound decoded whole and one streamed, and for a loopTime
// given after play. Every end calls back once, time is back at loopTime after it, pitch and volume stay.
TEST_F(QdrSoundTest, ALoopGoesOnAtLoopTimeInTheSampleAfterTheEnd) {
    constexpr int kFrames = 11025; // 500 ms at 22050 Hz: at pitch 2, one source frame per mixed frame
    constexpr int kFrom = 10584;   // 480 ms
    constexpr int kPast = 300;
    constexpr double kSourceFrameMs = 1000.0 / 22050;
    struct Case {
        bool streamed;
        double loopTime;
        bool setAfterPlay;
    };
    for (Case c : {Case{false, 0, false}, Case{true, 0, false}, Case{false, 200, false},
                   Case{true, 200, false}, Case{false, 300, true}, Case{true, 300, true}}) {
        SCOPED_TRACE(testing::Message() << (c.streamed ? "streamed" : "whole") << ", loopTime " << c.loopTime
                                        << (c.setAfterPlay ? " given after play" : ""));
        const qdr::Ref<platform::Sound> sound = oggSound("tone440_mono_22050.ogg", c.streamed);
        ASSERT_TRUE(sound);
        ASSERT_EQ(sound->get_data()->streamed(), c.streamed);
        ASSERT_EQ(sound->get_data()->frames(), static_cast<std::size_t>(kFrames));
        // Rounds to a whole source frame: 200 ms is frame 4410 and 300 ms is frame 6615.
        const int loopAt = static_cast<int>(std::lround(c.loopTime / kSourceFrameMs));
        // Plays one stretch unlooped on a bare channel at the same pitch and volume, which gives
        // the samples the looped sound has to reproduce.
        auto part = [&](int from, int frames) {
            qdr::Ref<platform::SoundChannel> ch =
                sound->play(from * kSourceFrameMs, 0, platform::SoundTransform(0.5, 0));
            ch->set_pitch(2);
            std::vector<float> out = pump(frames);
            ch->stop();
            return out;
        };
        std::vector<float> expected = part(kFrom, kFrames - kFrom);
        // A braced list is evaluated from left to right, so the first part is played and stopped
        // before the second starts, and the two do not mix.
        for (const std::vector<float>& rest : {part(loopAt, kFrames - loopAt), part(loopAt, kPast)}) {
            expected.insert(expected.end(), rest.begin(), rest.end());
        }

        int calls = 0;
        qdr::Ref<QdrSound> s = qdr::make<QdrSound>();
        s->loadEmbedded(sound, true, false, [&] { ++calls; });
        s->set_volume(0.5);
        s->set_pitch(2);
        s->loopTime = c.setAfterPlay ? 0 : c.loopTime;
        s->play(false, kFrom * kSourceFrameMs);
        // In the late case the channel started with a loop time of 0. The first pump mixes 367
        // frames, short of the end at 441, so an update runs before the end and can still pass the
        // new value on.
        s->loopTime = c.loopTime;
        const qdr::Ref<platform::SoundChannel> channel = s->get_channel();
        ASSERT_TRUE(channel);
        std::vector<float> out;
        const int firstEnd = kFrames - kFrom;
        const int secondEnd = firstEnd + kFrames - loopAt;
        for (int mixed = 0; mixed < secondEnd + kPast;) {
            // Chunks of 367 frames put the loop points inside a chunk and not on its edge, so a
            // gap or a repeated sample at the join would show.
            const int n = std::min(secondEnd + kPast - mixed, 367);
            const std::vector<float> got = pump(n);
            out.insert(out.end(), got.begin(), got.end());
            s->update(1.0 / 60);
            mixed += n;
            SCOPED_TRACE(mixed);
            // Each comparison adds 1 once its end has been mixed, so the expected count goes from
            // 0 to 1 to 2.
            EXPECT_EQ(calls, (mixed >= firstEnd) + (mixed >= secondEnd));
            // Past the first end the position wraps over the looped stretch. With a loop time of
            // 200, 734 mixed frames are 293 past the end at 441, which gives source frame 4410 +
            // 293 = 4703.
            const int at =
                mixed < firstEnd ? kFrom + mixed : loopAt + (mixed - firstEnd) % (kFrames - loopAt);
            EXPECT_DOUBLE_EQ(s->get_time(), at * 1000.0 / 22050);
        }
        // The sizes must agree first, since mismatch reads as many expected samples as out holds.
        ASSERT_EQ(out.size(), expected.size());
        EXPECT_EQ(std::mismatch(out.begin(), out.end(), expected.begin()).first - out.begin(),
                  static_cast<std::ptrdiff_t>(out.size()))
            << "the first sample that differs";
        EXPECT_TRUE(s->get_playing());
        EXPECT_EQ(s->get_channel(), channel) << "the channel carries the loop";
        EXPECT_EQ(s->get_pitch(), 2);
        EXPECT_EQ(channel->get_pitch(), 2);
        EXPECT_DOUBLE_EQ(s->get_transform()->volume, 0.5);
        s->stop();
    }
}

// Made unlooped while it plays, a looped sound stops at its end with one last callback; made so too late
// for its channel (after the last update before the end), the end stops it all the same, a little of the
// loop heard. Made looped while it plays, a sound goes on at its end.
TEST_F(QdrSoundTest, LoopedChangedWhilePlayingTakesEffectAtTheEnd) {
    struct Case {
        const char* name;
        bool loopedFirst;
        bool told; // an update runs between the change and the end
        int audible;
    };
    for (Case c : {Case{"unlooped in time", true, true, 1205}, Case{"unlooped too late", true, false, 2000},
                   Case{"looped in time", false, true, 2000}}) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        qdr::Ref<QdrSound> s = loaded(4410, c.loopedFirst, false, [&] { ++calls; });
        s->play(false, 50); // 2205 frames before the end
        step(s, 1000);
        s->looped = !c.loopedFirst;
        if (c.told) {
            s->update(0);
        }
        // 1205 frames remain before the end. A channel that knows it is unlooped goes silent after
        // them; one still looping fills all 2000, and the sound stops it when the end is delivered
        // after the mix.
        std::vector<float> out = pump(2000);
        int audible = 0;
        // Stepping by 2 counts frames by their left sample alone.
        for (std::size_t i = 0; i < out.size(); i += 2) {
            audible += out[i] != 0;
        }
        EXPECT_EQ(audible, c.audible);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(s->get_playing(), !c.loopedFirst);
        EXPECT_EQ(platform::SoundMixer::get_channelCount(), c.loopedFirst ? 0 : 1);
        if (c.loopedFirst) {
            EXPECT_EQ(s->get_time(), 0);
        } else {
            s->update(0);
            // 2000 - 1205 = 795 frames into the second pass, which starts at 0 because loopTime
            // was not set.
            EXPECT_DOUBLE_EQ(s->get_time(), 795 * kFrameMs);
        }
        s->stop();
    }
}

TEST_F(QdrSoundTest, EndTimeEndsAtTheFirstUpdateAtOrAfterIt) {
    int calls = 0;
    qdr::Ref<QdrSound> s = loaded(44100, false, false, [&] { ++calls; });
    s->play(false, 0, 200.0);
    step(s, 8379); // 190 ms
    EXPECT_TRUE(s->get_playing());
    // The end time is compared in update(), not in the mixer, so the sound plays on past 200 ms
    // until this update sees 210.
    step(s, 882); // 210 ms
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(s->get_playing());
    EXPECT_EQ(s->get_time(), 0);
}

TEST_F(QdrSoundTest, OutputVolumeFromOwnVolumeGroupAndPan) {
    qdr::Ref<QdrSound> s = loaded();
    struct Case {
        double set;
        double stored;
    };
    // NaN is not equal to itself, so the check of the return value leaves it out, and the plain
    // call that follows sets it. It is stored as 0.
    for (Case c : {Case{1.5, 1}, Case{-1, 0}, Case{0.25, 0.25}, Case{std::nan(""), 0}}) {
        EXPECT_TRUE(std::isnan(c.set) || s->set_volume(c.set) == c.set) << "returns the value unclamped";
        s->set_volume(c.set);
        EXPECT_EQ(s->get_volume(), c.stored);
        EXPECT_EQ(s->get_transform()->volume, c.stored);
    }
    s->set_volume(1);
    qdr::Ref<QdrSoundGroup> group = qdr::make<QdrSoundGroup>();
    EXPECT_TRUE(group->add(s));
    EXPECT_FALSE(group->add(s));
    EXPECT_EQ(group->sounds.size(), 1u);
    EXPECT_EQ(s->get_group(), group.get());
    group->set_volume(0.5);
    EXPECT_DOUBLE_EQ(s->get_transform()->volume, 0.5);

    s->set_pan(-1);
    s->play();
    std::vector<float> out = pump(512);
    ASSERT_EQ(out.size(), 1024u);
    for (std::size_t i = 0; i < out.size(); i += 2) {
        ASSERT_NEAR(out[i], 0.25, 1e-6) << "left at 0.5 x group 0.5";
        ASSERT_EQ(out[i + 1], 0.0f) << "pan -1 silences the right channel";
    }
    // The left peak is 0.25 / 0.5 = 0.5, and the overall amplitude is the mean of the two sides,
    // (0.5 + 0) / 2 = 0.25.
    s->update(0);
    EXPECT_NEAR(s->amplitudeLeft, 0.5, 1e-6) << "peak divided by the output volume";
    EXPECT_EQ(s->amplitudeRight, 0);
    EXPECT_NEAR(s->amplitude, 0.25, 1e-6);

    qdr::Ref<QdrSoundGroup> other = qdr::make<QdrSoundGroup>(0.2);
    // The output becomes 1 * 0.2; with the old group still counted in, it would be 0.1.
    s->set_group(other.get());
    EXPECT_TRUE(group->sounds.empty()) << "joining a group leaves the old one";
    EXPECT_DOUBLE_EQ(s->get_transform()->volume, 0.2);
    EXPECT_TRUE(other->remove(s));
    EXPECT_FALSE(other->remove(s));
    EXPECT_EQ(s->get_group(), nullptr);
}

TEST_F(QdrSoundTest, DestroyedMemberOfAGroupIsSafe) {
    qdr::Ref<QdrSound> s = loaded();
    qdr::Ref<QdrSoundGroup> group = qdr::make<QdrSoundGroup>();
    group->add(s);
    s->play();
    s->destroy();
    EXPECT_EQ(s->get_transform(), std::nullopt);
    // The group, the sound's own setter and update() all have to cope with a sound that no longer
    // has a transform or a channel.
    group->set_volume(0.3);
    s->set_volume(0.5);
    s->update(0);
    EXPECT_FALSE(s->get_playing());
    EXPECT_EQ(platform::SoundMixer::get_channelCount(), 0);
    // get_group() hands out a plain pointer, so a group that goes has to clear it in its members,
    // or it would dangle.
    group = nullptr;
    EXPECT_EQ(s->get_group(), nullptr) << "a group that goes lets its members go";
}

TEST_F(QdrSoundTest, ProximityFallsOffWithDistance) {
    qdr::Ref<QdrObject> target = qdr::make<QdrObject>(0, 0);
    struct Case {
        double tx, radius, adjust, pan;
    };
    // The sound sits at (200, 0); pan is its offset from the target over the radius.
    for (Case c : {Case{100, 200, 0.5, 0.5}, Case{500, 200, 0, -1}, Case{100, 100, 0, 1},
                   Case{200, 200, 1, 0}, Case{200, 0, 1, 0}, Case{150, 0, 0, 0}}) {
        SCOPED_TRACE(c.tx);
        qdr::Ref<QdrSound> s = loaded();
        target->set_x(c.tx);
        // The volume factor is 1 - distance / radius, held to 0 to 1, and pan is held to -1 to 1.
        // A target at 500 is 300 away: 1 - 1.5 gives 0, and pan -1.5 gives -1. A radius of 0 must
        // not lead to a division: the factor is 1 at the same spot, 0 elsewhere, and pan is 0.
        s->proximity(200, 0, target, c.radius);
        s->play();
        step(s, 64);
        EXPECT_DOUBLE_EQ(s->get_volumeAdjust(), c.adjust);
        EXPECT_DOUBLE_EQ(s->getActualVolume(), c.adjust);
        EXPECT_DOUBLE_EQ(s->get_pan(), c.pan);
        EXPECT_FALSE(std::isnan(s->get_transform()->volume));
        s->stop();
    }
}

TEST_F(QdrSoundTest, FocusResumesOnlyWhatFocusPaused) {
    qdr::Ref<QdrSound> playing = loaded();
    qdr::Ref<QdrSound> paused = loaded();
    playing->play();
    paused->play();
    // One mixer serves both sounds, so this pump advances both. The update inside step() is for
    // the first alone, hence the separate call for the other.
    step(playing, 4410);
    paused->update(0);
    paused->pause();
    for (const qdr::Ref<QdrSound>& s : {playing, paused}) {
        s->onFocusLost();
    }
    EXPECT_FALSE(playing->get_playing());
    // These 100 ms pass while focus is lost and must not count: the sound holds at 100, and 441
    // frames after the return it stands at 110.
    pump(4410);
    for (const qdr::Ref<QdrSound>& s : {playing, paused}) {
        s->onFocus();
    }
    EXPECT_TRUE(playing->get_playing());
    EXPECT_FALSE(paused->get_playing());
    EXPECT_TRUE(paused->get_paused());
    step(playing, 441);
    EXPECT_DOUBLE_EQ(playing->get_time(), 110);
}

TEST_F(QdrSoundTest, AssetsByIdClassOrNothing) {
    addSound("snd", constantSound(441));
    addSound("tune", constantSound(882), platform::AssetType::MUSIC);
    addSound("pic", constantSound(100), platform::AssetType::IMAGE);
    struct Case {
        const char* id;
        double length;
    };
    // 441 frames are 10 ms and 882 are 20. The image asset and the unknown name both leave a sound
    // of length 0 that exists but does not play.
    for (Case c : {Case{"snd", 10}, Case{"tune", 20}, Case{"pic", 0}, Case{"nothing", 0}}) {
        SCOPED_TRACE(c.id);
        qdr::Ref<QdrSound> s = qdr::make<QdrSound>();
        s->loadEmbedded(std::string(c.id));
        EXPECT_TRUE(s->get_exists());
        EXPECT_DOUBLE_EQ(s->get_length(), c.length);
        EXPECT_EQ(s->endTime, std::optional<double>(c.length));
        s->play();
        EXPECT_EQ(s->get_playing(), c.length > 0);
        s->stop();
    }
    qdr::Ref<QdrSound> s = loaded(441);
    s->loadEmbedded(QdrSoundAsset{});
    EXPECT_DOUBLE_EQ(s->get_length(), 10) << "no asset changes nothing";
}

TEST_F(QdrSoundTest, KillKeepsDataAndReviveMakesItPlayable) {
    qdr::Ref<QdrSound> s = loaded();
    s->play();
    step(s, 441);
    s->kill();
    EXPECT_FALSE(s->get_exists());
    EXPECT_FALSE(s->get_alive());
    EXPECT_FALSE(s->get_playing());
    EXPECT_EQ(s->get_time(), 0);
    // kill() stops and rewinds the sound but keeps its data, so revive() is enough for play() to
    // work again without a second load.
    s->revive();
    s->play();
    EXPECT_TRUE(s->get_playing());
}

} // namespace
