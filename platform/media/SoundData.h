#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Decoded PCM of one sound: signed 16-bit samples, interleaved when stereo. Immutable once decoded, so
// the mixer thread and any number of channels share it without locking.
struct SoundData {
    int channels = 1;
    int sampleRate = 44100;
    std::vector<std::int16_t> samples;

    std::size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    double lengthMs() const {
        return sampleRate > 0 ? static_cast<double>(frames()) * 1000.0 / static_cast<double>(sampleRate)
                              : 0.0;
    }
};

} // namespace platform
