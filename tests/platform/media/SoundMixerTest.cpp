/*
 * Drives the mixer by hand to check what voices sound like and when they end. A test builds a WAV
 * tone in memory, plays it to get a channel, pumps a chosen number of output frames, and compares
 * the returned samples, the channel's position and its peaks with worked-out values. Pumping only
 * advances the sound; "soundComplete" arrives at the next FramePoll::runAll, so the order is pump,
 * then poll, then check. The set of playing channels is shared through SoundMixer's static
 * methods, so the fixture empties it around each test.
 */
#include "platform/media/SoundMixer.h"
#include "platform/core/FramePoll.h"
#include "platform/events/Event.h"
#include "platform/media/SoftLimiter.h"
#include "platform/media/Sound.h"
#include "tests/platform/media/SoundTestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace {

using namespace soundtest;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The frame count is in source frames at the given rate, so 4410 frames last 100 ms at 44100 Hz
// but 200 ms at 22050 Hz. The default amplitude is where the 0.8 in many expected levels comes
// from.
qdr::Ref<Sound> toneSound(int rate, int channels, int frames, double freq = 440, double amplitude = 0.8) {
    return Sound::fromBytes(wav(rate, channels, tone(rate, channels, frames, freq, amplitude)));
}

// Converts milliseconds to output frames at the mixer's rate, whatever the source's own rate is.
// At 44100 Hz, 150 ms gives 6615 frames.
int framesFor(double ms) {
    return static_cast<int>(std::lround(ms * SoundMixer::SAMPLE_RATE / 1000.0));
}

struct Levels {
    float left = 0;
    float right = 0;
};
// Takes the largest magnitude per side of an interleaved left/right mix. Empty output gives 0 for
// both sides.
Levels peaksOf(const std::vector<float>& out) {
    Levels l;
    for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
        l.left = std::max(l.left, std::fabs(out[i]));
        l.right = std::max(l.right, std::fabs(out[i + 1]));
    }
    return l;
}

// Frames (interleaved pairs) in which either channel is not silent.
int audibleFrames(const std::vector<float>& out) {
    int n = 0;
    for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
        // A sample that is exactly zero inside a tone counts as silent too, so the count can fall
        // a little short of the frames played.
        n += out[i] != 0 || out[i + 1] != 0;
    }
    return n;
}

class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Channels left from earlier would add to the mix and take up slots, so they go before the
        // test starts.
        SoundMixer::stopAll();
        SoundMixer::set_manualMode(true);
    }
    void TearDown() override { SoundMixer::stopAll(); }

    // Counts "soundComplete" on a channel and checks it arrives on this thread.
    void countCompletions(const qdr::Ref<SoundChannel>& ch, int& count) {
        // The id is captured by value because this function has returned by the time the event
        // fires. The count is captured by reference, so the caller's variable must outlive the
        // delivery.
        auto self = std::this_thread::get_id();
        ch->addEventListener(Event::SOUND_COMPLETE, [&count, self](Event& e) {
            EXPECT_EQ(std::this_thread::get_id(), self);
            EXPECT_EQ(e.type, Event::SOUND_COMPLETE);
            ++count;
        });
    }
};

