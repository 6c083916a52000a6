/*
 * Feeds WAV and Ogg Vorbis bytes to the sound loader and checks that it gives either a sound
 * without a message or null with exactly one. The WAV files are built in memory chunk by chunk, so
 * the decoded samples can be compared with those written; the Ogg fixtures are lossy and are
 * judged by the frequency and level of their tone. Broken input comes from altering good files,
 * cutting them short or editing them at random, while a TraceCapture collects the messages.
 * Loading into an existing Sound replaces what it held, and a failed load leaves it with length 0.
 */
#include "platform/media/SoundDecoder.h"
#include "platform/media/Sound.h"
#include "platform/utils/ByteArray.h"
#include "tests/platform/media/SoundTestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::SoundDecoder;
using namespace soundtest;

// Zero crossings per second / 2 of one channel: the frequency of a clean tone.
double frequencyOf(const std::vector<std::int16_t>& s, int channels, int channel, int rate) {
    int crossings = 0;
    std::size_t frames = s.size() / static_cast<std::size_t>(channels);
    for (std::size_t i = 1; i < frames; ++i) {
        int a = s[(i - 1) * channels + channel];
        int b = s[i * channels + channel];
        // Zero counts as positive, so a sample of exactly zero between two signs gives one
        // crossing and not two.
        if ((a < 0) != (b < 0)) {
            ++crossings;
        }
    }
    // A period crosses zero twice: 440 Hz over 11025 frames at 22050 gives about 440 crossings in
    // half a second, and 440 / 2 / 0.5 = 440.
    return crossings / 2.0 / (static_cast<double>(frames) / rate);
}

// Level of one channel relative to full scale. A sine of amplitude 0.5 gives 0.5 / sqrt(2), about
// 0.354. There must be at least one frame, or the division is 0 / 0.
double rmsOf(const std::vector<std::int16_t>& s, int channels, int channel) {
    double sum = 0;
    std::size_t frames = s.size() / static_cast<std::size_t>(channels);
    for (std::size_t i = 0; i < frames; ++i) {
        double v = s[i * channels + channel] / 32768.0;
        sum += v * v;
    }
    return std::sqrt(sum / static_cast<double>(frames));
}

TEST(WavDecoding, MonoAndStereoRoundTrip) {
    for (int channels : {1, 2}) {
        auto samples = tone(22050, channels, 2205, 440, 0.5, 660);
        TraceCapture trace;
        qdr::Ref<Sound> sound = Sound::fromBytes(wav(22050, channels, samples));
        ASSERT_TRUE(sound) << channels;
        EXPECT_TRUE(trace.messages.empty());
        EXPECT_EQ(sound->get_data()->channels, channels);
        EXPECT_EQ(sound->get_data()->sampleRate, 22050);
        // Equal to the bit: 16-bit samples are kept as they stand in the file, with its own rate
        // and channel count.
        EXPECT_EQ(sound->get_data()->samples, samples);
        // 2205 frames at 22050 per second are a tenth of a second, and the length is in
        // milliseconds.
        EXPECT_DOUBLE_EQ(sound->get_length(), 100.0);
    }
}

