#pragma once

#include "platform/media/OggMemoryReader.h"
#include "platform/media/SoundData.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// One voice's decoder of a streamed sound (SoundData::streamed): a libvorbisfile decoder over the shared
// file, a window of the frames decoded last and, apart from it, the loop's first frame (the sound's first
// until told otherwise), where a loop goes on. Made, opened and positioned before its voice joins the mix:
// for the first play from the start on the thread that loads the sound (the asset loader's, for the music),
// else on the main thread when the channel starts. In the mix, only the mixing step uses it, outside the
// mixer's lock. A stream that cannot decode plays silence from there on.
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
    // The loop's first frame, which a voice interpolates towards from its last frame when it loops: read
    // from its own copy, so the window stays at the end until the loop's one seek back to the loop start.
    // Silence once failed.
    const std::int16_t* loopStart() const { return _failed ? _silence : _loopStart; }
    // Makes frame `at` (below the sound's frames) the loop's first: nothing when it is already, else read
    // from the window or by a seek there and one back.
    void keepLoopFrame(std::uint64_t at) {
        if (at != _loopAt) {
            readLoopFrame(at);
        }
    }
    bool failed() const { return _failed; }
    // What the decoder did: opened (once, or 0 when the file would not open), sought, frames decoded.
    // Readable from any thread.
    int get_opens() const { return _opens.load(std::memory_order_relaxed); }
    std::uint64_t get_seeks() const { return _seeks.load(std::memory_order_relaxed); }
    std::uint64_t get_framesDecoded() const { return _framesDecoded.load(std::memory_order_relaxed); }
    // The frame it was opened at.
    std::uint64_t get_start() const { return _start; }

private:
    const std::int16_t* fetch(std::uint64_t f);
    void readLoopFrame(std::uint64_t at);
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
    std::uint64_t _loopAt = 0;
    std::int16_t _loopStart[2] = {0, 0};
    std::int16_t _silence[2] = {0, 0};
    std::atomic<int> _opens{0};
    std::atomic<std::uint64_t> _seeks{0};
    std::atomic<std::uint64_t> _framesDecoded{0};
};

} // namespace platform