TEST_F(MixerTest, VolumeAndPanShapeTheOutput) {
    // Pan only turns down the side it moves away from: at 0.5 the left is 0.8 * (1 - 0.5) = 0.4
    // and the right stays 0.8. Pan -3 acts as -1. A negative or non-finite volume is silence,
    // while a non-finite pan acts as centre.
    struct Case {
        double volume;
        double pan;
        float left;
        float right;
    } cases[] = {
        {1, 0, 0.8f, 0.8f},     {0.5, -1, 0.4f, 0},     {0.5, 1, 0, 0.4f}, {1, 0.5, 0.4f, 0.8f},
        {1, -0.25, 0.8f, 0.6f}, {2, 0, 1.6f, 1.6f},     {1, -3, 0.8f, 0},  {-1, 0, 0, 0},
        {kNaN, 0, 0, 0},        {kInf, 0, 0, 0},        {-kInf, 0, 0, 0},  {1, kNaN, 0.8f, 0.8f},
        {1, kInf, 0.8f, 0.8f},  {1, -kInf, 0.8f, 0.8f},
    };
    qdr::Ref<Sound> sound = toneSound(44100, 1, 4410);
    for (const Case& c : cases) {
        qdr::Ref<SoundChannel> ch = sound->play(0, 0, SoundTransform(c.volume, c.pan));
        ASSERT_TRUE(ch);
        // A 440 Hz period is about 100 frames, so 1024 frames hold some ten periods and surely
        // reach the peak.
        Levels out = peaksOf(SoundMixer::pump(1024));
        // What a voice sums to past the knee leaves the mixer limited.
        EXPECT_NEAR(out.left, platform::SoftLimiter::apply(c.left), 1e-3) << c.volume << " " << c.pan;
        EXPECT_NEAR(out.right, platform::SoftLimiter::apply(c.right), 1e-3) << c.volume << " " << c.pan;
        // The channel reports its own level cut off at 1, not the limiter's result: volume 2 gives
        // 1.6, which reads as 1.
        EXPECT_NEAR(ch->get_leftPeak(), std::min(c.left, 1.0f), 1e-3);
        EXPECT_NEAR(ch->get_rightPeak(), std::min(c.right, 1.0f), 1e-3);
        // Most of the 4410 frames are still unplayed here and would mix into the next case.
        ch->stop();
    }
}

TEST_F(MixerTest, StereoSourceKeepsItsChannels) {
    // The left channel carries 440 Hz and the right 880 Hz, so a swap or a blend of the two would
    // show in the samples.
    auto samples = tone(44100, 2, 4410, 440, 0.8, 880);
    qdr::Ref<Sound> sound = Sound::fromBytes(wav(44100, 2, samples));
    qdr::Ref<SoundChannel> ch = sound->play(0, 0, SoundTransform(0.5, -1));
    auto out = SoundMixer::pump(100);
    for (std::size_t i = 0; i < 100; ++i) {
        // Source and mixer rates match and the pitch is 1, so each output frame is one source
        // frame, scaled by 1/32768 and the volume. Full left pan drops the right channel and does
        // not fold it into the left.
        EXPECT_NEAR(out[2 * i], 0.5 * samples[2 * i] / 32768.0, 1e-6);
        EXPECT_EQ(out[2 * i + 1], 0.0f);
    }
}

TEST_F(MixerTest, PositionComesFromTheSampleCounter) {
    // Position is output time multiplied by pitch, and the source rate cancels out: 22050 frames
    // are 500 ms, which at pitch 2 is 1000 ms into the sound.
    struct Case {
        int rate;
        double pitch;
        int pumped;
        double position;
    } cases[] = {
        {44100, 1, 441, 10},     {44100, 1, 22050, 500},  {22050, 1, 44100, 1000},
        {22050, 2, 22050, 1000}, {48000, 1, 44100, 1000}, {44100, 0.5, 4410, 50},
    };
    for (const Case& c : cases) {
        // Two seconds of sound, so even the cases that reach 1000 ms stay clear of the end.
        qdr::Ref<Sound> sound = toneSound(c.rate, 1, c.rate * 2);
        qdr::Ref<SoundChannel> ch = sound->play();
        ch->set_pitch(c.pitch);
        EXPECT_EQ(ch->get_position(), 0);
        SoundMixer::pump(c.pumped);
        EXPECT_NEAR(ch->get_position(), c.position, 1e-6) << c.rate << " x" << c.pitch;
        ch->stop();
    }
}

