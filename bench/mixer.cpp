// The mixer's cost: mixing 32 playing channels for one second of audio (target: under 2% of one core),
// loading a two-minute stereo Ogg Vorbis file (target: under 0.5 s; it streams, but loading decodes it
// through once), mixing it streamed against decoded whole, and the longest block of a streamed voice
// played slower than the device rate through its loop point. The Ogg file is encoded here from
// synthesized music-like PCM, so nothing large is committed.
#include "bench/BenchMain.h"
#include "platform/media/Sound.h"
#include "platform/media/SoundDecoder.h"
#include "platform/media/SoundMixer.h"

#include <benchmark/benchmark.h>
#include <vorbis/vorbisenc.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

namespace {

using platform::Sound;
using platform::SoundChannel;
using platform::SoundMixer;
using platform::SoundTransform;

void put(std::vector<std::uint8_t>& out, const unsigned char* p, long n) {
    out.insert(out.end(), p, p + n);
}

// A chord whose notes glide, over a little noise: enough spectral content to encode like real music.
std::vector<std::uint8_t> encodeStereoOgg(int seconds) {
    constexpr int rate = 44100;
    vorbis_info vi;
    vorbis_info_init(&vi);
    vorbis_encode_init_vbr(&vi, 2, rate, 0.4f);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    std::vector<std::uint8_t> out;
    ogg_page og;
    ogg_packet op;
    {
        ogg_packet header;
        ogg_packet comments;
        ogg_packet codebooks;
        vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
        ogg_stream_packetin(&os, &header);
        ogg_stream_packetin(&os, &comments);
        ogg_stream_packetin(&os, &codebooks);
        while (ogg_stream_flush(&os, &og) != 0) {
            put(out, og.header, og.header_len);
            put(out, og.body, og.body_len);
        }
    }
    auto drain = [&] {
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op) != 0) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) {
                    put(out, og.header, og.header_len);
                    put(out, og.body, og.body_len);
                }
            }
        }
    };
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(-0.02f, 0.02f);
    const long total = static_cast<long>(seconds) * rate;
    constexpr int chunk = 4096;
    for (long done = 0; done < total; done += chunk) {
        int n = static_cast<int>(std::min<long>(chunk, total - done));
        float** buf = vorbis_analysis_buffer(&vd, n);
        for (int i = 0; i < n; ++i) {
            double t = static_cast<double>(done + i) / rate;
            double glide = 1 + 0.05 * std::sin(2 * std::numbers::pi * 0.1 * t);
            double v = 0;
            for (double f : {220.0, 277.2, 329.6, 440.0}) {
                v += 0.1 * std::sin(2 * std::numbers::pi * f * glide * t);
            }
            buf[0][i] = static_cast<float>(v) + noise(rng);
            buf[1][i] = static_cast<float>(v * 0.8) + noise(rng);
        }
        vorbis_analysis_wrote(&vd, n);
        drain();
    }
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &og) != 0) {
        put(out, og.header, og.header_len);
        put(out, og.body, og.body_len);
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

std::vector<std::uint8_t> wavBytes(int rate, int channels, int frames) {
    std::vector<std::uint8_t> b;
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    };
    auto put16 = [&](std::uint32_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) {
            b.push_back(static_cast<std::uint8_t>(t[i]));
        }
    };
    std::uint32_t dataBytes = static_cast<std::uint32_t>(frames * channels * 2);
    tag("RIFF");
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);
    put16(static_cast<std::uint32_t>(channels));
    put32(static_cast<std::uint32_t>(rate));
    put32(static_cast<std::uint32_t>(rate * channels * 2));
    put16(static_cast<std::uint32_t>(channels * 2));
    put16(16);
    tag("data");
    put32(dataBytes);
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            double v = 12000 * std::sin(2 * std::numbers::pi * (440.0 + 110 * c) * i / rate);
            put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v))));
        }
    }
    return b;
}

// The two-minute stereo file the load and streaming benches share, encoded once.
const std::vector<std::uint8_t>& twoMinuteOgg() {
    static const std::vector<std::uint8_t> ogg = encodeStereoOgg(120);
    return ogg;
}

