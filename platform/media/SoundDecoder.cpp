#include "platform/media/SoundDecoder.h"

#include "platform/media/OggMemoryReader.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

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

// The Ogg page checksum: CRC-32 with polynomial 0x04C11DB7, no reflection, initial value 0, over the page
// with its checksum field as zeros.
std::uint32_t oggCrc(std::span<const std::uint8_t> page) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) {
                r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04C11DB7u : r << 1;
            }
            t[i] = r;
        }
        return t;
    }();
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < page.size(); ++i) {
        const std::uint8_t byte = i >= 22 && i < 26 ? 0 : page[i];
        crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xFF];
    }
    return crc;
}

// A Vorbis identification header as the first packet of a logical stream must be: packet type 1, version
// 0, one or more channels, a rate, block sizes from 64 to 8192 with the short one not longer, the framing
// bit.
bool isVorbisIdHeader(std::span<const std::uint8_t> p) {
    if (p.size() != 30 || p[0] != 1 || std::memcmp(p.data() + 1, "vorbis", 6) != 0 ||
        readU32(p.data() + 7) != 0 || p[11] == 0 || readU32(p.data() + 12) == 0 || (p[29] & 1) == 0) {
        return false;
    }
    const int shortBlock = p[28] & 0x0F;
    const int longBlock = p[28] >> 4;
    return shortBlock >= 6 && longBlock <= 13 && shortBlock <= longBlock;
}

// The header packets read so far of one logical stream of the file.
struct OggStream {
    std::uint32_t serial = 0;
    int packets = 0;                // complete packets, counted up to the three headers
    bool inPacket = false;          // the last page ended inside a packet
    bool ended = false;             // its end-of-stream page was seen
    std::vector<std::uint8_t> head; // the first bytes of the packet being read
};

// Follows one page's packets for the stream's three headers: the identification (on the first page, alone),
// then the comment and the setup headers. Null when the page fits, else what is wrong.
const char* followHeaders(OggStream& stream, const std::uint8_t* page, std::size_t segments) {
    if (((page[5] & 0x01) != 0) != stream.inPacket) {
        return "a page does not continue its stream's packets";
    }
    static constexpr std::uint8_t kTypes[3] = {1, 3, 5};
    const std::uint8_t* data = page + 27 + segments;
    for (std::size_t i = 0; i < segments; ++i) {
        const std::size_t lacing = page[27 + i];
        if (stream.packets < 3) {
            const std::size_t take = std::min(lacing, 7 - std::min<std::size_t>(7, stream.head.size()));
            stream.head.insert(stream.head.end(), data, data + take);
        }
        data += lacing;
        stream.inPacket = lacing == 255;
        if (stream.inPacket) {
            continue;
        }
        if (stream.packets < 3) {
            const std::uint8_t type = kTypes[stream.packets];
            if (stream.head.size() < 7 || stream.head[0] != type ||
                std::memcmp(stream.head.data() + 1, "vorbis", 6) != 0) {
                return "a stream's Vorbis headers are missing or out of order";
            }
            ++stream.packets;
        }
        stream.head.clear();
    }
    return nullptr;
}