TEST_F(MixerTest, ResamplingKeepsTheToneAndPitchRaisesIt) {
    // Each source lasts one second, so the audible length is 44100 / pitch output frames: 22050 at
    // pitch 2, 88200 at pitch 0.5. The source rate changes neither the length nor the tone.
    struct Case {
        int rate;
        double pitch;
        double hz;
        int audible;
    } cases[] = {
        {22050, 1, 440, 44100},
        {22050, 2, 880, 22050},
        {32000, 1, 440, 44100},
        {44100, 0.5, 220, 88200},
    };
    for (const Case& c : cases) {
        qdr::Ref<Sound> sound = Sound::fromBytes(wav(c.rate, 1, tone(c.rate, 1, c.rate, 440, 0.5)));
        qdr::Ref<SoundChannel> ch = sound->play();
        ch->set_pitch(c.pitch);
        // Two seconds just hold the slowest case, which needs all 88200 frames.
        auto out = SoundMixer::pump(2 * 44100);
        int crossings = 0;
        for (std::size_t i = 2; i < out.size(); i += 2) {
            // Counts sign changes on the left channel, two per period. At pitch 2 about 880 of
            // them in half a second give 880 / 2 / 0.5 = 880 Hz. Silence after the end is not
            // negative, so it adds one crossing at most.
            crossings += (out[i - 2] < 0) != (out[i] < 0);
        }
        double seconds = c.audible / 44100.0;
        EXPECT_NEAR(crossings / 2.0 / seconds, c.hz, 3) << c.rate << " x" << c.pitch;
        EXPECT_NEAR(audibleFrames(out), c.audible, 3) << c.rate << " x" << c.pitch;
        EXPECT_NEAR(peaksOf(out).left, 0.5, 0.01);
        ch->stop();
    }
}

TEST_F(MixerTest, PitchEdgeValues) {
    qdr::Ref<Sound> sound = toneSound(44100, 1, 44100);
    qdr::Ref<SoundChannel> ch = sound->play();
    // NaN falls back to the normal pitch of 1, a negative pitch holds the voice where it is, and
    // too high a pitch is capped.
    ch->set_pitch(kNaN);
    EXPECT_EQ(ch->get_pitch(), 1);
    ch->set_pitch(-2);
    SoundMixer::pump(4410);
    EXPECT_EQ(ch->get_position(), 0);
    ch->set_pitch(1000);
    SoundMixer::pump(441);
    // 441 frames are 10 ms of output, so the position shows the cap directly. The sound lasts 1000
    // ms, so this works only while MAX_PITCH is below 100.
    EXPECT_NEAR(ch->get_position(), 10 * SoundMixer::MAX_PITCH, 1e-6);
}

TEST_F(MixerTest, StartTimeIsClampedIntoTheSound) {
    // A start past the end is clamped to the length, but infinity counts as no valid start and
    // plays from 0. 25 ms is frame 1102.5, which leaves about 3308 of the 4410 frames.
    struct Case {
        double start;
        double position;
        int framesToEnd;
    } cases[] = {
        {25, 25, 3308},    {0, 0, 4410},  {-40, 0, 4410}, {kNaN, 0, 4410},
        {99.99, 99.99, 1}, {100, 100, 0}, {5000, 100, 0}, {kInf, 0, 4410},
    };
    qdr::Ref<Sound> sound = toneSound(44100, 1, 4410);
    for (const Case& c : cases) {
        qdr::Ref<SoundChannel> ch = sound->play(c.start);
        int completions = 0;
        countCompletions(ch, completions);
        EXPECT_NEAR(ch->get_position(), c.position, 1e-6) << c.start;
        // Twice the sound's length, so every case plays out. A start at the very end still yields
        // a channel, which completes without an audible frame.
        auto out = SoundMixer::pump(8820);
        EXPECT_NEAR(audibleFrames(out), c.framesToEnd, 1) << c.start;
        platform::FramePoll::runAll();
        EXPECT_EQ(completions, 1) << c.start;
    }
}

