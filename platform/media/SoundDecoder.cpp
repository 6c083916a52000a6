#include "platform/media/SoundDecoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace platform {

namespace {

std::uint32_t readU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t readU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

bool hasTag(std::span<const std::uint8_t> bytes, std::size_t at, const char* tag) {
    return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, tag, 4) == 0;
}

// GUID tail shared by the WAVE_FORMAT_EXTENSIBLE sub-formats; the first two bytes name the format.
constexpr std::uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                             0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Reads the whole Vorbis stream out of memory through these callbacks.
struct MemoryReader {
    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;

    static std::size_t read(void* dst, std::size_t size, std::size_t count, void* self) {
        auto* r = static_cast<MemoryReader*>(self);
        if (size == 0) {
            return 0;
        }
        std::size_t left = r->bytes.size() - r->pos;
        std::size_t n = std::min(count, left / size);
        std::memcpy(dst, r->bytes.data() + r->pos, n * size);
        r->pos += n * size;
        return n;
    }
    static int seek(void* self, ogg_int64_t offset, int whence) {
        auto* r = static_cast<MemoryReader*>(self);
        auto size = static_cast<ogg_int64_t>(r->bytes.size());
        ogg_int64_t base = whence == SEEK_SET   ? 0
                           : whence == SEEK_CUR ? static_cast<ogg_int64_t>(r->pos)
                                                : size;
        if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) {
            return -1;
        }
        ogg_int64_t to = base + offset;
        if (to < 0 || to > size) {
            return -1;
        }
        r->pos = static_cast<std::size_t>(to);
        return 0;
    }
    static long tell(void* self) { return static_cast<long>(static_cast<MemoryReader*>(self)->pos); }
};

// Walks the Ogg pages: the stream must end with a complete page that closes its logical stream. libvorbis
// itself quietly plays a cut-off file as a shorter one. Bytes after the last page are ignored.
bool endsWithClosingPage(std::span<const std::uint8_t> bytes) {
    std::size_t at = 0;
    bool closed = false;
    while (bytes.size() - at >= 27 && std::memcmp(bytes.data() + at, "OggS", 4) == 0) {
        std::size_t segments = bytes[at + 26];
        if (bytes.size() - at < 27 + segments) {
            return false;
        }
        std::size_t size = 27 + segments;
        for (std::size_t i = 0; i < segments; ++i) {
            size += bytes[at + 27 + i];
        }
        if (bytes.size() - at < size) {
            return false;
        }
        closed = (bytes[at + 5] & 0x04) != 0;
        at += size;
    }
    return closed;
}

constexpr const char* kWav = "WAV";
constexpr const char* kOgg = "Ogg Vorbis";

std::nullptr_t fail(std::optional<DecodeError>& error, const char* format, std::string reason) {
    error.emplace(format, std::move(reason));
    return nullptr;
}

constexpr int kBigEndian = std::endian::native == std::endian::big ? 1 : 0;

} // namespace

std::shared_ptr<const SoundData> SoundDecoder::decode(std::span<const std::uint8_t> bytes,
                                                      std::optional<DecodeError>& error) {
    error.reset();
    const char* format = hasTag(bytes, 0, "RIFF") ? kWav : hasTag(bytes, 0, "OggS") ? kOgg : nullptr;
    if (format == nullptr) {
        return fail(error, "sound", "neither RIFF WAV nor Ogg Vorbis");
    }
    try {
        return format == kWav ? decodeWav(bytes, error) : decodeOgg(bytes, error);
    } catch (const std::bad_alloc&) {
        return fail(error, format, "not enough memory");
    } catch (const std::exception& e) {
        return fail(error, format, e.what());
    }
}