// Walks the Ogg pages before libvorbisfile sees them, refusing what is malformed: libvorbis quietly skips
// damaged pages, plays a cut-off file as a shorter one, and leaks on broken headers. Every page from the
// first byte on must be whole, of version 0 with known flags and a matching checksum, and continue its
// stream's packets; a logical stream must begin with a page holding just its identification header, then
// bring its comment and setup headers before it ends; the last page must close its stream. Bytes after
// the last page are ignored unless a page turns up in them: the library hunts past damaged bytes for the
// next page and reads on from there. What only the library can tell (a setup header whose contents are
// broken) is left to it.
const char* malformedOgg(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kMaxStreams = 64;
    std::vector<OggStream> streams;
    std::size_t at = 0;
    bool closed = false;
    bool first = true;
    while (bytes.size() - at >= 4 && std::memcmp(bytes.data() + at, "OggS", 4) == 0) {
        if (bytes.size() - at < 27) {
            return "truncated";
        }
        const std::uint8_t* page = bytes.data() + at;
        const std::size_t segments = page[26];
        if (bytes.size() - at < 27 + segments) {
            return "truncated";
        }
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) {
            body += page[27 + i];
        }
        const std::size_t size = 27 + segments + body;
        if (bytes.size() - at < size) {
            return "truncated";
        }
        if (page[4] != 0 || (page[5] & ~0x07) != 0) {
            return "not an Ogg page of version 0 with known flags";
        }
        if (oggCrc(bytes.subspan(at, size)) != readU32(page + 22)) {
            return "a page fails its checksum";
        }
        const bool begins = (page[5] & 0x02) != 0;
        if (first && !begins) {
            return "the first page does not begin a stream";
        }
        if (begins && (segments != 1 || !isVorbisIdHeader(bytes.subspan(at + 28, body)))) {
            return "a stream does not begin with a Vorbis identification header";
        }
        const std::uint32_t serial = readU32(page + 14);
        auto stream = std::find_if(streams.begin(), streams.end(),
                                   [serial](const OggStream& s) { return s.serial == serial && !s.ended; });
        if (begins) {
            if (stream != streams.end()) {
                return "a stream begins twice";
            }
            if (streams.size() == kMaxStreams) {
                return "too many logical streams";
            }
            streams.push_back(OggStream{serial, 0, false, false, {}});
            stream = streams.end() - 1;
        } else if (stream == streams.end()) {
            return "a page belongs to no stream";
        }
        if (const char* wrong = followHeaders(*stream, page, segments)) {
            return wrong;
        }
        closed = (page[5] & 0x04) != 0;
        if (closed) {
            if (stream->packets < 3 || stream->inPacket) {
                return "a stream's Vorbis headers are missing or out of order";
            }
            stream->ended = true;
        }
        first = false;
        at += size;
    }
    if (first) {
        return "not an Ogg Vorbis stream";
    }
    static constexpr std::uint8_t kCapture[4] = {'O', 'g', 'g', 'S'};
    if (std::search(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end(), std::begin(kCapture),
                    std::end(kCapture)) != bytes.end()) {
        return "a page follows damaged bytes";
    }
    return closed ? nullptr : "truncated";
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
                                                      std::optional<DecodeError>& error,
                                                      std::size_t streamAbove, bool bytesKept) {
    error.reset();
    const char* format = hasTag(bytes, 0, "RIFF") ? kWav : hasTag(bytes, 0, "OggS") ? kOgg : nullptr;
    if (format == nullptr) {
        return fail(error, "sound", "neither RIFF WAV nor Ogg Vorbis");
    }
    try {
        return format == kWav ? decodeWav(bytes, error) : decodeOgg(bytes, error, streamAbove, bytesKept);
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

namespace {

// One libvorbisfile decoder over an Ogg file held in memory, cleared on every way out, a failed open
// included: clearing a cleared file is harmless, and a library that leaves a half-open one behind would
// leak otherwise.
struct OggFile {
    explicit OggFile(std::span<const std::uint8_t> bytes) : reader{bytes, 0} {}
    ~OggFile() { ov_clear(&vf); }
    OggFile(const OggFile&) = delete;
    OggFile& operator=(const OggFile&) = delete;

    OggMemoryReader reader;
    OggVorbis_File vf{};
};

// What a pass through the whole stream found.
struct OggPass {
    std::size_t frames = 0;
    // The granule positions counted the frames as they decoded, at every read: seeks (ov_pcm_seek) go by
    // them, so only then does a seek land on the frame a whole decode has there.
    bool granulesAgree = true;
};

// Decodes the whole stream, checking every section's format against the first, keeping the samples in
// `keep` when given. Null on a failure, with the reason in `error`.
std::optional<OggPass> readOgg(OggVorbis_File& vf, int channels, long rate, std::vector<std::int16_t>* keep,
                               std::optional<DecodeError>& error) {
    OggPass pass;
    std::size_t decoded = 0; // samples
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
            fail(error, kOgg, "corrupt audio packet");
            return std::nullopt;
        }
        const vorbis_info* now = ov_info(&vf, section);
        if (now == nullptr || now->channels != channels || now->rate != rate) {
            fail(error, kOgg, "unsupported: the format changes between chained sections");
            return std::nullopt;
        }
        std::size_t samples = static_cast<std::size_t>(got) / 2;
        if (decoded + samples > SoundDecoder::MAX_FRAMES * static_cast<std::size_t>(channels)) {
            fail(error, kOgg, "too long");
            return std::nullopt;
        }
        if (keep != nullptr) {
            keep->resize(decoded + samples);
            std::memcpy(keep->data() + decoded, buffer, samples * 2);
        }
        decoded += samples;
        const auto frames = static_cast<ogg_int64_t>(decoded / static_cast<std::size_t>(channels));
        pass.granulesAgree = pass.granulesAgree && ov_pcm_tell(&vf) == frames;
    }
    pass.frames = decoded / static_cast<std::size_t>(channels);
    if (keep != nullptr) {
        keep->resize(pass.frames * static_cast<std::size_t>(channels));
    }
    return pass;
}

} // namespace

