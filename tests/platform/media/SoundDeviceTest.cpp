#include "platform/core/FramePoll.h"
#include "platform/events/Event.h"
#include "platform/media/Sound.h"
#include "platform/media/SoundDecoder.h"
#include "platform/media/SoundMixer.h"
#include "tests/platform/media/SoundTestData.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>

// These run against SDL's disk and dummy drivers. They check positions and completions against the
// mixer's own frame counter, never against how long the test waited, so a loaded machine that holds the
// audio thread back only makes them wait longer; the waits are bounded.
namespace {

using namespace soundtest;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Runs frame polls until `done` holds or `timeoutMs` passes.
bool pollUntil(const std::function<bool()>& done, double timeoutMs) {
    auto start = Clock::now();
    while (!done()) {
        if (msSince(start) > timeoutMs) {
            return false;
        }
        platform::FramePoll::runAll();
        SDL_Delay(1);
    }
    return true;
}

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        if (driver != nullptr) {
            _savedDriver = driver;
        }
        SoundMixer::stopAll();
        SoundMixer::set_manualMode(false);
        SoundMixer::closeDevice();
    }
    void TearDown() override {
        SoundMixer::stopAll();
        SoundMixer::closeDevice();
        if (_savedDriver) {
            setenv("SDL_AUDIODRIVER", _savedDriver->c_str(), 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
    }

    static double mixedMs() { return static_cast<double>(SoundMixer::get_framesMixed()) * 1000 / kRate; }

    // Follows a playing channel while the mixer mixes `ms` more, and checks that its position moves with
    // the frames mixed: it may run ahead of them by the interpolation's cap (the handed-over chunk and
    // four blocks) and lag by one block, never drift. `opened` is a time before the device opened: the
    // dummy driver's mixer never runs ahead of the real clock.
    static void expectPositionFollowsTheMixer(const qdr::Ref<SoundChannel>& ch, double ms,
                                              Clock::time_point opened) {
        double first = ch->get_position();
        ASSERT_TRUE(pollUntil([&] { return ch->get_position() != first; }, kPatienceMs));
        double start = mixedMs();
        double lowest = 1e300;
        double highest = -1e300;
        double last = 0;
        int samples = 0;
        bool done = pollUntil(
            [&] {
                double before = mixedMs();
                double p = ch->get_position();
                double after = mixedMs();
                EXPECT_GE(p, last) << "the position went back";
                last = p;
                // Only a reading the mixer did not move under compares the two: a loaded machine may hold
                // this thread back between the reads while the mixer catches up.
                if (before == after) {
                    lowest = std::min(lowest, before - p);
                    highest = std::max(highest, after - p);
                    ++samples;
                }
                EXPECT_LE(after, msSince(opened) + 1) << "mixed ahead of the clock";
                return after - start >= ms && samples > 0;
            },
            kPatienceMs);
        ASSERT_TRUE(done) << "the mixer stalled";
        constexpr double kBlockMs = 1000.0 * SoundMixer::BLOCK_FRAMES / kRate;
        // Ahead by up to five blocks, behind by up to one, and a block for reading the two apart.
        EXPECT_LE(highest - lowest, 7 * kBlockMs) << samples << " samples";
    }

    static constexpr double kRate = SoundMixer::SAMPLE_RATE;
    // How long a wait for the mixer may take before the test calls it stalled: only a failure waits
    // this long, so it is generous for a loaded machine.
    static constexpr double kPatienceMs = 120000;
    std::optional<std::string> _savedDriver;
};

TEST_F(DeviceTest, DiskDriverWritesTheToneAtItsLevelOnItsChannel) {
    std::string path = testing::TempDir() + "qdr_sound_disk_" + std::to_string(getpid()) + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    constexpr int kFrames = 8820;
    auto samples = tone(44100, 1, kFrames, 440, 0.8);
    qdr::Ref<Sound> sound = Sound::fromBytes(wav(44100, 1, samples));
    qdr::Ref<SoundChannel> ch = sound->play(0, 0, SoundTransform(0.5, -1));
    ASSERT_TRUE(ch);
    EXPECT_EQ(SoundMixer::get_driverName(), "disk");
    int completions = 0;
    ch->addEventListener(Event::SOUND_COMPLETE, [&](Event&) { ++completions; });
    ASSERT_TRUE(pollUntil([&] { return completions > 0; }, kPatienceMs));
    SDL_Delay(30);
    SoundMixer::closeDevice();

    auto bytes = readFile(path);
    std::remove(path.c_str());
    std::vector<float> out(bytes.size() / sizeof(float));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    std::size_t frames = out.size() / 2;
    std::size_t first = frames;
    std::size_t last = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        ASSERT_EQ(out[2 * i + 1], 0.0f) << "right channel at frame " << i;
        if (out[2 * i] != 0) {
            first = std::min(first, i);
            last = i;
        }
    }
    ASSERT_LT(first, frames) << "nothing audible written";
    EXPECT_EQ(last - first + 1, static_cast<std::size_t>(kFrames));
    float peak = 0;
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_NEAR(out[2 * (first + i)], 0.5 * samples[i] / 32768.0, 1e-6) << i;
        peak = std::max(peak, std::fabs(out[2 * (first + i)]));
    }
    EXPECT_NEAR(peak, 0.4, 1e-3);
    EXPECT_EQ(completions, 1);
}