TEST_F(MixerTest, OneShotCompletesExactlyOnceOnTheMainThread) {
    qdr::Ref<Sound> sound = toneSound(44100, 1, 4410);
    qdr::Ref<SoundChannel> ch = sound->play();
    int completions = 0;
    countCompletions(ch, completions);
    // One frame short of the end: the voice must still be playing, and the single frame pumped
    // below finishes it.
    SoundMixer::pump(4409);
    platform::FramePoll::runAll();
    EXPECT_EQ(completions, 0);
    EXPECT_GT(ch->get_leftPeak(), 0);
    SoundMixer::pump(1);
    EXPECT_EQ(completions, 0) << "only the frame poll delivers the event";
    platform::FramePoll::runAll();
    EXPECT_EQ(completions, 1);
    // Further pumps and polls after the delivery must not raise the event again or move the
    // position.
    SoundMixer::pump(4410);
    platform::FramePoll::runAll();
    platform::FramePoll::runAll();
    EXPECT_EQ(completions, 1);
    EXPECT_DOUBLE_EQ(ch->get_position(), 100);
    EXPECT_EQ(ch->get_leftPeak(), 0);
    EXPECT_EQ(SoundMixer::get_channelCount(), 0);
}

TEST_F(MixerTest, LoopsRestartAtZeroAndCompleteOnceAtTheEnd) {
    qdr::Ref<Sound> sound = toneSound(44100, 1, 4410);
    // The count is of repeats after the first pass, so 2 means three passes, 300 ms in all. The
    // pumps end at 150, 250 and 350 ms: 50 ms into the second pass, 50 ms into the third, and past
    // the end.
    qdr::Ref<SoundChannel> ch = sound->play(0, 2);
    int completions = 0;
    countCompletions(ch, completions);
    int audible = audibleFrames(SoundMixer::pump(framesFor(150)));
    EXPECT_NEAR(ch->get_position(), 50, 1e-6);
    audible += audibleFrames(SoundMixer::pump(framesFor(100)));
    EXPECT_NEAR(ch->get_position(), 50, 1e-6);
    platform::FramePoll::runAll();
    EXPECT_EQ(completions, 0);
    audible += audibleFrames(SoundMixer::pump(framesFor(100)));
    platform::FramePoll::runAll();
    EXPECT_EQ(completions, 1);
    EXPECT_NEAR(audible, 3 * 4410, 3);
}

TEST_F(MixerTest, LoopsStartingLateStillRestartAtZero) {
    qdr::Ref<Sound> sound = toneSound(44100, 1, 4410);
    qdr::Ref<SoundChannel> ch = sound->play(80, 1);
    SoundMixer::pump(framesFor(30));
    // 20 ms remain from the start at 80 ms, so 30 ms of output end 10 ms into the second pass. A
    // loop back to the start time would read 90.
    EXPECT_NEAR(ch->get_position(), 10, 1e-6);
}

// A looping voice that steps past the end on a chunk's last frame wraps before the position is read:
// between chunks it is never beyond the length, whatever the chunk size.
TEST_F(MixerTest, LoopingPositionStaysWithinTheSoundBetweenChunks) {
    qdr::Ref<Sound> sound = Sound::fromBytes(readFile(dataPath("position-past-end-324hz.wav")));
    ASSERT_NE(sound, nullptr);
    const double length = sound->get_length();
    EXPECT_NEAR(length, 2000.0 / 324, 1e-9) << "two stereo frames at 324 Hz";
    for (int chunk : {2048, 1, 3, 512, 1000}) {
        SCOPED_TRACE(chunk);
        SoundMixer::stopAll();
        qdr::Ref<SoundChannel> ch = sound->play(0.74, 3);
        ASSERT_NE(ch, nullptr);
        ch->set_pitch(0.25);
        int mixed = 0;
        // The cap on mixed frames ends the loop if the voice never finishes. Each output frame
        // advances 324 * 0.25 / 44100, about 0.0018 source frames, so the roughly 7.76 frames of
        // four passes take about 4225 output frames.
        for (; mixed < 10000 && SoundMixer::get_channelCount() > 0; mixed += chunk) {
            SoundMixer::pump(chunk);
            const double at = ch->get_position();
            ASSERT_GE(at, 0) << "after " << mixed + chunk << " frames";
            ASSERT_LE(at, length) << "after " << mixed + chunk << " frames";
            platform::FramePoll::runAll();
        }
        EXPECT_EQ(SoundMixer::get_channelCount(), 0) << "four passes at a quarter pitch play out";
        EXPECT_GT(mixed, 4000);
        EXPECT_DOUBLE_EQ(ch->get_position(), length);
    }
}

