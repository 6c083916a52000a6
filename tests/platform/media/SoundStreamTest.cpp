#include "platform/media/SoundStream.h"
#include "platform/media/SoundDecoder.h"
#include "tests/platform/media/SoundTestData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace soundtest;
using platform::DecodeError;
using platform::SoundData;
using platform::SoundDecoder;
using platform::SoundStream;

constexpr std::size_t kStreamAll = 0;
constexpr std::size_t kStreamNone = std::numeric_limits<std::size_t>::max();

std::shared_ptr<const SoundData> decodeOgg(const std::vector<std::uint8_t>& bytes, std::size_t streamAbove) {
    std::optional<DecodeError> error;
    auto data = SoundDecoder::decode(bytes, error, streamAbove);
    EXPECT_TRUE(data) << (error ? error->reason() : "");
    return data;
}

// The same file `times` over, each copy a link of its own (its serial number changed): a long stream
// across links from a short fixture.
std::vector<std::uint8_t> chainedOgg(const std::vector<std::uint8_t>& link, int times) {
    std::vector<std::uint8_t> out;
    for (int i = 0; i < times; ++i) {
        std::vector<std::uint8_t> copy = link;
        for (std::size_t page : oggPages(copy)) {
            copy[page + 14] ^= static_cast<std::uint8_t>(i);
            resealOggPage(copy, page);
        }
        out.insert(out.end(), copy.begin(), copy.end());
    }
    return out;
}

struct StreamRun {
    std::vector<float> out;
    std::vector<double> positions; // after each pump
    int completions = 0;
    int loopEvents = 0;
    // What the given stream's decoder did, until the last pump.
    int opens = 0;
    std::uint64_t seeks = 0;
    std::uint64_t framesDecoded = 0;
};

// Plays `data` through the pumps, looping from `loopStartMs`; with `stream` (opened at the start frame),
// the voice decodes with it. `between` runs on the channel after each pump.
StreamRun playThrough(const std::shared_ptr<const SoundData>& data, double startMs, int loops, double pitch,
                      const std::vector<int>& pumps, std::unique_ptr<SoundStream> stream = nullptr,
                      double loopStartMs = 0,
                      const std::function<void(std::size_t, SoundChannel&)>& between = {}) {
    StreamRun p;
    const SoundStream* watched = stream.get();
    const SoundTransform transform(0.9, -0.3);
    qdr::Ref<SoundChannel> ch =
        stream ? SoundMixer::startChannel(data, startMs, loops, transform, loopStartMs, &stream)
               : Sound::fromData(data)->play(startMs, loops, transform, loopStartMs);
    EXPECT_TRUE(ch);
    EXPECT_FALSE(stream) << "the voice did not take the stream";
    if (!ch || stream) {
        return p;
    }
    ch->set_pitch(pitch);
    ch->addEventListener(Event::SOUND_COMPLETE, [&p](Event&) { ++p.completions; });
    ch->addEventListener(Event::SOUND_LOOP, [&p](Event&) { ++p.loopEvents; });
    for (std::size_t i = 0; i < pumps.size(); ++i) {
        std::vector<float> part = SoundMixer::pump(pumps[i]);
        p.out.insert(p.out.end(), part.begin(), part.end());
        p.positions.push_back(ch->get_position());
        SoundMixer::poll();
        if (between) {
            between(i, *ch);
        }
    }
    if (watched != nullptr) {
        p.opens = watched->get_opens();
        p.seeks = watched->get_seeks();
        p.framesDecoded = watched->get_framesDecoded();
    }
    SoundMixer::stopAll();
    return p;
}

// The first sample at which two mixes differ, or -1.
long firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] != b[i]) {
            return static_cast<long>(i);
        }
    }
    return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

int soundingFrames(const std::vector<float>& out, std::size_t fromFrame = 0) {
    int n = 0;
    for (std::size_t i = 2 * fromFrame; i + 1 < out.size(); i += 2) {
        n += out[i] != 0 || out[i + 1] != 0;
    }
    return n;
}

class SoundStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        SoundMixer::stopAll();
        SoundMixer::set_manualMode(true);
        stereo = readFile(dataPath("tone440_880_stereo_44100.ogg")); // 11025 frames
        mono = readFile(dataPath("tone440_mono_22050.ogg"));         // 11025 frames at 22050 Hz
        ASSERT_FALSE(stereo.empty());
        ASSERT_FALSE(mono.empty());
    }
    void TearDown() override { SoundMixer::stopAll(); }

    std::vector<std::uint8_t> stereo;
    std::vector<std::uint8_t> mono;
};