std::shared_ptr<const SoundData> SoundDecoder::decodeOgg(std::span<const std::uint8_t> bytes,
                                                         std::optional<DecodeError>& error,
                                                         std::size_t streamAbove, bool bytesKept) {
    if (!hasTag(bytes, 0, "OggS")) {
        return fail(error, kOgg, "not an Ogg Vorbis stream");
    }
    if (const char* malformed = malformedOgg(bytes)) {
        return fail(error, kOgg, malformed);
    }
    auto file = std::make_unique<OggFile>(bytes);
    int opened = file->reader.open(file->vf);
    if (opened < 0) {
        return fail(error, kOgg,
                    opened == OV_ENOTVORBIS ? "not an Ogg Vorbis stream"
                    : opened == OV_EVERSION ? "unsupported Vorbis version"
                                            : "corrupt or truncated stream");
    }

    const vorbis_info* info = ov_info(&file->vf, -1);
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

    ogg_int64_t total = ov_pcm_total(&file->vf, -1);
    if (total > static_cast<ogg_int64_t>(MAX_FRAMES)) {
        return fail(error, kOgg, "too long");
    }
    // A long sound keeps its file instead of its PCM; the pass still decodes it all, to count its frames
    // and refuse a corrupt stream here rather than while it plays.
    const auto pcmBytes = [channels](std::size_t frames) {
        return frames * static_cast<std::size_t>(channels) * 2;
    };
    const bool mayStream = total > 0 && pcmBytes(static_cast<std::size_t>(total)) > streamAbove;
    if (total > 0 && !mayStream) {
        data->samples.reserve(static_cast<std::size_t>(total) * static_cast<std::size_t>(channels));
    }
    std::optional<OggPass> pass =
        readOgg(file->vf, channels, rate, mayStream ? nullptr : &data->samples, error);
    if (!pass) {
        return nullptr;
    }
    // Streamed only when its positions lead a seek where the whole decode is: a file whose granules
    // count other frames than it decodes (a damaged or badly cut end) is decoded whole, and plays so.
    const bool stream = pass->granulesAgree && pass->frames == static_cast<std::size_t>(total) &&
                        pcmBytes(pass->frames) > streamAbove;
    if (stream) {
        if (!bytesKept) {
            data->vorbisCopy = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
        }
        data->vorbis = bytesKept ? bytes : std::span<const std::uint8_t>(*data->vorbisCopy);
        data->vorbisFrames = pass->frames;
    } else if (mayStream) {
        // Its PCM was not kept by the checking pass: a second one keeps it.
        file = std::make_unique<OggFile>(bytes);
        if (file->reader.open(file->vf) < 0 || !readOgg(file->vf, channels, rate, &data->samples, error)) {
            return error ? nullptr : fail(error, kOgg, "corrupt or truncated stream");
        }
    }
    return data;
}

} // namespace platform