TEST_F(MixerTest, StopSilencesWithoutAnEvent) {
    qdr::Ref<Sound> sound = toneSound(44100, 1, 4410);
    qdr::Ref<SoundChannel> ch = sound->play();
    int completions = 0;
    countCompletions(ch, completions);
    SoundMixer::pump(441);
    ch->stop();
    // A second stop must change nothing: the position stays at the 10 ms reached.
    ch->stop();
    EXPECT_DOUBLE_EQ(ch->get_position(), 10);
    EXPECT_EQ(ch->get_leftPeak(), 0);
    EXPECT_EQ(audibleFrames(SoundMixer::pump(8820)), 0);
    platform::FramePoll::runAll();
    EXPECT_EQ(completions, 0);
    EXPECT_DOUBLE_EQ(ch->get_position(), 10);

    // Played out but not yet polled: stop still wins.
    qdr::Ref<SoundChannel> late = sound->play();
    countCompletions(late, completions);
    SoundMixer::pump(8820);
    late->stop();
    platform::FramePoll::runAll();
    EXPECT_EQ(completions, 0);
}

TEST_F(MixerTest, ChannelCapAndFreedSlots) {
    qdr::Ref<Sound> sound = toneSound(44100, 1, 441);
    std::vector<qdr::Ref<SoundChannel>> channels;
    for (int i = 0; i < SoundMixer::MAX_CHANNELS; ++i) {
        channels.push_back(sound->play());
        ASSERT_TRUE(channels.back()) << i;
    }
    EXPECT_FALSE(sound->play());
    // An explicit stop frees the slot at once, without a poll. Exactly one play then fits, and it
    // holds its slot although the returned reference is dropped.
    channels[3]->stop();
    EXPECT_TRUE(sound->play());
    EXPECT_FALSE(sound->play());
    // Played-out channels free their slots once their completion was delivered.
    SoundMixer::pump(441);
    EXPECT_FALSE(sound->play());
    platform::FramePoll::runAll();
    EXPECT_EQ(SoundMixer::get_channelCount(), 0);
    EXPECT_TRUE(sound->play());
}

TEST_F(MixerTest, TransformsAreCopiedBothWays) {
    qdr::Ref<Sound> sound = toneSound(44100, 1, 44100);
    SoundTransform t(0.5, 0);
    qdr::Ref<SoundChannel> ch = sound->play(0, 0, t);
    // Changing the caller's transform after play must not reach the voice, so the peak stays 0.8 *
    // 0.5 = 0.4.
    t.volume = 1;
    EXPECT_NEAR(peaksOf(SoundMixer::pump(512)).left, 0.4, 1e-3);
    SoundTransform copy = ch->get_soundTransform();
    EXPECT_EQ(copy.volume, 0.5);
    copy.volume = 0;
    EXPECT_EQ(ch->get_soundTransform().volume, 0.5);
    EXPECT_NEAR(peaksOf(SoundMixer::pump(512)).left, 0.4, 1e-3);
    ch->set_soundTransform(t);
    t.volume = 0;
    EXPECT_NEAR(peaksOf(SoundMixer::pump(512)).left, 0.8, 1e-3);
    // Passing no transform resets the channel to the default, at full volume.
    ch->set_soundTransform(std::nullopt);
    EXPECT_EQ(ch->get_soundTransform().volume, 1);
    // A stored NaN reads back as stored but plays as silence.
    ch->set_soundTransform(SoundTransform(kNaN, 0));
    EXPECT_TRUE(std::isnan(ch->get_soundTransform().volume));
    EXPECT_EQ(peaksOf(SoundMixer::pump(512)).left, 0);
}