// Times mixing one second of audio per iteration by hand; the counter gives seconds of one core per second
// of audio.
void pumpSeconds(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<float> out = SoundMixer::pump(SoundMixer::SAMPLE_RATE);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["core_fraction"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// 32 looping channels of every kind the game mixes: mono and stereo, at the device rate and resampled,
// some pitched, all with volume and pan.
void BM_Mix32ChannelsOneSecond(benchmark::State& state) {
    SoundMixer::stopAll();
    SoundMixer::set_manualMode(true);
    std::vector<qdr::Ref<Sound>> sounds = {
        Sound::fromBytes(wavBytes(44100, 2, 44100)),
        Sound::fromBytes(wavBytes(44100, 1, 22050)),
        Sound::fromBytes(wavBytes(22050, 1, 11025)),
        Sound::fromBytes(wavBytes(48000, 2, 24000)),
    };
    std::vector<qdr::Ref<SoundChannel>> channels;
    for (int i = 0; i < SoundMixer::MAX_CHANNELS; ++i) {
        SoundTransform t(0.03, (i % 5 - 2) * 0.5);
        channels.push_back(sounds[static_cast<std::size_t>(i) % sounds.size()]->play(0, INT_MAX, t));
        if (i % 3 == 0) {
            channels.back()->set_pitch(1.0 + i * 0.01);
        }
    }
    pumpSeconds(state);
    SoundMixer::stopAll();
}
BENCHMARK(BM_Mix32ChannelsOneSecond)->Unit(benchmark::kMillisecond);

void BM_DecodeTwoMinuteStereoOgg(benchmark::State& state) {
    const std::vector<std::uint8_t>& ogg = twoMinuteOgg();
    for (auto _ : state) {
        qdr::Ref<Sound> sound = Sound::fromBytes(ogg);
        if (!sound) {
            state.SkipWithError("decoding failed");
            return;
        }
        benchmark::DoNotOptimize(sound->get_length());
    }
    state.counters["ogg_bytes"] = static_cast<double>(ogg.size());
}
BENCHMARK(BM_DecodeTwoMinuteStereoOgg)->Unit(benchmark::kMillisecond)->Iterations(3);

// One looping voice of the two-minute music, decoded whole (0) or streamed (1): what streaming adds to the
// mixer's work per second of audio.
void BM_MixMusicOneSecond(benchmark::State& state) {
    const std::vector<std::uint8_t>& ogg = twoMinuteOgg();
    const bool streamed = state.range(0) != 0;
    std::optional<platform::DecodeError> error;
    auto data = platform::SoundDecoder::decode(ogg, error, streamed ? 0 : SIZE_MAX);
    if (!data) {
        state.SkipWithError("decoding failed");
        return;
    }
    SoundMixer::stopAll();
    SoundMixer::set_manualMode(true);
    qdr::Ref<SoundChannel> channel = Sound::fromData(data)->play(0, INT_MAX, SoundTransform(0.5, 0.2));
    pumpSeconds(state);
    SoundMixer::stopAll();
}
BENCHMARK(BM_MixMusicOneSecond)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The streamed music looping at pitch 0.5 (as any rate under the device's plays), pumped block by block
// from 50 ms of source before its end to as far past its start: the counter is the longest block, the one
// that takes the loop point. Each block is one device callback's work.
void BM_StreamedLoopPointAtHalfPitch(benchmark::State& state) {
    std::optional<platform::DecodeError> error;
    auto data = platform::SoundDecoder::decode(twoMinuteOgg(), error, 0);
    if (!data || !data->streamed()) {
        state.SkipWithError("decoding failed");
        return;
    }
    const qdr::Ref<Sound> music = Sound::fromData(data);
    const double lead = 50;
    // Source frames at pitch 0.5 take two output frames each.
    const int blocks =
        static_cast<int>(2 * 2 * lead / 1000 * SoundMixer::SAMPLE_RATE / SoundMixer::BLOCK_FRAMES) + 1;
    SoundMixer::stopAll();
    SoundMixer::set_manualMode(true);
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        qdr::Ref<SoundChannel> channel =
            music->play(music->get_length() - lead, INT_MAX, SoundTransform(0.5, 0));
        if (!channel) {
            state.SkipWithError("no channel");
            break;
        }
        channel->set_pitch(0.5);
        const std::uint64_t mixedBefore = SoundMixer::get_framesMixed();
        bool sounding = true;
        state.ResumeTiming();
        for (int i = 0; i < blocks; ++i) {
            const auto start = std::chrono::steady_clock::now();
            std::vector<float> out = SoundMixer::pump(SoundMixer::BLOCK_FRAMES);
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            longest = std::max(longest, took.count());
            sounding = sounding && std::any_of(out.begin(), out.end(), [](float v) { return v != 0; });
        }
        state.PauseTiming();
        // Every block mixed, none of them silent, and the voice went round its loop.
        const bool mixed = SoundMixer::get_framesMixed() - mixedBefore ==
                           static_cast<std::uint64_t>(blocks) * SoundMixer::BLOCK_FRAMES;
        const bool looped = channel->get_position() < music->get_length() - lead;
        SoundMixer::stopAll();
        state.ResumeTiming();
        if (!mixed || !sounding || !looped) {
            state.SkipWithError(!mixed      ? "not every block was mixed"
                                : !sounding ? "a block came out silent"
                                            : "the voice did not go round its loop");
            break;
        }
    }
    state.counters["longest_block_ms"] = longest;
    state.counters["blocks"] = blocks;
}
BENCHMARK(BM_StreamedLoopPointAtHalfPitch)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return benchmain::runAll(argc, argv);
}