// The window holds 4096 frames; the fixtures are 11025 long, so every case crosses its edges, and the
// pump sizes cross them at other places than the mixer's own 512-frame blocks.
TEST_F(SoundStreamTest, AStreamedSoundMixesAndPositionsExactlyAsDecodedWhole) {
    const std::vector<int> uneven = {1, 511, 4095, 4097, 333, 9000, 2, 20000, 777};
    const std::vector<int> blocks = std::vector<int>(60, 512);
    struct Case {
        const char* name;
        bool isMono;
        int links; // the fixture chainedOgg this many times
        double startMs;
        int loops;
        double pitch;
        std::vector<int> pumps;
        double loopStartMs = 0;
    } cases[] = {
        {"stereo from 0", false, 1, 0, 0, 1, blocks},
        {"stereo from inside, looping", false, 1, 100, 2, 1, uneven},
        {"stereo from the last frame, looping", false, 1, 11024 * 1000.0 / 44100, 1, 1, uneven},
        {"stereo from its end, looping", false, 1, 250, 2, 1, uneven},
        {"stereo faster, looping", false, 1, 30, 4, 1.37, uneven},
        {"stereo much faster, looping", false, 1, 0, 40, 3.9, blocks},
        {"stereo at the top pitch", false, 1, 0, 100, 64, uneven},
        {"stereo slower", false, 1, 200, 1, 0.25, uneven},
        {"stereo held", false, 1, 120, 0, 0, uneven},
        {"mono resampled, looping", true, 1, 250, 2, 1, uneven},
        {"mono from 0, looping", true, 1, 0, 3, 1, blocks},
        {"mono pitched, looping", true, 1, 480, 6, 2.71, uneven},
        {"chainedOgg links, across them", false, 5, 180, 1, 1.1, uneven},
        {"stereo looping from inside", false, 1, 200, 3, 1, uneven, 120},
        {"stereo faster, looping from its last frame", false, 1, 30, 200, 1.37, uneven, 250},
        {"stereo slower, looping from inside", false, 1, 240, 2, 0.3, uneven, 37.5},
        {"mono pitched, looping from inside", true, 1, 480, 6, 2.71, uneven, 333},
        {"chainedOgg links, looping from the second", false, 3, 700, 2, 1, uneven, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = chainedOgg(c.isMono ? mono : stereo, c.links);
        auto whole = decodeOgg(bytes, kStreamNone);
        auto streamed = decodeOgg(bytes, kStreamAll);
        ASSERT_TRUE(whole && streamed);
        ASSERT_FALSE(whole->streamed());
        ASSERT_TRUE(streamed->streamed());
        EXPECT_EQ(streamed->frames(), whole->frames());
        EXPECT_EQ(streamed->lengthMs(), whole->lengthMs());

        const StreamRun a = playThrough(whole, c.startMs, c.loops, c.pitch, c.pumps, nullptr, c.loopStartMs);
        const StreamRun b =
            playThrough(streamed, c.startMs, c.loops, c.pitch, c.pumps, nullptr, c.loopStartMs);
        ASSERT_GT(soundingFrames(a.out), 1000);
        EXPECT_EQ(firstDifference(a.out, b.out), -1);
        EXPECT_EQ(a.positions, b.positions);
        EXPECT_EQ(a.completions, b.completions);
        EXPECT_EQ(a.loopEvents, b.loopEvents);
    }
}

// Slower than one frame per output frame (pitch under 1, or a rate under the device's), a voice reads its
// last frame against the loop's first more than once: that must not move the window back, so each loop
// point costs the one seek back to the start, and every pass decodes the sound once.
TEST_F(SoundStreamTest, ALoopPointCostsOneSeekBackToTheStart) {
    constexpr int kLoops = 3;
    struct Case {
        const char* name;
        bool isMono;
        double pitch;
    } cases[] = {
        {"stereo at pitch 0.5", false, 0.5},
        {"stereo at pitch 0.9", false, 0.9},
        {"mono at 22050 Hz, pitch 1", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t>& bytes = c.isMono ? mono : stereo;
        auto whole = decodeOgg(bytes, kStreamNone);
        auto streamed = decodeOgg(bytes, kStreamAll);
        ASSERT_TRUE(whole && streamed && streamed->streamed());
        const std::uint64_t frames = streamed->frames();
        ASSERT_GT(frames, 2 * SoundStream::WINDOW_FRAMES);
        // Every pass at the mixer's rate, and some silence after the last.
        const double outPerSource = SoundMixer::SAMPLE_RATE / (c.pitch * streamed->sampleRate);
        const auto total = static_cast<int>(static_cast<double>(frames) * (kLoops + 1) * outPerSource);
        const std::vector<int> pumps(static_cast<std::size_t>(total / 1000 + 3), 1000);

        const StreamRun a = playThrough(whole, 0, kLoops, c.pitch, pumps);
        const StreamRun b =
            playThrough(streamed, 0, kLoops, c.pitch, pumps, std::make_unique<SoundStream>(streamed, 0));
        ASSERT_GT(soundingFrames(a.out), total - 1000);
        EXPECT_EQ(firstDifference(a.out, b.out), -1);
        EXPECT_EQ(a.positions, b.positions);
        EXPECT_EQ(a.completions, 1);
        EXPECT_EQ(b.completions, 1);
        EXPECT_EQ(b.opens, 1);
        EXPECT_EQ(b.seeks, static_cast<std::uint64_t>(kLoops));
        EXPECT_EQ(b.framesDecoded, frames * (kLoops + 1));
    }
}

// Each voice decodes on its own: the first play from the start takes the decoder the sound opened when
// loaded, the others open theirs.
TEST_F(SoundStreamTest, VoicesOfOneStreamedSoundPlayIndependently) {
    auto mixOf = [](const qdr::Ref<Sound>& sound) {
        std::vector<qdr::Ref<SoundChannel>> channels;
        struct Voice {
            double startMs;
            int loops;
            double pitch;
        };
        for (const Voice& v : {Voice{0, 1, 1}, Voice{0, 2, 1.5}, Voice{120, 1, 0.8}, Voice{0, 0, 1}}) {
            channels.push_back(sound->play(v.startMs, v.loops, SoundTransform(0.3, 0)));
            EXPECT_TRUE(channels.back());
            channels.back()->set_pitch(v.pitch);
            SoundMixer::pump(1000);
        }
        std::vector<float> out = SoundMixer::pump(30000);
        SoundMixer::stopAll();
        return out;
    };
    const qdr::Ref<Sound> whole = Sound::fromData(decodeOgg(stereo, kStreamNone));
    const qdr::Ref<Sound> streamed = Sound::fromData(decodeOgg(stereo, kStreamAll));
    ASSERT_TRUE(streamed->get_data()->streamed());
    const std::vector<float> a = mixOf(whole);
    EXPECT_GT(soundingFrames(a), 10000);
    EXPECT_EQ(firstDifference(a, mixOf(streamed)), -1);
    // Again, once the decoder opened at load is spent.
    EXPECT_EQ(firstDifference(a, mixOf(streamed)), -1);
}

// The mix of `data` played once from frame `from` for `frames` frames, with playThrough's transform.
std::vector<float> partOf(const std::shared_ptr<const SoundData>& data, int from, int frames) {
    return playThrough(data, from * 1000.0 / data->sampleRate, 0, 1, {frames}).out;
}

std::vector<float> joined(std::initializer_list<std::vector<float>> parts) {
    std::vector<float> out;
    for (const std::vector<float>& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// A loop goes on at its loop start in the sample after the end: across two loop points the mix is the
// sound's end, then the loop from its start twice, as each part played once mixes, whether decoded whole
// or streamed. Each loop point is one "soundLoop", the position is back at the loop start, and a loop
// count or a loop start changed while it plays takes effect at the next loop point.
TEST_F(SoundStreamTest, ALoopGoesOnAtItsLoopStartInTheSampleAfterTheEnd) {
    constexpr int kFrames = 11025;
    constexpr int kFrom = 10143; // 230 ms: whole frames at 44.1 kHz
    constexpr int kPast = 300;
    for (bool streamed : {false, true}) {
        auto data = decodeOgg(stereo, streamed ? kStreamAll : kStreamNone);
        ASSERT_TRUE(data);
        ASSERT_EQ(data->streamed(), streamed);
        ASSERT_EQ(data->frames(), static_cast<std::size_t>(kFrames));
        for (int loopAt : {0, 4410}) {
            SCOPED_TRACE(testing::Message() << (streamed ? "streamed" : "whole") << ", loop at " << loopAt);
            const double loopMs = loopAt * 1000.0 / 44100;
            const std::vector<float> expected =
                joined({partOf(data, kFrom, kFrames - kFrom), partOf(data, loopAt, kFrames - loopAt),
                        partOf(data, loopAt, kPast)});
            const int total = static_cast<int>(expected.size() / 2);
            ASSERT_GT(soundingFrames(expected), total - 10);
            const StreamRun run = playThrough(data, 230, SoundChannel::LOOP_FOREVER, 1,
                                              {700, 512, total - 1212 - kPast, kPast}, nullptr, loopMs);
            ASSERT_EQ(run.out.size(), expected.size());
            EXPECT_EQ(firstDifference(expected, run.out), -1);
            EXPECT_EQ(run.loopEvents, 2);
            EXPECT_EQ(run.completions, 0);
            EXPECT_DOUBLE_EQ(run.positions[2], loopAt * 1000.0 / 44100);
            EXPECT_DOUBLE_EQ(run.positions[3], (loopAt + kPast) * 1000.0 / 44100);
        }

        // Two loops, then 0 more (told after the first loop point) ends it at the second; a loop start
        // moved before the first loop point is where the first goes on.
        const std::vector<float> expected =
            joined({partOf(data, kFrom, kFrames - kFrom), partOf(data, 6000, kFrames - 6000)});
        const int total = static_cast<int>(expected.size() / 2);
        const StreamRun run = playThrough(data, 230, 2, 1, {400, 1000, total - 1400, 2000}, nullptr, 0,
                                          [](std::size_t i, SoundChannel& ch) {
                                              if (i == 0) {
                                                  EXPECT_DOUBLE_EQ(ch.set_loopStart(6000 * 1000.0 / 44100),
                                                                   6000 * 1000.0 / 44100);
                                              } else if (i == 1) {
                                                  EXPECT_EQ(ch.get_loops(), 1);
                                                  ch.set_loops(0);
                                                  EXPECT_EQ(ch.get_loops(), 0);
                                              }
                                          });
        ASSERT_EQ(run.out.size(), expected.size() + 2 * 2000);
        EXPECT_EQ(firstDifference(expected, std::vector<float>(run.out.begin(),
                                                               run.out.begin() + static_cast<std::ptrdiff_t>(
                                                                                     expected.size()))),
                  -1);
        EXPECT_EQ(soundingFrames(run.out, static_cast<std::size_t>(total)), 0);
        EXPECT_EQ(run.loopEvents, 1);
        EXPECT_EQ(run.completions, 1);
        EXPECT_DOUBLE_EQ(run.positions.back(), 250.0);
    }
}

// Starts and loops of a streamed sound seek by its granule positions. A file whose positions count other
// frames than its decode gives (the last page's past or short of them, a page inside off, or one stream
// twice over under one serial number, a hole between) is decoded whole, and plays as that decode: from
// past the count, and round a loop point.
TEST_F(SoundStreamTest, AnOggWhoseGranulesDisagreeWithItsDecodePlaysAsItsWholeDecode) {
    // 26 s of stereo: streamed at the game's threshold when its positions agree.
    const std::vector<std::uint8_t> longOgg = readFile(dataPath("tone440_660_stereo_44100_26s.ogg"));
    ASSERT_FALSE(longOgg.empty());
    const std::vector<std::size_t> pages = oggPages(longOgg);
    ASSERT_GT(pages.size(), 8u);
    const std::size_t last = pages.back();
    const std::size_t inside = pages[pages.size() / 2];
    const std::int64_t frames = oggGranule(longOgg, last);
    ASSERT_EQ(frames, std::int64_t{26} * 44100);
    auto withGranule = [&](std::size_t page, std::int64_t granule) {
        std::vector<std::uint8_t> b = longOgg;
        setOggGranule(b, page, granule);
        return b;
    };
    const qdr::Ref<Sound> good = Sound::fromBytes(longOgg);
    ASSERT_TRUE(good);
    EXPECT_TRUE(good->get_data()->streamed());
    std::vector<std::uint8_t> twice = stereo;
    twice.insert(twice.end(), stereo.begin(), stereo.end());
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        double fromEndMs;
    } cases[] = {
        {"the last granule halved", withGranule(last, frames / 2), 500},
        {"the last granule past the decode", withGranule(last, frames + 100000), 500},
        {"a granule inside short", withGranule(inside, oggGranule(longOgg, inside) - 5000), 500},
        {"one stream twice over", twice, 100},
    };
    const std::vector<int> pumps(12, 4000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto whole = decodeOgg(c.bytes, kStreamNone);
        ASSERT_TRUE(whole);
        ASSERT_GT(whole->frames(), std::size_t{20000});
        // At the game's threshold and at none (the halved count alone would not pass the game's).
        TraceCapture trace;
        const qdr::Ref<Sound> sound = Sound::fromBytes(c.bytes);
        for (const auto& data : {sound ? sound->get_data() : nullptr, decodeOgg(c.bytes, kStreamAll)}) {
            ASSERT_TRUE(data);
            EXPECT_FALSE(data->streamed());
            EXPECT_EQ(data->frames(), whole->frames());
            EXPECT_EQ(data->samples, whole->samples);
            // From near the end (past the count) round the loop, against the whole decode.
            const double fromMs = whole->lengthMs() - c.fromEndMs;
            const StreamRun a = playThrough(whole, fromMs, 1, 1, pumps);
            const StreamRun b = playThrough(data, fromMs, 1, 1, pumps);
            ASSERT_GT(soundingFrames(a.out), 20000);
            EXPECT_EQ(firstDifference(a.out, b.out), -1);
            EXPECT_EQ(a.positions, b.positions);
            EXPECT_EQ(a.loopEvents, 1);
        }
        EXPECT_TRUE(trace.messages.empty());
    }
}

TEST_F(SoundStreamTest, OnlyLongOggSoundsStreamAndTheyKeepNoPcm) {
    // 26 s of stereo: over the 4 MiB of PCM that streams.
    const std::vector<std::uint8_t> longOgg = readFile(dataPath("tone440_660_stereo_44100_26s.ogg"));
    ASSERT_FALSE(longOgg.empty());
    ASSERT_GT(std::size_t{26} * 44100 * 4, SoundDecoder::STREAM_ABOVE_BYTES);
    qdr::Ref<Sound> music = Sound::fromBytes(longOgg);
    ASSERT_TRUE(music);
    const SoundData& d = *music->get_data();
    EXPECT_TRUE(d.streamed());
    EXPECT_TRUE(d.samples.empty());
    EXPECT_EQ(d.samples.capacity(), 0u);
    // Bytes that may change or go: copied. Bytes kept for the program: decoded from where they lie.
    ASSERT_TRUE(d.vorbisCopy);
    EXPECT_EQ(*d.vorbisCopy, longOgg);
    EXPECT_EQ(d.vorbis.data(), d.vorbisCopy->data());
    EXPECT_EQ(d.vorbis.size(), longOgg.size());
    qdr::Ref<Sound> kept = Sound::fromKeptBytes(longOgg);
    ASSERT_TRUE(kept && kept->get_data()->streamed());
    EXPECT_FALSE(kept->get_data()->vorbisCopy);
    EXPECT_EQ(kept->get_data()->vorbis.data(), longOgg.data());
    EXPECT_EQ(kept->get_data()->vorbis.size(), longOgg.size());
    EXPECT_EQ(d.frames(), std::size_t{26} * 44100);
    EXPECT_EQ(d.channels, 2);
    EXPECT_EQ(d.sampleRate, 44100);
    EXPECT_DOUBLE_EQ(music->get_length(), 26000.0);

    // Late in the stream, then round the loop, against the same file decoded whole.
    auto whole = decodeOgg(longOgg, kStreamNone);
    ASSERT_TRUE(whole);
    const std::vector<int> pumps(12, 4000);
    const StreamRun a = playThrough(whole, music->get_length() - 500, 1, 1, pumps);
    for (const qdr::Ref<Sound>& s : {music, kept}) {
        const StreamRun b = playThrough(s->get_data(), s->get_length() - 500, 1, 1, pumps);
        EXPECT_EQ(firstDifference(a.out, b.out), -1);
        EXPECT_EQ(a.positions, b.positions);
    }

    // Short sounds, WAV or Ogg, are decoded whole.
    for (const std::vector<std::uint8_t>& bytes :
         {stereo, mono, wav(44100, 2, tone(44100, 2, 44100 * 30, 440, 0.5))}) {
        qdr::Ref<Sound> s = Sound::fromBytes(bytes);
        ASSERT_TRUE(s);
        EXPECT_FALSE(s->get_data()->streamed());
        EXPECT_EQ(s->get_data()->samples.size(), s->get_data()->frames() * s->get_data()->channels);
        EXPECT_GT(s->get_data()->frames(), 0u);
    }
}

TEST_F(SoundStreamTest, CorruptInputFailsAtLoadAsWhenDecodedWhole) {
    std::vector<std::vector<std::uint8_t>> refused;
    for (std::size_t keep : {std::size_t{58}, std::size_t{200}, stereo.size() / 2, stereo.size() - 1}) {
        refused.emplace_back(stereo.begin(), stereo.begin() + static_cast<std::ptrdiff_t>(keep));
    }
    for (std::size_t at : {std::size_t{40}, stereo.size() / 3, stereo.size() - 30}) {
        refused.push_back(stereo);
        refused.back()[at] ^= 0x5A;
    }
    // A good first link, then a cut-off one.
    refused.push_back(chainedOgg(stereo, 2));
    refused.back().resize(stereo.size() + stereo.size() / 2);
    refused.push_back(readFile(dataPath("ogg-vorbisfile-resync-leak.ogg")));
    std::vector<std::vector<std::uint8_t>> all = refused;
    // Whether the library takes this one is its own matter; the two modes must agree.
    all.push_back(readFile(dataPath("ogg-vorbisfile-chain-leak.ogg")));
    all.push_back(chainedOgg(mono, 3));
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        std::optional<DecodeError> wholeError;
        std::optional<DecodeError> streamError;
        auto whole = SoundDecoder::decode(all[i], wholeError, kStreamNone);
        auto streamed = SoundDecoder::decode(all[i], streamError, kStreamAll);
        EXPECT_EQ(!whole, i < refused.size() || (!streamed && i + 1 < all.size()));
        ASSERT_EQ(!whole, !streamed);
        if (whole) {
            EXPECT_TRUE(streamed->streamed());
            EXPECT_EQ(streamed->frames(), whole->frames());
            EXPECT_EQ(streamed->channels, whole->channels);
            EXPECT_EQ(streamed->sampleRate, whole->sampleRate);
            continue;
        }
        ASSERT_TRUE(wholeError && streamError);
        EXPECT_EQ(streamError->reason(), wholeError->reason());
        EXPECT_EQ(streamError->format(), wholeError->format());
    }
}

// Loading proves the stream decodes, so this cannot happen to a loaded sound; a stream that breaks off all
// the same plays silence from there, keeps time and completes.
TEST_F(SoundStreamTest, AStreamThatStopsDecodingPlaysSilenceToTheEnd) {
    auto good = decodeOgg(stereo, kStreamAll);
    ASSERT_TRUE(good);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int audibleUpTo; // frames, at most
    } cases[] = {
        {"cut in half", std::vector<std::uint8_t>(stereo.begin(), stereo.begin() + stereo.size() / 2), 9000},
        {"not Ogg at all", std::vector<std::uint8_t>(4000, 0x41), 0},
        {"nothing", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto broken = std::make_shared<SoundData>(*good);
        broken->vorbisCopy = std::make_shared<const std::vector<std::uint8_t>>(c.bytes);
        broken->vorbis = *broken->vorbisCopy;
        for (int loops : {0, 2}) {
            const int total = 11025 * (loops + 1);
            const StreamRun p =
                playThrough(broken, 0, loops, 1, {total / 3, total / 3, total - 2 * (total / 3) + 2000});
            ASSERT_EQ(p.out.size(), static_cast<std::size_t>(2 * (total + 2000)));
            EXPECT_LE(soundingFrames(p.out), c.audibleUpTo);
            EXPECT_EQ(soundingFrames(p.out, static_cast<std::size_t>(c.audibleUpTo)), 0);
            EXPECT_DOUBLE_EQ(p.positions.back(), 250.0);
            EXPECT_EQ(p.completions, 1);
        }
    }
    // Asked for a frame past the end, a stream answers silence.
    platform::SoundStream stream(good, 0);
    auto whole = decodeOgg(stereo, kStreamNone);
    ASSERT_TRUE(whole);
    EXPECT_EQ(stream.frame(11024)[1], whole->samples[2 * 11024 + 1]);
    EXPECT_EQ(stream.frame(11025)[0], 0);
    EXPECT_EQ(stream.frame(11025)[1], 0);
    EXPECT_FALSE(stream.failed());
}

} // namespace