TEST_F(DeviceTest, DummyDriverPositionFollowsTheMixedFrames) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    qdr::Ref<Sound> sound = Sound::fromBytes(wav(22050, 1, tone(22050, 1, 22050 * 3, 440, 0.5)));
    auto opened = Clock::now();
    qdr::Ref<SoundChannel> ch = sound->play();
    ASSERT_TRUE(ch);
    EXPECT_EQ(SoundMixer::get_driverName(), "dummy");
    expectPositionFollowsTheMixer(ch, 1500, opened);
}

TEST_F(DeviceTest, OneShotCompletesOnceOnTheMainThreadAfterItsFrames) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    qdr::Ref<Sound> sound = Sound::fromBytes(wav(44100, 2, tone(44100, 2, 2205, 440, 0.5)));
    auto main = std::this_thread::get_id();
    int completions = 0;
    double mixedAtCompletion = 0;
    double positionAtCompletion = 0;
    qdr::Ref<SoundChannel> ch = sound->play();
    ch->addEventListener(Event::SOUND_COMPLETE, [&](Event&) {
        EXPECT_EQ(std::this_thread::get_id(), main);
        mixedAtCompletion = mixedMs();
        positionAtCompletion = ch->get_position();
        ++completions;
    });
    ASSERT_TRUE(pollUntil([&] { return completions > 0; }, kPatienceMs));
    double mixed = mixedMs();
    pollUntil([&] { return mixedMs() >= mixed + 100; }, kPatienceMs);
    EXPECT_EQ(completions, 1);
    EXPECT_GE(mixedAtCompletion, 50) << "completed before its 50 ms were mixed";
    EXPECT_DOUBLE_EQ(positionAtCompletion, 50);
}

TEST_F(DeviceTest, LoopedSoundRestartsAtZero) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // A restart shows as the position going back only when the readings come closer together than a
    // loop, less the six blocks the position may move against the mixer (five ahead, one behind). A
    // loaded machine can hold this thread back longer than that; such a play is evidence of nothing and
    // is played again.
    constexpr double kLoopMs = 250;
    constexpr double kSlackMs = 6 * 1000.0 * SoundMixer::BLOCK_FRAMES / kRate;
    qdr::Ref<Sound> sound = Sound::fromBytes(wav(44100, 1, tone(44100, 1, 11025, 440, 0.5)));
    for (int attempt = 0; attempt < 10; ++attempt) {
        qdr::Ref<SoundChannel> ch = sound->play(0, 2);
        int completions = 0;
        ch->addEventListener(Event::SOUND_COMPLETE, [&](Event&) { ++completions; });
        int restarts = 0;
        double last = 0;
        double lastMixed = mixedMs();
        double widestGap = 0;
        ASSERT_TRUE(pollUntil(
            [&] {
                const double p = ch->get_position();
                const double mixed = mixedMs();
                widestGap = std::max(widestGap, mixed - lastMixed);
                lastMixed = mixed;
                restarts += p < last;
                last = p;
                return completions > 0;
            },
            kPatienceMs));
        if (widestGap >= kLoopMs - kSlackMs) {
            ch->stop();
            continue;
        }
        EXPECT_EQ(restarts, 2);
        EXPECT_EQ(completions, 1);
        EXPECT_DOUBLE_EQ(ch->get_position(), kLoopMs);
        return;
    }
    GTEST_SKIP() << "never read the position often enough to see every restart";
}

