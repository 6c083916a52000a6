/*
 * Builds sound data in memory for tests and edits existing Ogg files. Samples from tone go through
 * pcmBody into a data chunk, fmtBody describes them, and riff joins the chunks into a WAV file;
 * wav does all this for 16-bit PCM. For Ogg, oggPages gives the offsets that the granule functions
 * and resealOggPage take as their page position. The functions share no state: each works only on
 * its arguments, except dataPath, which reads the environment.
 */
#pragma once

#include "platform/events/Event.h"
#include "platform/media/Sound.h"
#include "platform/media/SoundMixer.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TraceCapture.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

namespace soundtest {

using platform::Event;
using platform::Sound;
using platform::SoundChannel;
using platform::SoundMixer;
using platform::SoundTransform;

// A cosine (so the first sample is at full level) of `freq` Hz at `amplitude` (0..1), as 16-bit PCM.
// Stereo puts `freqRight` on the right channel.
inline std::vector<std::int16_t> tone(int rate, int channels, int frames, double freq, double amplitude,
                                      double freqRight = 0) {
    std::vector<std::int16_t> out;
    out.reserve(static_cast<std::size_t>(frames * channels));
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            // Only channel 1 can take the second frequency; at the default of 0 both channels
            // carry the same tone.
            double f = c == 1 && freqRight > 0 ? freqRight : freq;
            // Scaling by 32767 keeps both peaks within 16 bits. At amplitude 0.5 the first sample
            // is 16383.5, which lround takes to 16384.
            double v = amplitude * 32767.0 * std::cos(2 * std::numbers::pi * f * i / rate);
            out.push_back(static_cast<std::int16_t>(std::lround(v)));
        }
    }
    return out;
}

// Low byte first, as RIFF wants: 44100 (0xAC44) becomes 44 AC 00 00.
inline void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}
// Takes 32 bits so that products can be passed unconverted; the upper half is dropped.
inline void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Exactly four characters are copied, without the terminator, so a short tag needs padding, as in
// "fmt ".
inline void putTag(std::vector<std::uint8_t>& b, const char* tag) {
    b.insert(b.end(), tag, tag + 4);
}
inline void putChunk(std::vector<std::uint8_t>& b, const char* tag, const std::vector<std::uint8_t>& body) {
    putTag(b, tag);
    // The size excludes the pad byte: a 3-byte body is recorded as 3 but takes up 8 + 3 + 1 = 12
    // bytes.
    put32(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() % 2 == 1) {
        b.push_back(0);
    }
}

// The defaults describe mono 16-bit PCM, whose format tag is 1.
struct WavFormat {
    std::uint16_t tag = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 44100;
    std::uint16_t bits = 16;
};

inline std::vector<std::uint8_t> fmtBody(const WavFormat& f) {
    std::vector<std::uint8_t> b;
    put16(b, f.tag);
    put16(b, f.channels);
    put32(b, f.rate);
    // Bytes per second, then bytes per frame. Multiplying before dividing matters for the
    // integers: 44100 * 2 * 16 / 8 = 176400, with 4 bytes per frame.
    put32(b, f.rate * f.channels * f.bits / 8);
    put16(b, f.channels * f.bits / 8);
    put16(b, f.bits);
    return b;
}

inline std::vector<std::uint8_t> pcmBody(const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> b;
    for (std::int16_t s : samples) {
        put16(b, static_cast<std::uint16_t>(s));
    }
    return b;
}

// A WAV file: RIFF header, then the chunks in order (tag, body), each padded to an even size.
inline std::vector<std::uint8_t>
riff(const std::vector<std::pair<const char*, std::vector<std::uint8_t>>>& chunks) {
    std::vector<std::uint8_t> body;
    putTag(body, "WAVE");
    for (const auto& [tag, data] : chunks) {
        putChunk(body, tag, data);
    }
    std::vector<std::uint8_t> file;
    putTag(file, "RIFF");
    // Counts "WAVE" and the padded chunks, but not the 8 bytes of the RIFF tag and this size.
    put32(file, static_cast<std::uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

inline std::vector<std::uint8_t> wav(int rate, int channels, const std::vector<std::int16_t>& samples) {
    WavFormat f;
    f.rate = static_cast<std::uint32_t>(rate);
    f.channels = static_cast<std::uint16_t>(channels);
    return riff({{"fmt ", fmtBody(f)}, {"data", pcmBody(samples)}});
}

// The Ogg page checksum, as the decoder checks it, so a test can damage a field and keep the page valid.
inline void resealOggPage(std::vector<std::uint8_t>& bytes, std::size_t at) {
    // A page is 27 header bytes, a table of segment lengths whose count is in byte 26, and the
    // segments. Lengths 255 and 10 give 27 + 2 + 265 = 294.
    std::size_t size = 27 + bytes[at + 26];
    for (std::size_t i = 0; i < bytes[at + 26]; ++i) {
        size += bytes[at + 27 + i];
    }
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // The checksum is computed with its own field read as zero, so the old value has no
        // influence.
        const std::uint8_t b = i >= 22 && i < 26 ? 0 : bytes[at + i];
        crc ^= static_cast<std::uint32_t>(b) << 24;
        for (int k = 0; k < 8; ++k) {
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        }
    }
    for (int k = 0; k < 4; ++k) {
        bytes[at + 22 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(crc >> (8 * k));
    }
}

// Where each page of a well-formed Ogg file begins, in order.
inline std::vector<std::size_t> oggPages(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::size_t> pages;
    for (std::size_t at = 0; at + 27 <= bytes.size() && std::memcmp(bytes.data() + at, "OggS", 4) == 0;) {
        pages.push_back(at);
        std::size_t size = 27 + bytes[at + 26];
        for (std::size_t i = 0; i < bytes[at + 26]; ++i) {
            size += bytes[at + 27 + i];
        }
        at += size;
    }
    return pages;
}

// A page's granule position (for Vorbis, the frames decoded through the page), read, and set with the
// checksum repaired.
inline std::int64_t oggGranule(const std::vector<std::uint8_t>& bytes, std::size_t page) {
    std::uint64_t g = 0;
    // Starts at the highest byte because the field is little-endian; eight FF bytes come out as
    // -1.
    for (int k = 7; k >= 0; --k) {
        g = g << 8 | bytes[page + 6 + static_cast<std::size_t>(k)];
    }
    return static_cast<std::int64_t>(g);
}
inline void setOggGranule(std::vector<std::uint8_t>& bytes, std::size_t page, std::int64_t granule) {
    for (int k = 0; k < 8; ++k) {
        bytes[page + 6 + static_cast<std::size_t>(k)] =
            static_cast<std::uint8_t>(static_cast<std::uint64_t>(granule) >> (8 * k));
    }
    // Has to follow the write, since the checksum covers the granule bytes.
    resealOggPage(bytes, page);
}

inline std::string dataPath(const std::string& name) {
    const char* dir = std::getenv("QDR_TEST_DATA");
    return std::string(dir != nullptr ? dir : "tests/data") + "/sounds/" + name;
}

} // namespace soundtest
