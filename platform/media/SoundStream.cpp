#include "platform/media/SoundStream.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace platform {

namespace {

constexpr int kStreamBigEndian = std::endian::native == std::endian::big ? 1 : 0;

} // namespace

SoundStream::SoundStream(std::shared_ptr<const SoundData> data, std::uint64_t start)
    : _data(std::move(data)), _file(std::make_unique<OggVorbis_File>()), _start(start),
      _channels(_data && _data->channels == 2 ? 2 : 1) {
    if (!_data || !_data->streamed() || _data->channels < 1 || _data->channels > 2) {
        _failed = true;
        return;
    }
    _window.resize(WINDOW_FRAMES * _channels);
    _reader.bytes = _data->vorbis;
    _open = _reader.open(*_file) == 0;
    if (!_open) {
        _failed = true;
        return;
    }
    _opens.fetch_add(1, std::memory_order_relaxed);
    const vorbis_info* info = ov_info(_file.get(), -1);
    if (info == nullptr || info->channels != _data->channels) {
        _failed = true;
        return;
    }
    // The first packet, for the frame a loop goes on with.
    if (!decodeMore()) {
        fail();
        return;
    }
    std::copy_n(_window.data(), _channels, _loopStart);
    if (start < _data->frames()) {
        // Seeks rather than decoding up to the start: the music may start far in.
        if (start >= _count && !seek(start)) {
            fail();
            return;
        }
        fetch(start);
    }
}

SoundStream::~SoundStream() {
    // Cleared even after a failed open: the library may leave a half-open file behind.
    ov_clear(_file.get());
}

void SoundStream::readLoopFrame(std::uint64_t at) {
    if (_failed || at >= _data->frames()) {
        return;
    }
    if (at - _first < _count) {
        std::copy_n(_window.data() + (at - _first) * _channels, _channels, _loopStart);
        _loopAt = at;
        return;
    }
    // The window is left empty where it was; the next frame asked for decodes it again.
    const std::uint64_t back = _first;
    if (!seek(at) || !decodeMore()) {
        fail();
        return;
    }
    std::copy_n(_window.data(), _channels, _loopStart);
    _loopAt = at;
    if (!seek(back)) {
        fail();
    }
}

const std::int16_t* SoundStream::fetch(std::uint64_t f) {
    if (_failed || f >= _data->frames()) {
        return _silence;
    }
    if (f < _first) {
        // A loop back: sample-exact. Ahead, the mixer never steps further than a few hundred frames, so
        // decoding through is cheaper than seeking.
        if (!seek(f)) {
            return fail();
        }
    } else {
        // Keep the frames from the one before `f` on (a voice slower than one frame a step reads it again
        // after `f`), then decode on from the end of the window, through any before `f`.
        const std::uint64_t drop = std::min(f - _first - (f > _first ? 1 : 0), _count);
        const std::uint64_t keep = _count - drop;
        if (keep > 0 && drop > 0) {
            std::memmove(_window.data(), _window.data() + drop * _channels, keep * _channels * 2);
        }
        _first += drop;
        _count = keep;
        while (f - _first >= _count) {
            if (_count == WINDOW_FRAMES) {
                _first += _count;
                _count = 0;
            }
            if (!decodeMore()) {
                return fail();
            }
        }
    }
    while (_count < WINDOW_FRAMES && decodeMore()) {
    }
    // Past the end of what decodes (the file is shorter than counted) or an error: silence.
    if (_failed || f - _first >= _count) {
        return fail();
    }
    return _window.data() + (f - _first) * _channels;
}

bool SoundStream::seek(std::uint64_t f) {
    _first = f;
    _count = 0;
    _seeks.fetch_add(1, std::memory_order_relaxed);
    return ov_pcm_seek(_file.get(), static_cast<ogg_int64_t>(f)) == 0;
}

bool SoundStream::decodeMore() {
    const std::size_t free = (WINDOW_FRAMES - _count) * _channels * 2;
    if (free == 0) {
        return false;
    }
    for (;;) {
        int section = 0;
        long got = ov_read(_file.get(), reinterpret_cast<char*>(_window.data() + _count * _channels),
                           static_cast<int>(free), kStreamBigEndian, 2, 1, &section);
        if (got == OV_HOLE) {
            // As when the sound was decoded whole: the stream goes on after a gap.
            continue;
        }
        if (got < 0) {
            _failed = true;
            return false;
        }
        if (got == 0) {
            return false;
        }
        const std::uint64_t frames = static_cast<std::uint64_t>(got) / (2 * _channels);
        _count += frames;
        _framesDecoded.fetch_add(frames, std::memory_order_relaxed);
        return true;
    }
}

const std::int16_t* SoundStream::fail() {
    _failed = true;
    _first = 0;
    _count = 0;
    return _silence;
}

} // namespace platform
