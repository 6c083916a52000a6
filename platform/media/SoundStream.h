#pragma once

#include "platform/media/OggMemoryReader.h"
#include "platform/media/SoundData.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// One voice's decoder of a streamed sound (SoundData::streamed): a libvorbisfile decoder over the shared
// file and a window of the frames decoded last. Made, opened and positioned on the main thread when the
// channel starts; after that only the mixer uses it, under its lock. A stream that cannot decode plays
// silence from there on.
class SoundStream {
public:
    // Frames held decoded at once.
    static constexpr std::size_t WINDOW_FRAMES = 4096;

    // Opens the decoder and decodes the window from frame `start` on.
    SoundStream(std::shared_ptr<const SoundData> data, std::uint64_t start);
    ~SoundStream();
    // The decoder reads through a pointer to the reader: never moved.
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    // The samples (channels() of them) of frame `f`, which must be below the sound's frames; silence once
    // decoding failed. Valid until the next call.
    const std::int16_t* frame(std::uint64_t f) {
        if (f - _first < _count) {
            return _window.data() + (f - _first) * _channels;
        }
        return fetch(f);
    }
    bool failed() const { return _failed; }
    // The frame it was opened at.
    std::uint64_t get_start() const { return _start; }

private:
    const std::int16_t* fetch(std::uint64_t f);
    bool seek(std::uint64_t f);
    // Decodes into the free end of the window; false at the end of the stream or on an error.
    bool decodeMore();
    const std::int16_t* fail();

    std::shared_ptr<const SoundData> _data;
    OggMemoryReader _reader;
    std::unique_ptr<OggVorbis_File> _file;
    bool _open = false;
    bool _failed = false;
    std::uint64_t _start;
    std::size_t _channels;
    std::vector<std::int16_t> _window;
    // The window holds frames [_first, _first + _count); the decoder is at _first + _count.
    std::uint64_t _first = 0;
    std::uint64_t _count = 0;
    std::int16_t _silence[2] = {0, 0};
};

} // namespace platform
