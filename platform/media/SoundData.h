#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace platform {

/// One sound, immutable once decoded, so the mixer thread and any number of channels share it without
/// locking. Either its PCM decoded whole (signed 16-bit samples, interleaved when stereo), or, for a long
/// Ogg Vorbis sound, the file itself with its length: each voice then decodes it as it plays (SoundStream).
struct SoundData {
    int channels = 1;
    int sampleRate = 44100;
    // Empty when streamed.
    std::vector<std::int16_t> samples;
    // Streamed: the Ogg Vorbis file, checked and its frames counted by a full decode when loaded. Its
    // bytes are `vorbisCopy`'s, or, when that is null, bytes that live for the program (embedded in it).
    std::span<const std::uint8_t> vorbis;
    std::shared_ptr<const std::vector<std::uint8_t>> vorbisCopy;
    std::size_t vorbisFrames = 0;

    bool streamed() const { return vorbisFrames > 0; }
    std::size_t frames() const {
        if (streamed()) {
            return vorbisFrames;
        }
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    double lengthMs() const {
        return sampleRate > 0 ? static_cast<double>(frames()) * 1000.0 / static_cast<double>(sampleRate)
                              : 0.0;
    }
};

} // namespace platform
