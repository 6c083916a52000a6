#pragma once

#include "platform/core/DecodeError.h"
#include "platform/media/SoundData.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace platform {

// Decodes sound files held in memory: RIFF WAV with 16-bit PCM, and Ogg Vorbis. Mono and stereo only.
// Every failure gives null and the reason in `error`; no input makes it crash or read out of bounds.
// An Ogg Vorbis sound whose PCM would take more than `streamAbove` bytes is decoded through once, to
// check it and count its frames, and kept as its file: it is decoded again as it plays (SoundStream),
// where starts and loops seek by its granule positions. So it streams only when those count, at every
// page, the frames the pass decoded; one whose positions disagree (a damaged end) is decoded whole.
// Everything else is decoded whole too. A streamed sound copies its file, unless `bytesKept` says the bytes
// stay valid and unchanged for as long as the program runs (embedded in it): then it refers to them.
class SoundDecoder {
public:
    // Long enough for music (about 24 s of 16-bit stereo at 44.1 kHz) and more than any effect, which may
    // play many times at once and so is decoded once, whole.
    static constexpr std::size_t STREAM_ABOVE_BYTES = std::size_t{4} << 20;

    // Picks the format from the leading bytes. Running out of memory is one more failure: no exception
    // leaves it.
    static std::shared_ptr<const SoundData> decode(std::span<const std::uint8_t> bytes,
                                                   std::optional<DecodeError>& error,
                                                   std::size_t streamAbove = STREAM_ABOVE_BYTES,
                                                   bool bytesKept = false);
    static std::shared_ptr<const SoundData> decodeWav(std::span<const std::uint8_t> bytes,
                                                      std::optional<DecodeError>& error);
    static std::shared_ptr<const SoundData> decodeOgg(std::span<const std::uint8_t> bytes,
                                                      std::optional<DecodeError>& error,
                                                      std::size_t streamAbove = STREAM_ABOVE_BYTES,
                                                      bool bytesKept = false);

    // Longest sound accepted, in frames: keeps positions and sizes comfortably inside 32-bit frame counts.
    static constexpr std::size_t MAX_FRAMES = std::size_t{1} << 30;
    static constexpr int MAX_SAMPLE_RATE = 384000;
    // Largest sound file read (1 GiB, over three hours of 16-bit stereo at 44.1 kHz): larger ones are
    // refused before they are read into memory.
    static constexpr std::size_t MAX_FILE_BYTES = std::size_t{1} << 30;
};

} // namespace platform
