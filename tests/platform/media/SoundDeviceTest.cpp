#include "platform/core/FramePoll.h"
#include "platform/events/Event.h"
#include "platform/media/Sound.h"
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

// These run against SDL's disk and dummy drivers, so they wait on the drivers' clocks; the waits are
// short and bounded.
namespace {

using platform::Event;
using platform::Sound;
using platform::SoundChannel;
using platform::SoundMixer;
using platform::SoundTransform;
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

    // Follows a playing channel for `ms` and checks that its position moves with the real clock.
    static void expectPositionTracksRealTime(const Ref<SoundChannel>& ch, double ms) {
        // Start right after the mixer advanced, so both clocks start together.
        double first = ch->get_position();
        ASSERT_TRUE(pollUntil([&] { return ch->get_position() != first; }, 2000));
        auto t0 = Clock::now();
        double p0 = ch->get_position();
        int samples = 0;
        int late = 0;
        double worst = 0;
        while (msSince(t0) < ms) {
            SDL_Delay(7);
            double error = (ch->get_position() - p0) - msSince(t0);
            worst = std::max(worst, std::fabs(error));
            late += std::fabs(error) > 20;
            ++samples;
        }
        double finalError = (ch->get_position() - p0) - msSince(t0);
        // A loaded machine may hold the audio thread back now and then; the position itself must not drift.
        EXPECT_LE(late, samples / 10) << "worst " << worst << " ms";
        EXPECT_NEAR(finalError, 0, 20);
    }

    std::optional<std::string> _savedDriver;
};

TEST_F(DeviceTest, DiskDriverWritesTheToneAtItsLevelOnItsChannel) {
    std::string path = testing::TempDir() + "qdr_sound_disk_" + std::to_string(getpid()) + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    constexpr int kFrames = 8820;
    auto samples = tone(44100, 1, kFrames, 440, 0.8);
    Ref<Sound> sound = Sound::fromBytes(wav(44100, 1, samples));
    Ref<SoundChannel> ch = sound->play(0, 0, qdr::make<SoundTransform>(0.5, -1));
    ASSERT_TRUE(ch);
    EXPECT_EQ(SoundMixer::get_driverName(), "disk");
    int completions = 0;
    ch->addEventListener(Event::SOUND_COMPLETE, [&](Event&) { ++completions; });
    ASSERT_TRUE(pollUntil([&] { return completions > 0; }, 5000));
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

TEST_F(DeviceTest, DummyDriverPositionTracksRealTime) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Ref<Sound> sound = Sound::fromBytes(wav(22050, 1, tone(22050, 1, 22050 * 3, 440, 0.5)));
    Ref<SoundChannel> ch = sound->play();
    ASSERT_TRUE(ch);
    EXPECT_EQ(SoundMixer::get_driverName(), "dummy");
    expectPositionTracksRealTime(ch, 500);
}

TEST_F(DeviceTest, OneShotCompletesOnceOnTheMainThreadInTime) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Ref<Sound> sound = Sound::fromBytes(wav(44100, 2, tone(44100, 2, 2205, 440, 0.5)));
    auto main = std::this_thread::get_id();
    int completions = 0;
    double at = 0;
    auto start = Clock::now();
    Ref<SoundChannel> ch = sound->play();
    ch->addEventListener(Event::SOUND_COMPLETE, [&](Event&) {
        EXPECT_EQ(std::this_thread::get_id(), main);
        at = msSince(start);
        ++completions;
    });
    ASSERT_TRUE(pollUntil([&] { return completions > 0; }, 3000));
    pollUntil([] { return false; }, 100);
    EXPECT_EQ(completions, 1);
    EXPECT_GE(at, 45);
    EXPECT_LT(at, 200);
}

TEST_F(DeviceTest, LoopedSoundRestartsAtZero) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Ref<Sound> sound = Sound::fromBytes(wav(44100, 1, tone(44100, 1, 4410, 440, 0.5)));
    Ref<SoundChannel> ch = sound->play(0, 2);
    int completions = 0;
    ch->addEventListener(Event::SOUND_COMPLETE, [&](Event&) { ++completions; });
    int restarts = 0;
    double last = 0;
    ASSERT_TRUE(pollUntil(
        [&] {
            double p = ch->get_position();
            restarts += p < last;
            last = p;
            return completions > 0;
        },
        3000));
    EXPECT_EQ(restarts, 2);
    EXPECT_EQ(completions, 1);
    EXPECT_DOUBLE_EQ(ch->get_position(), 100);
}

TEST_F(DeviceTest, WithoutAnyDeviceTheDummyDriverKeepsTime) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Ref<Sound> sound = Sound::fromBytes(wav(44100, 1, tone(44100, 1, 44100 * 2, 440, 0.5)));
    Ref<SoundChannel> ch;
    {
        TraceCapture trace;
        ch = sound->play();
        ASSERT_EQ(trace.messages.size(), 1u);
        EXPECT_NE(trace.messages[0].find("dummy"), std::string::npos) << trace.messages[0];
    }
    ASSERT_TRUE(ch);
    EXPECT_EQ(SoundMixer::get_driverName(), "dummy");
    expectPositionTracksRealTime(ch, 400);

    // Sounds still complete.
    Ref<SoundChannel> shortOne = Sound::fromBytes(wav(44100, 1, tone(44100, 1, 441, 440, 0.5)))->play();
    int completions = 0;
    shortOne->addEventListener(Event::SOUND_COMPLETE, [&](Event&) { ++completions; });
    EXPECT_TRUE(pollUntil([&] { return completions == 1; }, 2000));
}

} // namespace