std::shared_ptr<const SoundData> SoundDecoder::decodeWav(std::span<const std::uint8_t> bytes,
                                                         std::optional<DecodeError>& error) {
    if (bytes.size() < 12 || !hasTag(bytes, 0, "RIFF") || !hasTag(bytes, 8, "WAVE")) {
        return fail(error, kWav, "not a RIFF WAVE file");
    }
    // The RIFF size field is often wrong in the wild; the chunk walk trusts only the bytes present.
    bool haveFormat = false;
    int channels = 0;
    std::uint32_t rate = 0;
    const std::uint8_t* pcm = nullptr;
    std::size_t pcmBytes = 0;
    std::size_t at = 12;
    while (pcm == nullptr || !haveFormat) {
        if (bytes.size() - at < 8) {
            return fail(error, kWav, haveFormat ? "no data chunk (truncated)" : "no fmt chunk (truncated)");
        }
        const std::uint8_t* head = bytes.data() + at;
        std::size_t size = readU32(head + 4);
        std::size_t bodyAt = at + 8;
        if (size > bytes.size() - bodyAt) {
            return fail(error, kWav, "a chunk runs past the end of the file (truncated)");
        }
        const std::uint8_t* body = bytes.data() + bodyAt;
        if (std::memcmp(head, "fmt ", 4) == 0 && !haveFormat) {
            if (size < 16) {
                return fail(error, kWav, "fmt chunk too short");
            }
            std::uint16_t tag = readU16(body);
            channels = readU16(body + 2);
            rate = readU32(body + 4);
            std::uint16_t blockAlign = readU16(body + 12);
            std::uint16_t bits = readU16(body + 14);
            if (tag == 0xFFFE) {
                // Extensible: the sub-format GUID sits at offset 24 and must name plain PCM.
                if (size < 40 || readU16(body + 24) != 1 || std::memcmp(body + 26, kSubFormatTail, 14) != 0) {
                    return fail(error, kWav, "unsupported sub-format: only 16-bit PCM is decoded");
                }
            } else if (tag != 1) {
                return fail(error, kWav,
                            "unsupported format " + std::to_string(tag) + ": only 16-bit PCM is decoded");
            }
            if (bits != 16) {
                return fail(error, kWav,
                            "unsupported sample size of " + std::to_string(bits) +
                                " bits: only 16-bit PCM is decoded");
            }
            if (channels != 1 && channels != 2) {
                return fail(error, kWav,
                            "unsupported channel count " + std::to_string(channels) +
                                ": mono or stereo only");
            }
            if (rate == 0 || rate > static_cast<std::uint32_t>(MAX_SAMPLE_RATE)) {
                return fail(error, kWav, "bad sample rate " + std::to_string(rate));
            }
            if (blockAlign != channels * 2) {
                return fail(error, kWav, "bad block alignment " + std::to_string(blockAlign));
            }
            haveFormat = true;
        } else if (std::memcmp(head, "data", 4) == 0 && pcm == nullptr) {
            pcm = body;
            pcmBytes = size;
        }
        // Chunks are padded to an even size; the pad byte may be missing after the last one.
        at = bodyAt + size;
        if ((size & 1) != 0 && at < bytes.size()) {
            ++at;
        }
    }
    // Anything after the data chunk (LIST, cue, id3 ...) is not needed and is not read.
    auto data = std::make_shared<SoundData>();
    data->channels = channels;
    data->sampleRate = static_cast<int>(rate);
    std::size_t frames = pcmBytes / (static_cast<std::size_t>(channels) * 2);
    if (frames > MAX_FRAMES) {
        return fail(error, kWav, "too long");
    }
    data->samples.resize(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < data->samples.size(); ++i) {
        data->samples[i] = static_cast<std::int16_t>(readU16(pcm + 2 * i));
    }
    return data;
}

std::shared_ptr<const SoundData> SoundDecoder::decodeOgg(std::span<const std::uint8_t> bytes,
                                                         std::optional<DecodeError>& error) {
    if (!hasTag(bytes, 0, "OggS")) {
        return fail(error, kOgg, "not an Ogg Vorbis stream");
    }
    if (!endsWithClosingPage(bytes)) {
        return fail(error, kOgg, "truncated");
    }
    MemoryReader reader{bytes, 0};
    ov_callbacks callbacks{&MemoryReader::read, &MemoryReader::seek, nullptr, &MemoryReader::tell};
    OggVorbis_File vf{};
    // Cleared on every way out, a failed open included: clearing a cleared file is harmless, and a
    // library that leaves a half-open one behind would leak otherwise.
    struct Closer {
        OggVorbis_File* f;
        ~Closer() { ov_clear(f); }
    } closer{&vf};
    int opened = ov_open_callbacks(&reader, &vf, nullptr, 0, callbacks);
    if (opened < 0) {
        return fail(error, kOgg,
                    opened == OV_ENOTVORBIS ? "not an Ogg Vorbis stream"
                    : opened == OV_EVERSION ? "unsupported Vorbis version"
                                            : "corrupt or truncated stream");
    }

    const vorbis_info* info = ov_info(&vf, -1);
    if (info == nullptr || (info->channels != 1 && info->channels != 2)) {
        return fail(error, kOgg, "unsupported channel count: mono or stereo only");
    }
    if (info->rate <= 0 || info->rate > MAX_SAMPLE_RATE) {
        return fail(error, kOgg, "bad sample rate");
    }
    const int channels = info->channels;
    const long rate = info->rate;
    auto data = std::make_shared<SoundData>();
    data->channels = channels;
    data->sampleRate = static_cast<int>(rate);

    ogg_int64_t total = ov_pcm_total(&vf, -1);
    if (total > static_cast<ogg_int64_t>(MAX_FRAMES)) {
        return fail(error, kOgg, "too long");
    }
    if (total > 0) {
        data->samples.reserve(static_cast<std::size_t>(total) * static_cast<std::size_t>(channels));
    }
    char buffer[16384];
    int section = 0;
    for (;;) {
        long got = ov_read(&vf, buffer, sizeof buffer, kBigEndian, 2, 1, &section);
        if (got == 0) {
            break;
        }
        if (got == OV_HOLE) {
            // A gap in the page sequence: the rest of the stream may still be good.
            continue;
        }
        if (got < 0) {
            return fail(error, kOgg, "corrupt audio packet");
        }
        const vorbis_info* now = ov_info(&vf, section);
        if (now == nullptr || now->channels != channels || now->rate != rate) {
            return fail(error, kOgg, "unsupported: the format changes between chained sections");
        }
        std::size_t samples = static_cast<std::size_t>(got) / 2;
        std::size_t old = data->samples.size();
        if (old + samples > MAX_FRAMES * static_cast<std::size_t>(channels)) {
            return fail(error, kOgg, "too long");
        }
        data->samples.resize(old + samples);
        std::memcpy(data->samples.data() + old, buffer, samples * 2);
    }
    data->samples.resize(data->frames() * static_cast<std::size_t>(channels));
    if (total > 0 && data->frames() < static_cast<std::size_t>(total)) {
        return fail(error, kOgg, "truncated");
    }
    return data;
}

} // namespace platform