TEST(WavDecoding, ChunkLayoutsThatStillDecode) {
    auto samples = tone(44100, 1, 100, 440, 0.5);
    WavFormat mono;
    WavFormat extensible;
    // This tag says that the real format stands in an extension at the end of the fmt chunk.
    extensible.tag = 0xFFFE;
    auto ext = fmtBody(extensible);
    // Counts the extension bytes that follow: 2 for the valid bits, 4 for the speaker mask and 16
    // for the GUID.
    put16(ext, 22);
    put16(ext, 16);
    put32(ext, 0x4);
    const std::uint8_t pcmGuid[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    ext.insert(ext.end(), pcmGuid, pcmGuid + 16);

    // Three bytes, because RIFF chunks start at even offsets: a reader that steps on by 3 instead
    // of 4 misses the data chunk behind it.
    std::vector<std::uint8_t> oddList = {'a', 'b', 'c'};
    // A chunk after the data chunk whose size runs far past the end: never read.
    auto badTail = riff({{"fmt ", fmtBody(mono)}, {"data", pcmBody(samples)}});
    putTag(badTail, "LIST");
    // Sixteen below 2^32, with a single byte behind it; added to an offset in 32 bits it would
    // wrap round.
    put32(badTail, 0xFFFFFFF0u);
    badTail.push_back(7);

    // With fmt after data, the search has to go on past the data chunk while the format is
    // unknown. Once both are found it must not fail on what follows.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"odd-sized chunk before data is padded",
         riff({{"fmt ", fmtBody(mono)}, {"LIST", oddList}, {"data", pcmBody(samples)}})},
        {"fmt after data", riff({{"data", pcmBody(samples)}, {"fmt ", fmtBody(mono)}})},
        {"extensible PCM", riff({{"fmt ", ext}, {"data", pcmBody(samples)}})},
        {"garbage chunk after data", badTail},
    };
    for (const Case& c : cases) {
        TraceCapture trace;
        qdr::Ref<Sound> sound = Sound::fromBytes(c.bytes);
        ASSERT_TRUE(sound) << c.name << ": " << (trace.messages.empty() ? "" : trace.messages[0]);
        EXPECT_EQ(sound->get_data()->samples, samples) << c.name;
    }
}

TEST(WavDecoding, PartialTrailingFrameIsDropped) {
    auto samples = tone(44100, 2, 10, 440, 0.5);
    WavFormat stereo;
    stereo.channels = 2;
    auto data = pcmBody(samples);
    // Ten stereo frames are 40 bytes; three more make 43, which is still ten whole frames of 4
    // bytes.
    data.push_back(1);
    data.push_back(2);
    data.push_back(3); // odd size, last chunk, no pad byte
    auto file = riff({{"fmt ", fmtBody(stereo)}});
    putTag(file, "data");
    // The declared size is the odd 43 and the file ends exactly there, so nothing runs past the
    // end and only the partial frame is lost.
    put32(file, static_cast<std::uint32_t>(data.size()));
    file.insert(file.end(), data.begin(), data.end());
    qdr::Ref<Sound> sound = Sound::fromBytes(file);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->get_data()->samples, samples);
}

