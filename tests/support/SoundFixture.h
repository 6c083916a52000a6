/*
 * Feeds the sound mixer level test sounds from an in-memory asset library and hands the mixed
 * samples back to the test. SetUp puts the mixer in manual mode, silences it and registers an
 * empty library as the default; the test then adds sounds by id, starts them and calls pump to
 * move time on. The fixture keeps its own reference to that library so that it can be filled after
 * registration.
 */
#pragma once

#include "platform/assets/AssetLibrary.h"
#include "platform/assets/Assets.h"
#include "platform/media/Sound.h"
#include "platform/media/SoundData.h"
#include "platform/media/SoundMixer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace soundfix {

// Milliseconds one frame lasts; multiply a frame count by it to get a position or length in time.
constexpr double kFrameMs = 1000.0 / platform::SoundMixer::SAMPLE_RATE;

// `frames` frames of one constant level per channel, so mixed output shows gains directly.
inline qdr::Ref<platform::Sound> constantSound(int frames, std::int16_t left = 16384,
                                               std::int16_t right = 16384) {
    auto data = std::make_shared<platform::SoundData>();
    data->channels = 2;
    data->sampleRate = platform::SoundMixer::SAMPLE_RATE;
    // Counts samples, not frames: 100 stereo frames need 200 entries.
    data->samples.reserve(static_cast<std::size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        data->samples.push_back(left);
        data->samples.push_back(right);
    }
    return platform::Sound::fromData(std::move(data));
}

// Ids the asset layer answers from a small table.
class SoundLibrary : public platform::AssetLibrary {
public:
    std::map<std::string, std::pair<platform::AssetType, qdr::Ref<platform::Sound>>> sounds;

    bool exists(const std::string& id, std::optional<platform::AssetType> type) override {
        auto it = sounds.find(id);
        return it != sounds.end() && kindAnswers(it->second.first, type);
    }
    // The stored type is not checked here, so an entry added as music is returned too; only exists
    // and list filter by type. An unknown id gives null.
    qdr::Ref<platform::Sound> getSound(const std::string& id) override {
        auto it = sounds.find(id);
        return it != sounds.end() ? it->second.second : nullptr;
    }
    qdr::Ref<platform::Sound> getMusic(const std::string& id) override { return getSound(id); }
    std::vector<std::string> list(std::optional<platform::AssetType> type) override {
        std::vector<std::string> out;
        for (const auto& [id, entry] : sounds) {
            if (!type || kindAnswers(entry.first, type)) {
                out.push_back(id);
            }
        }
        return out;
    }
};

// The mixer mixes only when pumped; each pump is followed by the frame's completion poll.
class MixerFixture : public testing::Test {
protected:
    void SetUp() override {
        // TearDown does not switch manual mode off again, so it stays on for later tests in the
        // same program.
        platform::SoundMixer::set_manualMode(true);
        platform::SoundMixer::stopAll();
        library = qdr::make<SoundLibrary>();
        platform::Assets::registerLibrary("default", library);
    }
    void TearDown() override {
        platform::SoundMixer::stopAll();
        platform::Assets::shutdown();
        library = nullptr;
    }
    void addSound(const std::string& id, qdr::Ref<platform::Sound> sound,
                  platform::AssetType type = platform::AssetType::SOUND) {
        // Adding an id a second time replaces its earlier type and sound.
        library->sounds[id] = {type, std::move(sound)};
    }
    // Mixes `frames` frames and delivers completions; returns the interleaved output.
    std::vector<float> pump(int frames) {
        std::vector<float> out = platform::SoundMixer::pump(frames);
        platform::SoundMixer::poll();
        return out;
    }

    qdr::Ref<SoundLibrary> library;
};

} // namespace soundfix