TEST_F(MixerTest, ChannelsMixAndLimitSoftly) {
    qdr::Ref<Sound> sound = toneSound(44100, 1, 4410);
    qdr::Ref<SoundChannel> a = sound->play();
    qdr::Ref<SoundChannel> b = sound->play(0, 0, SoundTransform(0.5, 0));
    // Both voices start in the same pump and so run in phase, which makes their peaks add up to
    // 1.2. Half a period is about 50 frames, so any 64 frames contain a peak.
    const float loud = peaksOf(SoundMixer::pump(64)).left;
    EXPECT_NEAR(loud, platform::SoftLimiter::apply(1.2f), 1e-3) << "0.8 + 0.4 is limited softly";
    EXPECT_GT(loud, platform::SoftLimiter::KNEE);
    EXPECT_LT(loud, 1.0f) << "and stays below full scale";
    b->stop();
    EXPECT_NEAR(peaksOf(SoundMixer::pump(64)).left, 0.8, 1e-3);
}

TEST_F(MixerTest, PlayingChannelOutlivesItsReferences) {
    qdr::Ref<Sound> sound = toneSound(44100, 1, 4410);
    // The returned channel is dropped and the sound is released next, so from then on the mixer
    // alone keeps the voice and its samples alive.
    sound->play();
    sound = nullptr;
    EXPECT_EQ(SoundMixer::get_channelCount(), 1);
    EXPECT_EQ(audibleFrames(SoundMixer::pump(441)), 441);
    SoundMixer::pump(8820);
    platform::FramePoll::runAll();
    EXPECT_EQ(SoundMixer::get_channelCount(), 0);
}

TEST_F(MixerTest, CompletionListenerMayPlayAgain) {
    qdr::Ref<Sound> sound = toneSound(44100, 1, 441);
    int plays = 0;
    // Declared before it is assigned so that the lambda can refer to it and register itself again
    // on each new channel.
    std::function<void(Event&)> again;
    again = [&](Event&) {
        // Counts completions, not calls to play: the first two each start another voice from
        // inside the event delivery, and the third does not.
        if (++plays < 3) {
            sound->play()->addEventListener(Event::SOUND_COMPLETE, again);
        }
    };
    sound->play()->addEventListener(Event::SOUND_COMPLETE, again);
    // 1024 frames outlast the 441-frame sound, so each round finishes one voice. The two rounds
    // left over would expose an extra replay.
    for (int i = 0; i < 5; ++i) {
        SoundMixer::pump(1024);
        platform::FramePoll::runAll();
    }
    EXPECT_EQ(plays, 3);
}

TEST_F(MixerTest, EmptySoundDoesNotPlay) {
    qdr::Ref<Sound> sound = qdr::make<Sound>();
    EXPECT_EQ(sound->get_length(), 0);
    EXPECT_FALSE(sound->play());
    TraceCapture trace;
    // A failed load returns false, leaves one trace message, and the sound still has nothing to
    // play.
    EXPECT_FALSE(sound->loadCompressedData(std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(trace.messages.size(), 1u);
    EXPECT_FALSE(sound->play());
}

TEST_F(MixerTest, ZeroLengthSoundCompletesAtOnce) {
    qdr::Ref<Sound> sound = Sound::fromBytes(wav(44100, 1, {}));
    ASSERT_TRUE(sound);
    // A valid WAV without samples does yield a channel, unlike a sound that was never loaded. The
    // three loops have no length to advance through, yet the voice must end and complete just
    // once.
    qdr::Ref<SoundChannel> ch = sound->play(0, 3);
    int completions = 0;
    countCompletions(ch, completions);
    SoundMixer::pump(16);
    platform::FramePoll::runAll();
    EXPECT_EQ(completions, 1);
}

} // namespace