TEST(WavDecoding, RejectsWhatItCannotPlayWithOneMessage) {
    auto samples = tone(44100, 1, 100, 440, 0.5);
    auto good = wav(44100, 1, samples);
    // Builds a file whose samples are good and whose format differs only in what the callback
    // changes, so that one fault causes the refusal.
    auto with = [&](auto change) {
        WavFormat f;
        change(f);
        return riff({{"fmt ", fmtBody(f)}, {"data", pcmBody(samples)}});
    };
    auto shortFmt = fmtBody(WavFormat{});
    // A PCM format body has 16 bytes; cutting it to 14 takes away the bits per sample.
    shortFmt.resize(14);
    auto badAlign = fmtBody(WavFormat{});
    // Byte 12 is the low byte of the block alignment, after 2 + 2 + 4 + 4 bytes of earlier fields.
    // Mono 16-bit needs 2 there.
    badAlign[12] = 4;
    auto extFloat = fmtBody(WavFormat{0xFFFE});
    put16(extFloat, 22);
    put16(extFloat, 16);
    put32(extFloat, 0x4);
    // Differs from the PCM table above in its first byte only, so the decoder has to look at the
    // GUID and not just at the tag.
    const std::uint8_t floatGuid[16] = {3, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    extFloat.insert(extFloat.end(), floatGuid, floatGuid + 16);

    // The expected text is only a part of the message. A data chunk cut short by 3 bytes is
    // refused because its declared size no longer fits the file, unlike the partial frame above,
    // whose size does fit.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* expect;
    } cases[] = {
        {"empty", {}, "neither RIFF WAV nor Ogg Vorbis"},
        {"riff without wave",
         [] {
             auto b = std::vector<std::uint8_t>{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '};
             return b;
         }(),
         "not a RIFF WAVE"},
        {"8-bit", with([](WavFormat& f) { f.bits = 8; }), "8 bits"},
        {"24-bit", with([](WavFormat& f) { f.bits = 24; }), "24 bits"},
        {"float", with([](WavFormat& f) {
             f.tag = 3;
             f.bits = 32;
         }),
         "format 3"},
        {"extensible float", riff({{"fmt ", extFloat}, {"data", pcmBody(samples)}}), "16-bit PCM"},
        {"three channels", with([](WavFormat& f) { f.channels = 3; }), "channel count 3"},
        {"rate 0", with([](WavFormat& f) { f.rate = 0; }), "sample rate"},
        {"short fmt", riff({{"fmt ", shortFmt}, {"data", pcmBody(samples)}}), "fmt chunk too short"},
        {"bad block align", riff({{"fmt ", badAlign}, {"data", pcmBody(samples)}}), "block alignment"},
        {"no data", riff({{"fmt ", fmtBody(WavFormat{})}}), "no data chunk"},
        {"no fmt", riff({{"data", pcmBody(samples)}}), "no fmt chunk"},
        {"data cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 3), "runs past the end"},
        {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 12), "no fmt chunk"},
    };
    for (const Case& c : cases) {
        TraceCapture trace;
        EXPECT_FALSE(Sound::fromBytes(c.bytes)) << c.name;
        // Stops the test here on a mismatch, since the next line reads messages[0].
        ASSERT_EQ(trace.messages.size(), 1u) << c.name;
        EXPECT_NE(trace.messages[0].find(c.expect), std::string::npos) << c.name << ": " << trace.messages[0];
    }
}

TEST(WavDecoding, FromAByteArrayPrefix) {
    auto samples = tone(44100, 1, 100, 440, 0.5);
    auto bytes = wav(44100, 1, samples);
    std::size_t size = bytes.size();
    // Ten foreign bytes follow the file in the array; the length passed to the load has to keep
    // them out.
    bytes.resize(size + 10, 0xAB);
    qdr::Ref<platform::ByteArray> holder = platform::ByteArray::fromBytes(bytes);
    qdr::Ref<Sound> sound = qdr::make<Sound>();
    EXPECT_TRUE(sound->loadCompressedDataFromByteArray(holder, size));
    EXPECT_EQ(sound->get_data()->samples, samples);
    TraceCapture trace;
    // Twenty bytes end within the headers: 12 for RIFF and 8 for one chunk header.
    EXPECT_FALSE(sound->loadCompressedDataFromByteArray(holder, 20, true));
    EXPECT_FALSE(sound->loadCompressedDataFromByteArray(qdr::Ref<platform::ByteArray>(), 20));
    EXPECT_EQ(trace.messages.size(), 2u);
    // The samples of the earlier successful load are gone as well.
    EXPECT_EQ(sound->get_length(), 0);
}

TEST(OggDecoding, FixturesDecodeToTheirTones) {
    struct Case {
        const char* file;
        int channels;
        int rate;
        std::size_t frames;
        double freqLeft;
        double freqRight;
    } cases[] = {
        {"tone440_mono_22050.ogg", 1, 22050, 11025, 440, 0},
        {"tone440_880_stereo_44100.ogg", 2, 44100, 11025, 440, 880},
    };
    for (const Case& c : cases) {
        auto bytes = readFile(dataPath(c.file));
        ASSERT_FALSE(bytes.empty()) << c.file;
        TraceCapture trace;
        qdr::Ref<Sound> sound = Sound::fromBytes(bytes);
        ASSERT_TRUE(sound) << c.file;
        EXPECT_TRUE(trace.messages.empty());
        const auto& d = *sound->get_data();
        EXPECT_EQ(d.channels, c.channels);
        EXPECT_EQ(d.sampleRate, c.rate);
        EXPECT_EQ(d.frames(), c.frames);
        EXPECT_NEAR(sound->get_length(), c.frames * 1000.0 / c.rate, 1e-9);
        // One crossing more or less moves the estimate by 1 Hz over the mono file's half second
        // and by 2 Hz over the stereo file's quarter, so the tolerance allows for a few.
        EXPECT_NEAR(frequencyOf(d.samples, c.channels, 0, c.rate), c.freqLeft, 10) << c.file;
        EXPECT_NEAR(rmsOf(d.samples, c.channels, 0), 0.5 / std::sqrt(2.0), 0.03) << c.file;
        // In a mono file channel 1 would be the next frame's sample, and at the last frame it
        // would lie past the end.
        if (c.channels == 2) {
            EXPECT_NEAR(frequencyOf(d.samples, c.channels, 1, c.rate), c.freqRight, 15) << c.file;
        }
    }
}

TEST(OggDecoding, LoadsALocalFile) {
    qdr::Ref<Sound> sound = qdr::make<Sound>();
    EXPECT_TRUE(sound->load(qdr::make<platform::URLRequest>(dataPath("tone440_mono_22050.ogg"))));
    EXPECT_NEAR(sound->get_length(), 500, 1e-9);
    // The same file again as a file URL, loaded into a Sound that already holds data.
    EXPECT_TRUE(sound->load(qdr::make<platform::URLRequest>("file://" + dataPath("tone440_mono_22050.ogg"))));
    EXPECT_FALSE(sound->get_id3()->songName);
    TraceCapture trace;
    EXPECT_FALSE(sound->load(qdr::make<platform::URLRequest>(dataPath("missing.ogg"))));
    // A null request is reported like a missing file and does not crash.
    EXPECT_FALSE(sound->load(nullptr));
    EXPECT_EQ(trace.messages.size(), 2u);
    EXPECT_EQ(sound->get_length(), 0);
}

TEST(OggDecoding, LoadReadsOnlyRegularFilesOfAPlayableSize) {
    // A FIFO or a device in a sound file's place would block or never end; an oversized file would be
    // read whole before the decoder could refuse it.
    std::string tmpl = (std::filesystem::temp_directory_path() / "qdr-sound-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so the path is taken from tmpl only
    // afterwards.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    const std::filesystem::path dir = tmpl;
    // No one opens the writing end, so a load that simply opened the FIFO would show as a hang and
    // not as a failed check.
    ASSERT_EQ(::mkfifo((dir / "fifo.ogg").c_str(), 0600), 0);
    { std::ofstream big(dir / "big.wav", std::ios::binary); }
    // One byte over the limit; the size is set without writing the content.
    std::filesystem::resize_file(dir / "big.wav", SoundDecoder::MAX_FILE_BYTES + 1); // sparse
    qdr::Ref<Sound> sound = qdr::make<Sound>();
    for (const std::string& path :
         {(dir / "fifo.ogg").string(), std::string("/dev/zero"), dir.string(), (dir / "big.wav").string()}) {
        SCOPED_TRACE(path);
        TraceCapture trace;
        EXPECT_FALSE(sound->load(qdr::make<platform::URLRequest>(path)));
        EXPECT_EQ(trace.messages.size(), 1u);
        EXPECT_EQ(sound->get_length(), 0);
    }
    std::error_code ec;
    // The overload with an error code does not throw, so a failed clean-up does not fail the test.
    std::filesystem::remove_all(dir, ec);
}

TEST(OggDecoding, TruncatedStreamsGiveNullAndOneMessage) {
    auto bytes = readFile(dataPath("tone440_880_stereo_44100.ogg"));
    // The fixed lengths below go up to 200, and taking more bytes than the span holds would be
    // undefined.
    ASSERT_GT(bytes.size(), 200u);
    // Four bytes are just the capture pattern, 27 the fixed part of a page header and 58 the whole
    // first page. Even one byte missing at the end refuses the file, though nearly all its audio
    // is there.
    for (std::size_t keep : {std::size_t{4}, std::size_t{27}, std::size_t{58}, std::size_t{200},
                             bytes.size() / 2, bytes.size() - 1}) {
        TraceCapture trace;
        EXPECT_FALSE(Sound::fromBytes(std::span(bytes).first(keep))) << keep;
        ASSERT_EQ(trace.messages.size(), 1u) << keep;
        EXPECT_NE(trace.messages[0].find("Ogg"), std::string::npos) << trace.messages[0];
    }
}

// What is malformed is refused before libvorbisfile sees it (the library skips damaged pages, and leaks
// on some broken headers): each case names its fault. The leaking file from outside fuzzing is one.
TEST(OggDecoding, MalformedStreamsAreRefusedBeforeTheLibrary) {
    const auto good = readFile(dataPath("tone440_mono_22050.ogg"));
    // Shows that the unedited file loads, so the refusals below come from the edits.
    ASSERT_TRUE(Sound::fromBytes(good));
    // The first page is the 58-byte identification page; the second starts at 58.
    auto edit = [&](std::size_t offset, std::uint8_t value, bool reseal) {
        auto b = good;
        b[offset] = value;
        // Resealing makes the page checksum match the edited bytes, so the check of the field
        // itself is reached. Without it the checksum would be what is refused, which the two
        // checksum cases want.
        if (reseal) {
            resealOggPage(b, offset < 58 ? 0 : 58);
        }
        return b;
    };
    auto trailing = good;
    trailing.insert(trailing.end(), {'I', 'D', '3', 0});
    // The offsets follow from the page layout: version at 4, flags at 5, serial number from 14,
    // and the packet from 28, after 27 fixed bytes and one segment length. Within the packet, 39
    // is the channel count, 56 the block sizes and 57 the framing bit. In 0x8B the low four bits
    // give the short block, 2^11 = 2048, and the high four the long one, 2^8 = 256.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* expect; // null: decodes
    } cases[] = {
        {"outside fuzzing's leaking file", readFile(dataPath("ogg-vorbisfile-leak.ogg")), "version 0"},
        {"page version 1", edit(4, 1, true), "version 0"},
        {"unknown page flag", edit(5, 0x0A, true), "version 0"},
        {"checksum", edit(40, static_cast<std::uint8_t>(good[40] ^ 1), false), "checksum"},
        {"damaged audio page", edit(200, static_cast<std::uint8_t>(good[200] ^ 0x10), false), "checksum"},
        {"first page continues nothing", edit(5, 0x00, true), "does not begin a stream"},
        {"identification packet type", edit(28, 3, true), "identification header"},
        {"no channels", edit(39, 0, true), "identification header"},
        {"short block above long", edit(56, 0x8B, true), "identification header"},
        {"no framing bit", edit(57, 0, true), "identification header"},
        {"bytes after the last page", trailing, nullptr},
        {"a page after damaged bytes",
         [&] {
             // Stray bytes at the very end are accepted, as the case before shows, but not when a
             // page comes after them.
             auto b = trailing;
             b.insert(b.end(), good.begin(), good.end());
             return b;
         }(),
         "follows damaged bytes"},
        // libvorbisfile found the later pages in its damaged tail and leaked on their headers.
        {"libFuzzer's leaking file", readFile(dataPath("ogg-vorbisfile-resync-leak.ogg")), "damaged bytes"},
        {"a second link without its comment and setup headers",
         [&] {
             auto b = good;
             // Only the identification page is copied, so the second link lacks the two headers
             // that must follow it.
             b.insert(b.end(), good.begin(), good.begin() + 58);
             b[good.size() + 14] ^= 1;  // another serial number
             b[good.size() + 5] = 0x06; // begins and ends the stream
             // The serial number and flags are covered by the checksum, so it is made anew;
             // otherwise the page would be refused for that and not for its missing headers.
             resealOggPage(b, good.size());
             return b;
         }(),
         "headers are missing"},
    };
    for (const Case& c : cases) {
        TraceCapture trace;
        qdr::Ref<Sound> sound = Sound::fromBytes(c.bytes);
        if (c.expect == nullptr) {
            EXPECT_TRUE(sound) << c.name;
            EXPECT_TRUE(trace.messages.empty()) << c.name;
            continue;
        }
        EXPECT_FALSE(sound) << c.name;
        ASSERT_EQ(trace.messages.size(), 1u) << c.name;
        EXPECT_NE(trace.messages[0].find(c.expect), std::string::npos) << c.name << ": " << trace.messages[0];
    }
}

// A chained stream whose second link has a well-formed setup header with broken contents: only the
// library can tell, and it leaks while it does (the one leak tests/lsan.supp silences). The first link
// still plays.
TEST(OggDecoding, ABrokenSetupInALaterLinkIsTheLibrarysToRefuse) {
    TraceCapture trace;
    qdr::Ref<Sound> sound = Sound::fromBytes(readFile(dataPath("ogg-vorbisfile-chain-leak.ogg")));
    // Both outcomes are accepted, as the library decides. If it refuses, the message must not be
    // one of the decoder's own header or checksum complaints, which would mean the stream never
    // reached the library.
    if (sound) {
        EXPECT_EQ(sound->get_data()->channels, 1);
        EXPECT_TRUE(trace.messages.empty());
    } else {
        ASSERT_EQ(trace.messages.size(), 1u);
        EXPECT_EQ(trace.messages[0].find("headers are missing"), std::string::npos) << trace.messages[0];
        EXPECT_EQ(trace.messages[0].find("checksum"), std::string::npos) << trace.messages[0];
    }
}

// Seeded mutations of valid files: every result is a playable sound or null with exactly one message.
TEST(SoundDecoding, SurvivesMutatedInput) {
    std::vector<std::vector<std::uint8_t>> seeds = {
        wav(22050, 1, tone(22050, 1, 300, 440, 0.5)),
        wav(44100, 2, tone(44100, 2, 300, 440, 0.5)),
        readFile(dataPath("tone440_mono_22050.ogg")),
        readFile(dataPath("tone440_880_stereo_44100.ogg")),
    };
    // The engine's numbers are fixed by the standard but the distribution's mapping is not, so the
    // inputs repeat only with the same standard library.
    std::mt19937 rng(20261215);
    // A fixed count, so every run tries the same inputs whatever the machine's load.
    int runs = 0;
    int decoded = 0;
    while (runs < 1500) {
        // The seeds take turns, so 1500 runs give each of the four 375.
        auto bytes = seeds[static_cast<std::size_t>(runs) % seeds.size()];
        ASSERT_FALSE(bytes.empty());
        std::uniform_int_distribution<std::size_t> anyByte(0, bytes.size() - 1);
        int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            switch (rng() % 4) {
            case 0:
                bytes[anyByte(rng)] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
                break;
            case 1:
                bytes[anyByte(rng)] = static_cast<std::uint8_t>(rng());
                break;
            case 2:
                bytes.resize(anyByte(rng) + 1);
                break;
            default: {
                // Header fields are where sizes live: hit the first 64 bytes more often.
                std::size_t at = rng() % std::min<std::size_t>(64, bytes.size());
                // The extremes turn a size or count field into zero or something huge.
                bytes[at] = static_cast<std::uint8_t>(rng() % 2 ? 0xFF : 0x00);
            }
            }
        }
        TraceCapture trace;
        qdr::Ref<Sound> sound = Sound::fromBytes(bytes);
        if (sound) {
            ++decoded;
            const auto& d = *sound->get_data();
            ASSERT_TRUE(d.channels == 1 || d.channels == 2);
            // Samples are interleaved, so a remainder would mean a broken last frame.
            ASSERT_EQ(d.samples.size() % static_cast<std::size_t>(d.channels), 0u);
            ASSERT_TRUE(trace.messages.empty());
        } else {
            ASSERT_EQ(trace.messages.size(), 1u) << "run " << runs;
        }
        ++runs;
    }
    // If every input were refused, the checks on decoded sounds would never have run.
    EXPECT_GT(decoded, 0);
    RecordProperty("runs", runs);
}

} // namespace
