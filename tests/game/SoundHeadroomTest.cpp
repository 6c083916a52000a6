#include "platform/assets/Assets.h"
#include "platform/media/SoftLimiter.h"
#include "platform/media/Sound.h"
#include "platform/media/SoundData.h"
#include "platform/media/SoundDecoder.h"
#include "platform/media/SoundMixer.h"
#include "platform/text/Font.h"
#include "tests/game/GameAssetsSetUp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using platform::SoundMixer;

const char* const kMusic = "assets/music/sonivark-dubstep.ogg";
const char* const kEffects[] = {
    "assets/sounds/shortmeow1.wav",   "assets/sounds/shortmeow2.wav",
    "assets/sounds/shortmeow3.wav",   "assets/sounds/shortmeow4.wav",
    "assets/sounds/PERFECT_edit.wav", "assets/sounds/EXCELLENT_edit.wav",
    "assets/sounds/GREAT_edit.wav",   "assets/sounds/vroomcade-15-game-over-yeah1.wav",
    "assets/sounds/madeinzrb.wav",
};

// The frame where a sound is loudest (either channel) and that level, as a fraction of full scale.
struct Peak {
    std::size_t frame = 0;
    double level = 0;
};
Peak peakOf(const platform::SoundData& sound) {
    // A streamed sound holds no PCM: its file is decoded whole here.
    std::shared_ptr<const platform::SoundData> whole;
    if (sound.streamed()) {
        std::optional<platform::DecodeError> error;
        whole = platform::SoundDecoder::decode(sound.vorbis, error, SIZE_MAX);
        EXPECT_TRUE(whole);
    }
    const platform::SoundData& d = whole ? *whole : sound;
    Peak p;
    for (std::size_t i = 0; i < d.samples.size(); ++i) {
        const double v = std::abs(static_cast<int>(d.samples[i])) / 32768.0;
        if (v > p.level) {
            p.level = v;
            p.frame = i / static_cast<std::size_t>(d.channels);
        }
    }
    return p;
}

class SoundHeadroomTest : public ::testing::Test {
protected:
    void SetUp() override {
        setUpGameAssetsAndClasses();
        SoundMixer::stopAll();
        SoundMixer::set_manualMode(true);
    }
    void TearDown() override {
        SoundMixer::stopAll();
        SoundMixer::set_manualMode(false);
        platform::Font::clearRegistry();
    }
    static qdr::Ref<platform::Sound> sound(const char* id) {
        qdr::Ref<platform::Sound> s = platform::Assets::getSound(id);
        EXPECT_TRUE(s && s->get_data()) << id;
        return s;
    }
};

TEST_F(SoundHeadroomTest, EveryGameSoundIsMasteredBelowFullScale) {
    std::vector<const char*> all(std::begin(kEffects), std::end(kEffects));
    all.push_back(kMusic);
    for (const char* id : all) {
        qdr::Ref<platform::Sound> s = sound(id);
        ASSERT_TRUE(s && s->get_data());
        const double level = peakOf(*s->get_data()).level;
        EXPECT_LE(level, 0.708) << id << " peaks less than 3 dB below full scale";
        EXPECT_GT(level, 0.1) << id << " is not silent";
    }
}

// The worst the game can throw at the mixer at once: the music at its loudest, every meow twice (a burst
// of cats rising), the three rating voices, the game-over voice and the studio jingle, all lined up so
// their own peaks land together. The sum goes far past full scale; what comes out never reaches it.
TEST_F(SoundHeadroomTest, TheLoudestSoundsTogetherNeverReachFullScale) {
    qdr::Ref<platform::Sound> music = sound(kMusic);
    ASSERT_TRUE(music && music->get_data());
    const Peak musicPeak = peakOf(*music->get_data());
    struct Start {
        qdr::Ref<platform::Sound> sound;
        int atFrame; // into the mix
        double offsetMs;
    };
    // The music starts half a second before its peak; the mix lines the others up on it.
    const int lead = SoundMixer::SAMPLE_RATE / 2;
    const double musicFrom = std::max(0.0, static_cast<double>(musicPeak.frame) - lead);
    const int musicPeakAt = static_cast<int>(static_cast<double>(musicPeak.frame) - musicFrom);
    std::vector<Start> starts{{music, 0, musicFrom * 1000.0 / SoundMixer::SAMPLE_RATE}};
    double summedPeaks = musicPeak.level;
    for (int round = 0; round < 2; ++round) {
        for (const char* id : kEffects) {
            const bool meow = std::string(id).find("meow") != std::string::npos;
            if (round == 1 && !meow) {
                continue;
            }
            qdr::Ref<platform::Sound> s = sound(id);
            ASSERT_TRUE(s && s->get_data());
            const Peak p = peakOf(*s->get_data());
            // Started so that its peak lands on the music's (a second meow 30 ms later), or from inside
            // itself when its peak comes later than the music's.
            const int shift = round * SoundMixer::SAMPLE_RATE * 3 / 100;
            const int at = musicPeakAt + shift - static_cast<int>(p.frame);
            starts.push_back({s, std::max(0, at), at < 0 ? -at * 1000.0 / SoundMixer::SAMPLE_RATE : 0.0});
            summedPeaks += p.level;
        }
    }
    ASSERT_GT(summedPeaks, 2.0) << "the sum alone would clip";
    std::sort(starts.begin(), starts.end(),
              [](const Start& a, const Start& b) { return a.atFrame < b.atFrame; });

    std::vector<float> mix;
    int mixed = 0;
    const int total = musicPeakAt + SoundMixer::SAMPLE_RATE;
    for (const Start& s : starts) {
        if (s.atFrame > mixed) {
            const std::vector<float> part = SoundMixer::pump(s.atFrame - mixed);
            mix.insert(mix.end(), part.begin(), part.end());
            mixed = s.atFrame;
        }
        ASSERT_TRUE(s.sound->play(s.offsetMs));
    }
    EXPECT_EQ(SoundMixer::get_channelCount(), static_cast<int>(starts.size()));
    const std::vector<float> rest = SoundMixer::pump(total - mixed);
    mix.insert(mix.end(), rest.begin(), rest.end());
    ASSERT_EQ(mix.size(), static_cast<std::size_t>(2 * total));

    float loudest = 0;
    int fullScale = 0;
    int limited = 0;
    for (float v : mix) {
        const float a = std::fabs(v);
        loudest = std::max(loudest, a);
        // Full scale as the device sees it, in float or as a 16-bit sample.
        fullScale += a >= 1.0f || std::lround(a * 32767.0f) >= 32767;
        limited += a > platform::SoftLimiter::KNEE;
    }
    EXPECT_EQ(fullScale, 0);
    EXPECT_LE(loudest, platform::SoftLimiter::CEILING);
    EXPECT_GT(limited, 100) << "the mix went past the limiter's knee";
    std::printf(
        "headroom: peaks summing to %.2f mix to at most %.4f; %d samples limited, none at full scale\n",
        summedPeaks, loudest, limited);
}

} // namespace
