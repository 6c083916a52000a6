/*
 * Loads sound bytes from memory or a local file and starts playbacks of them. Every way in ends in
 * setData, which swaps the shared data and, for a streamed sound, opens a decoder at the start for
 * a later play to use. The byte and file loaders pass through decodeFrom, which leaves the sound
 * empty when decoding fails; play then returns null until a load succeeds.
 */
#include "platform/media/Sound.h"

#include "platform/core/Trace.h"
#include "platform/media/SoundDecoder.h"
#include "platform/media/SoundMixer.h"
#include "platform/media/SoundStream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// The whole file, or a reason in `problem`. Only a regular file is read: the open does not block (a FIFO
// in the file's place would hold it for ever) and the type is checked on what was opened.
std::vector<std::uint8_t> readSoundFile(const std::string& path, std::string& problem) {
    std::vector<std::uint8_t> bytes;
    if (path.empty()) {
        problem = "no path";
        return bytes;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        problem = std::strerror(errno);
        return bytes;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = "not a regular file";
    } else if (static_cast<std::uint64_t>(info.st_size) > SoundDecoder::MAX_FILE_BYTES) {
        problem = "larger than " + std::to_string(SoundDecoder::MAX_FILE_BYTES) + " bytes";
    } else {
        try {
            bytes.resize(static_cast<std::size_t>(info.st_size));
            std::size_t done = 0;
            // One read may bring fewer bytes than asked for, so this goes on until the buffer is
            // full or the file ends; a read interrupted by a signal is tried again.
            while (done < bytes.size()) {
                const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                if (n <= 0) {
                    break;
                }
                done += static_cast<std::size_t>(n);
            }
            // Trims to what arrived: if 1000 bytes were expected and the file shrank to 600, the
            // decoder gets 600 and no zero filler.
            bytes.resize(done);
        } catch (const std::bad_alloc&) {
            problem = "not enough memory";
            bytes = {};
        }
    }
    ::close(fd);
    return bytes;
}

} // namespace

// Defined here because the header only forward-declares SoundStream, and destroying the unique_ptr
// needs its full type.
Sound::Sound() = default;
Sound::~Sound() = default;

void Sound::setData(std::shared_ptr<const SoundData> data) {
    _data = std::move(data);
    // The old decoder reads the previous data, so it must go even when the new data is null or not
    // streamed.
    _firstStream.reset();
    if (_data && _data->streamed()) {
        _firstStream = std::make_unique<SoundStream>(_data, 0);
    }
}

qdr::Ref<Sound> Sound::fromBytes(std::span<const std::uint8_t> bytes, std::optional<DecodeError>* error) {
    qdr::Ref<Sound> sound = qdr::make<Sound>();
    // The caller may free `bytes` after this returns, so a streamed sound takes its own copy.
    if (!sound->decodeFrom(bytes, error, false)) {
        return nullptr;
    }
    return sound;
}

qdr::Ref<Sound> Sound::fromKeptBytes(std::span<const std::uint8_t> bytes, std::optional<DecodeError>* error) {
    qdr::Ref<Sound> sound = qdr::make<Sound>();
    if (!sound->decodeFrom(bytes, error, true)) {
        return nullptr;
    }
    return sound;
}

// Null data gives an empty Sound here, not a null Ref.
qdr::Ref<Sound> Sound::fromData(std::shared_ptr<const SoundData> data) {
    qdr::Ref<Sound> sound = qdr::make<Sound>();
    sound->setData(std::move(data));
    return sound;
}

bool Sound::loadCompressedData(std::span<const std::uint8_t> bytes, std::optional<DecodeError>* error) {
    return decodeFrom(bytes, error, false);
}

bool Sound::decodeFrom(std::span<const std::uint8_t> bytes, std::optional<DecodeError>* error,
                       bool bytesKept) {
    std::optional<DecodeError> why;
    setData(SoundDecoder::decode(bytes, why, SoundDecoder::STREAM_ABOVE_BYTES, bytesKept));
    if (!_data) {
        // `why` is always filled when the decoder returns null, so it can be dereferenced.
        DecodeError::deliver(std::move(*why), error, "Sound");
        return false;
    }
    return true;
}

bool Sound::load(const qdr::Ref<URLRequest>& stream) {
    // Emptied first, so the early return below cannot leave the previous sound in place.
    setData(nullptr);
    std::string path = stream ? stream->url : std::string();
    if (path.rfind("file://", 0) == 0) {
        path.erase(0, 7);
    }
    std::string problem;
    std::vector<std::uint8_t> bytes = readSoundFile(path, problem);
    // Tests the reason, not the bytes: an empty file reads without a problem and is then refused
    // by the decoder.
    if (!problem.empty()) {
        Trace::warn("Sound: cannot read \"" + path + "\": " + problem);
        return false;
    }
    return loadCompressedData(bytes);
}

double Sound::get_length() const {
    return _data ? _data->lengthMs() : 0.0;
}

qdr::Ref<SoundChannel> Sound::play(double startTime, int loops,
                                   const std::optional<SoundTransform>& transform, double loopStart) {
    if (!_data) {
        return nullptr;
    }
    // The address lets the mixer take over the ready decoder; it holds null for a sound decoded
    // whole.
    return SoundMixer::startChannel(_data, startTime, loops, transform.value_or(SoundTransform()), loopStart,
                                    &_firstStream);
}

} // namespace platform