// The device's thread mixes streamed voices outside the mixer's lock while this thread steers and stops
// them: a voice stopped in the middle of a block stays where it was stopped, silent, and goes away on this
// thread.
TEST_F(DeviceTest, StreamedVoicesStoppedWhileTheDeviceMixesThemStayStopped) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::optional<platform::DecodeError> error;
    auto data = platform::SoundDecoder::decode(readFile(dataPath("tone440_880_stereo_44100.ogg")), error, 0);
    ASSERT_TRUE(data && data->streamed());
    qdr::Ref<Sound> sound = Sound::fromData(data);
    for (int round = 0; round < 20; ++round) {
        std::vector<qdr::Ref<SoundChannel>> channels;
        for (int i = 0; i < 4; ++i) {
            channels.push_back(sound->play(20.0 * i, 100));
            ASSERT_TRUE(channels.back());
            channels.back()->set_pitch(0.5 + 0.2 * i);
        }
        const double mixed = mixedMs();
        ASSERT_TRUE(pollUntil([&] { return mixedMs() >= mixed + 5 * round % 40; }, kPatienceMs));
        std::vector<double> stoppedAt;
        for (const qdr::Ref<SoundChannel>& ch : channels) {
            ch->set_soundTransform(SoundTransform(0.3, 0.5));
            ch->stop();
            stoppedAt.push_back(ch->get_position());
        }
        const double stopped = mixedMs();
        ASSERT_TRUE(pollUntil([&] { return mixedMs() >= stopped + 30; }, kPatienceMs));
        for (std::size_t i = 0; i < channels.size(); ++i) {
            EXPECT_EQ(channels[i]->get_position(), stoppedAt[i]) << "round " << round << ", voice " << i;
            EXPECT_EQ(channels[i]->get_leftPeak(), 0);
            EXPECT_EQ(channels[i]->get_rightPeak(), 0);
        }
    }
    EXPECT_EQ(SoundMixer::get_channelCount(), 0);
}

TEST_F(DeviceTest, WithoutAnyDeviceTheDummyDriverKeepsTime) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    qdr::Ref<Sound> sound = Sound::fromBytes(wav(44100, 1, tone(44100, 1, 44100 * 2, 440, 0.5)));
    qdr::Ref<SoundChannel> ch;
    auto opened = Clock::now();
    {
        TraceCapture trace;
        ch = sound->play();
        ASSERT_EQ(trace.messages.size(), 1u);
        EXPECT_NE(trace.messages[0].find("dummy"), std::string::npos) << trace.messages[0];
    }
    ASSERT_TRUE(ch);
    EXPECT_EQ(SoundMixer::get_driverName(), "dummy");
    expectPositionFollowsTheMixer(ch, 1000, opened);

    // Sounds still complete.
    qdr::Ref<SoundChannel> shortOne = Sound::fromBytes(wav(44100, 1, tone(44100, 1, 441, 440, 0.5)))->play();
    int completions = 0;
    shortOne->addEventListener(Event::SOUND_COMPLETE, [&](Event&) { ++completions; });
    EXPECT_TRUE(pollUntil([&] { return completions == 1; }, kPatienceMs));
}

// Where ALSA finds no sound card it prints its own lines while SDL probes; the user sees one plain line
// from the mixer instead, and nothing at all where a card answers.
TEST_F(DeviceTest, TheAlsaProbeSaysOneLineWhenThereIsNoSoundAndNothingOtherwise) {
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    qdr::Ref<Sound> sound = Sound::fromBytes(wav(44100, 1, tone(44100, 1, 441, 440, 0.5)));
    testing::internal::CaptureStderr();
    qdr::Ref<SoundChannel> ch = sound->play();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ch);
    EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
    if (SoundMixer::get_driverName() == "alsa") {
        EXPECT_EQ(err, "");
    } else {
        EXPECT_EQ(SoundMixer::get_driverName(), "dummy");
        EXPECT_EQ(err.rfind("Sound: ", 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

} // namespace
