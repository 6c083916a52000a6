// The mixer, its voices and the device in one file, because they share two locks: `_lock`, held only to
// read or write the voices' parameters and lists, so the main thread never waits on codec work, and
// `_mixStep`, held through a whole mixing step, under which the voices' streams decode without `_lock`.
#include "platform/media/SoundMixer.h"

#include "core/QdrNum.h"
#include "platform/core/FramePoll.h"
#include "platform/core/Trace.h"
#include "platform/events/Event.h"
#include "platform/media/AlsaErrorSilencer.h"
#include "platform/media/MixerVoice.h"
#include "platform/media/SoftLimiter.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// 0 <= v < 2^31 as 32.32 fixed point; negative and NaN give 0.
std::uint64_t toFixed(double v) {
    if (!(v > 0)) {
        return 0;
    }
    v = std::min(v, 2147483647.0);
    std::int32_t whole = qdr::toInt32(v);
    std::int32_t frac = qdr::toInt32((v - whole) * 2147483648.0);
    return static_cast<std::uint64_t>(whole) << 32 | static_cast<std::uint64_t>(frac) << 1;
}

double finiteOr0(double v) {
    return std::isfinite(v) ? v : 0.0;
}

// A loop start of `ms` into `data` as 32.32 fixed point: the nearest whole frame, inside the sound, so a
// loop is never empty.
std::uint64_t loopStartOf(const SoundData& data, double ms) {
    const std::uint64_t frames = data.frames();
    if (frames == 0) {
        return 0;
    }
    const double at = std::round(finiteOr0(ms) * data.sampleRate / 1000.0);
    const std::uint64_t frame = std::min(toFixed(at) >> 32, frames - 1);
    return frame << 32;
}

// Where a voice's samples come from: the PCM decoded whole, or the voice's own stream. `loopStart` is
// the loop's first frame, which the last frame interpolates towards when the voice loops.
template <int CHANNELS> struct WholeSource {
    const std::int16_t* s;
    std::uint64_t loopAt;
    const std::int16_t* frame(std::uint64_t f) const { return s + CHANNELS * f; }
    const std::int16_t* loopStart() const { return s + CHANNELS * loopAt; }
};
struct StreamSource {
    SoundStream& stream;
    const std::int16_t* frame(std::uint64_t f) const { return stream.frame(f); }
    const std::int16_t* loopStart() const { return stream.loopStart(); }
};

// A voice as one block mixes it: its parameters as the block began, then what the block made of its
// position. Only the mixing step touches it, so the voice is mixed outside the mixer lock.
struct VoiceTake {
    std::shared_ptr<MixerVoice> voice;
    float gainLeft = 0;
    float gainRight = 0;
    std::uint64_t step = 0;
    std::uint64_t pos = 0;
    std::uint64_t loopStart = 0;
    int loopsLeft = 0;
    std::uint64_t loopsDone = 0; // loop points this block passed
    float leftPeak = 0;
    float rightPeak = 0;
    bool done = false;
};

// At or past the end (`pos`): back to the loop start, once for each time the step went round the loop.
// False when no loop is left (or the sound is empty); `pos` then stays past the end.
bool wrapLoop(VoiceTake& v, std::uint64_t& pos, std::uint64_t end) {
    if (v.loopsLeft <= 0 || end == 0) {
        return false;
    }
    const std::uint64_t span = end - v.loopStart;
    const std::uint64_t rounds = 1 + (pos - end) / span;
    if (v.loopsLeft != SoundChannel::LOOP_FOREVER) {
        if (rounds > static_cast<std::uint64_t>(v.loopsLeft)) {
            v.loopsDone += static_cast<std::uint64_t>(v.loopsLeft);
            v.loopsLeft = 0;
            return false;
        }
        v.loopsLeft -= static_cast<int>(rounds);
    }
    v.loopsDone += rounds;
    pos = v.loopStart + (pos - end) % span;
    return true;
}

// Mixes one voice into `out` (interleaved stereo, added to); `v.done` once the voice has played out.
// Both sources go through the same arithmetic, so a streamed sound mixes exactly as one decoded whole.
template <int CHANNELS, class Source> void mixVoice(VoiceTake& v, const Source& src, float* out, int n) {
    const SoundData& d = *v.voice->data;
    const std::uint64_t frames = d.frames();
    const std::uint64_t end = frames << 32;
    const float gl = v.gainLeft * (1.0f / 32768.0f);
    const float gr = v.gainRight * (1.0f / 32768.0f);
    float peakL = 0;
    float peakR = 0;
    std::uint64_t pos = v.pos;
    const std::uint64_t step = v.step;
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        if (pos >= end && !wrapLoop(v, pos, end)) {
            break;
        }
        const std::uint64_t idx = pos >> 32;
        const float t = static_cast<float>(pos & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
        // The frame after `idx`: past the last one, the loop's first while looping, else the last held.
        auto after = [&] {
            return idx + 1 < frames ? src.frame(idx + 1) : v.loopsLeft > 0 ? src.loopStart() : src.frame(idx);
        };
        float l;
        float r;
        // The first frame is read out before the second is asked for: a stream may move its window.
        if constexpr (CHANNELS == 1) {
            const float a = src.frame(idx)[0];
            const float b = after()[0];
            const float x = a + (b - a) * t;
            l = x * gl;
            r = x * gr;
        } else {
            const std::int16_t* fa = src.frame(idx);
            const float al = fa[0];
            const float ar = fa[1];
            const std::int16_t* fb = after();
            const float bl = fb[0];
            const float br = fb[1];
            l = (al + (bl - al) * t) * gl;
            r = (ar + (br - ar) * t) * gr;
        }
        out[2 * i] += l;
        out[2 * i + 1] += r;
        peakL = std::max(peakL, std::fabs(l));
        peakR = std::max(peakR, std::fabs(r));
        pos += step;
    }
    // Wrapped now rather than at the next step, so the position read until then is in the sound.
    v.done = pos >= end && !wrapLoop(v, pos, end);
    v.pos = pos;
    v.leftPeak = v.done ? 0.0f : std::min(peakL, 1.0f);
    v.rightPeak = v.done ? 0.0f : std::min(peakR, 1.0f);
}

class MixerCore {
public:
    MixerCore() {
        _active.reserve(SoundMixer::MAX_CHANNELS);
        _takes.reserve(SoundMixer::MAX_CHANNELS);
        _ended.reserve(SoundMixer::MAX_CHANNELS);
        _retired.reserve(std::size_t{2} * SoundMixer::MAX_CHANNELS);
        _scratch.resize(std::size_t{2} * SoundMixer::BLOCK_FRAMES);
        FramePoll::add([] { SoundMixer::poll(); });
    }
    ~MixerCore() { close(); }

    // Mixes `frames` frames into `out` (overwritten). Audio thread or pump; takes the lock per block.
    // `playNs` is when the chunk's first frame is heard (steady clock) and `cap` how many frames past
    // it the position may be interpolated; a cap of 0 (pumping) reports positions exactly as mixed.
    void mix(float* out, int frames, std::int64_t playNs = 0, int cap = 0) {
        std::lock_guard<std::mutex> step(_mixStep);
        {
            std::lock_guard<std::mutex> hold(_lock);
            ++_chunkSeq;
            _chunkPlayNs = playNs;
            _chunkCap = cap;
            for (const auto& v : _active) {
                v->chunkStart = v->pos;
                v->chunkStep = v->step;
                v->chunkLoopStart = v->loopStart;
                v->chunkLoops = v->loopsLeft;
                v->chunkSeq = _chunkSeq;
            }
        }
        for (int done = 0; done < frames;) {
            int n = std::min(frames - done, SoundMixer::BLOCK_FRAMES);
            float* block = out + std::ptrdiff_t{2} * done;
            std::fill(block, block + std::ptrdiff_t{2} * n, 0.0f);
            takeVoices();
            for (std::size_t i = 0; i < _takes.size();) {
                mixOne(_takes[i], block, n);
                if (_takes[i].done) {
                    // Order does not matter in the mix; the active list loses its voice the same way.
                    _ended.push_back(std::move(_takes[i]));
                    _takes[i] = std::move(_takes.back());
                    _takes.pop_back();
                } else {
                    ++i;
                }
            }
            giveBack();
            for (int i = 0; i < 2 * n; ++i) {
                block[i] = SoftLimiter::apply(block[i]);
            }
            done += n;
            _framesMixed.fetch_add(static_cast<std::uint64_t>(n), std::memory_order_relaxed);
        }
    }

    // The voices in the mix and their parameters as this block begins. Mixing step.
    void takeVoices() {
        std::lock_guard<std::mutex> hold(_lock);
        _takes.clear();
        for (const auto& v : _active) {
            _takes.push_back(
                VoiceTake{v, v->gainLeft, v->gainRight, v->step, v->pos, v->loopStart, v->loopsLeft});
            v->loopsChanged = false;
        }
    }

    // Hands the block's positions to the voices still in the mix, and takes out those that played out in
    // the order they did. A voice stopped while the block mixed it keeps the position it was stopped at,
    // and its last reference here goes to the main thread.
    void giveBack() {
        std::lock_guard<std::mutex> hold(_lock);
        for (VoiceTake& take : _takes) {
            if (keepsOn(take)) {
                take.voice.reset();
            }
        }
        for (VoiceTake& take : _ended) {
            if (!keepsOn(take)) {
                continue;
            }
            MixerVoice& v = *take.voice;
            v.joined = false;
            auto it = std::find_if(_active.begin(), _active.end(),
                                   [&v](const std::shared_ptr<MixerVoice>& a) { return a.get() == &v; });
            *it = std::move(_active.back());
            _active.pop_back();
            // Let go of before it is marked finished: until then its channel holds the voice, so this never
            // frees it on the audio thread.
            take.voice.reset();
            v.finished.store(true, std::memory_order_release);
        }
        _takes.clear();
        _ended.clear();
    }

    // Under _lock: publishes the block's outcome to a voice still in the mix (true), or retires one that
    // was stopped meanwhile (false).
    bool keepsOn(VoiceTake& take) {
        MixerVoice& v = *take.voice;
        if (!v.joined) {
            _retired.push_back(std::move(take.voice));
            return false;
        }
        v.pos = take.pos;
        if (!v.loopsChanged) {
            v.loopsLeft = take.loopsLeft;
        }
        v.loopsDone.fetch_add(take.loopsDone, std::memory_order_relaxed);
        v.publishedPos.store(take.done ? std::uint64_t{v.data->frames()} << 32 : take.pos,
                             std::memory_order_relaxed);
        v.leftPeak.store(take.leftPeak, std::memory_order_relaxed);
        v.rightPeak.store(take.rightPeak, std::memory_order_relaxed);
        return true;
    }

    static void mixOne(VoiceTake& take, float* block, int n) {
        const MixerVoice& v = *take.voice;
        if (v.stream) {
            if (take.loopsLeft > 0) {
                // Only after the loop start moved while it played: opened, the stream keeps the right one.
                v.stream->keepLoopFrame(take.loopStart >> 32);
            }
            const StreamSource src{*v.stream};
            v.data->channels == 2 ? mixVoice<2>(take, src, block, n) : mixVoice<1>(take, src, block, n);
            return;
        }
        const std::int16_t* s = v.data->samples.data();
        const std::uint64_t loopAt = take.loopStart >> 32;
        v.data->channels == 2 ? mixVoice<2>(take, WholeSource<2>{s, loopAt}, block, n)
                              : mixVoice<1>(take, WholeSource<1>{s, loopAt}, block, n);
    }

    // Drops on the main thread the voices the mixing step let go of after they were stopped.
    void releaseRetired() {
        std::vector<std::shared_ptr<MixerVoice>> gone;
        {
            std::lock_guard<std::mutex> hold(_lock);
            if (_retired.empty()) {
                return;
            }
            gone.assign(std::make_move_iterator(_retired.begin()), std::make_move_iterator(_retired.end()));
            // Keeps its room, so the mixing step does not allocate.
            _retired.clear();
        }
    }

    static void callback(void* self, Uint8* stream, int len) {
        auto* core = static_cast<MixerCore*>(self);
        int frames = len / static_cast<int>(2 * sizeof(float));
        if (!core->_clockPaced) {
            // The device starts playing this buffer now.
            core->mix(reinterpret_cast<float*>(stream), frames, nowNs(), frames);
            return;
        }
        // The dummy driver only sleeps roughly one buffer per call; mix what the real clock says is due.
        std::memset(stream, 0, static_cast<std::size_t>(len));
        auto us =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - core->_clockStart).count();
        auto due = static_cast<std::uint64_t>(us) * SoundMixer::SAMPLE_RATE / 1000000;
        constexpr std::uint64_t maxCatchUp = std::uint64_t{2} * SoundMixer::SAMPLE_RATE;
        if (due > core->_clockMixed + maxCatchUp) {
            // The thread stalled for seconds: skip the time rather than mix a burst.
            core->_clockMixed = due - maxCatchUp;
        }
        while (core->_clockMixed < due) {
            int n =
                static_cast<int>(std::min<std::uint64_t>(due - core->_clockMixed, SoundMixer::BLOCK_FRAMES));
            // The clock is the device here: these frames were due at their place on it, and the next
            // ones are heard before the next callback mixes them (a few blocks of slack for a late
            // thread, no more, so a stalled mixer does not run the position away).
            std::int64_t playNs = toNs(core->_clockStart) + static_cast<std::int64_t>(core->_clockMixed) *
                                                                1000000000 / SoundMixer::SAMPLE_RATE;
            core->mix(core->_scratch.data(), n, playNs, n + 4 * SoundMixer::BLOCK_FRAMES);
            core->_clockMixed += static_cast<std::uint64_t>(n);
        }
    }

    bool open() {
        if (_device != 0) {
            return true;
        }
        // Why the machine's own sound is not used (empty while it is). The user hears of it in one line,
        // never in the system library's own lines from the probe.
        std::string problem;
        {
            AlsaErrorSilencer quiet;
            if (!initSubsystem(nullptr)) {
                problem = std::string("no audio driver (") + SDL_GetError() + ")";
            } else if ((_device = openDevice()) == 0) {
                problem = std::string("no audio device (") + SDL_GetError() + ")";
                quitSubsystem();
            }
        }
        if (_device == 0) {
            // The dummy driver keeps time: positions advance and sounds complete, silently.
            if (initSubsystem("dummy")) {
                _device = openDevice();
            }
            if (_device == 0) {
                Trace::warn("Sound: " + problem + ", and SDL's dummy driver failed too (" + SDL_GetError() +
                            "); no sound at all");
                quitSubsystem();
                return false;
            }
            Trace::warn("Sound: " + problem + "; playing without sound (SDL's dummy driver)");
        }
        const char* name = SDL_GetCurrentAudioDriver();
        _driver = name != nullptr ? name : "";
        _clockPaced = isDummy();
        _clockStart = Clock::now();
        _clockMixed = 0;
        _framesMixed.store(0);
        SDL_PauseAudioDevice(_device, 0);
        return true;
    }

    void close() {
        if (_device != 0) {
            // Waits for a running callback; the lock must not be held here.
            SDL_CloseAudioDevice(_device);
            _device = 0;
        }
        quitSubsystem();
        _driver.clear();
    }

    // The position of `v` in source frames at this moment: between callbacks it advances from where the
    // voice stood when the device was handed the last chunk. Under _lock.
    double positionFrames(const MixerVoice& v) const {
        const double published =
            static_cast<double>(v.publishedPos.load(std::memory_order_relaxed)) / 4294967296.0;
        if (_chunkCap <= 0 || v.chunkSeq != _chunkSeq || v.finished.load(std::memory_order_acquire)) {
            return published;
        }
        double elapsed = static_cast<double>(nowNs() - _chunkPlayNs) * SoundMixer::SAMPLE_RATE / 1e9;
        elapsed = std::clamp(elapsed, 0.0, static_cast<double>(_chunkCap));
        const double length = static_cast<double>(v.data->frames());
        double pos = static_cast<double>(v.chunkStart) / 4294967296.0 +
                     elapsed * (static_cast<double>(v.chunkStep) / 4294967296.0);
        if (pos >= length) {
            const double loopStart = static_cast<double>(v.chunkLoopStart >> 32);
            pos = v.chunkLoops > 0 && length > 0 ? loopStart + std::fmod(pos - length, length - loopStart)
                                                 : length;
        }
        return pos;
    }

    static std::int64_t toNs(Clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    }
    static std::int64_t nowNs() { return toNs(Clock::now()); }

    // Guards the voices' parameters and the lists below; held only to read or write them, never while
    // mixing or decoding, so a main-thread call waits on no codec work.
    std::mutex _lock;
    // One mixing step at a time (the device's callback, or pump in manual mode). `_takes` and the voices'
    // streams are used under it alone. Taken before `_lock`, never while the main thread holds `_lock`.
    std::mutex _mixStep;
    std::vector<VoiceTake> _takes;                     // under _mixStep: the voices mixing
    std::vector<VoiceTake> _ended;                     // under _mixStep: played out this block
    std::vector<std::shared_ptr<MixerVoice>> _active;  // under _lock
    std::vector<std::shared_ptr<MixerVoice>> _retired; // under _lock: stopped while being mixed
    std::uint64_t _chunkSeq = 0;                       // under _lock
    std::int64_t _chunkPlayNs = 0;                     // under _lock
    int _chunkCap = 0;                                 // under _lock
    std::vector<qdr::Ref<SoundChannel>> _live;         // main thread only
    bool _manual = false;
    std::atomic<std::uint64_t> _framesMixed{0};
    SDL_AudioDeviceID _device = 0;
    std::string _driver;

private:
    bool isDummy() const {
        const char* name = SDL_GetCurrentAudioDriver();
        return name != nullptr && std::strcmp(name, "dummy") == 0;
    }

    bool initSubsystem(const char* driver) {
        if (driver != nullptr) {
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
        }
        bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (driver != nullptr) {
            SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        }
        _ownsSubsystem = ok;
        return ok;
    }

    void quitSubsystem() {
        if (_ownsSubsystem) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            _ownsSubsystem = false;
        }
    }

    SDL_AudioDeviceID openDevice() {
        SDL_AudioSpec want{};
        want.freq = SoundMixer::SAMPLE_RATE;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = SoundMixer::BLOCK_FRAMES;
        want.callback = &MixerCore::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // No allowed changes: SDL converts to whatever the hardware wants.
        return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }

    bool _ownsSubsystem = false;
    bool _clockPaced = false;
    Clock::time_point _clockStart;
    std::uint64_t _clockMixed = 0; // audio thread
    std::vector<float> _scratch;   // audio thread
};

MixerCore& core() {
    static MixerCore instance;
    return instance;
}

} // namespace

void SoundMixer::init() {
    core();
}

void SoundMixer::set_manualMode(bool manual) {
    MixerCore& c = core();
    if (manual == c._manual) {
        return;
    }
    c._manual = manual;
    if (manual) {
        c.close();
        c._framesMixed.store(0);
    } else if (!c._live.empty()) {
        c.open();
    }
}

bool SoundMixer::get_manualMode() {
    return core()._manual;
}

std::vector<float> SoundMixer::pump(int frames) {
    MixerCore& c = core();
    if (!c._manual || frames <= 0) {
        return {};
    }
    std::vector<float> out(2 * static_cast<std::size_t>(frames));
    c.mix(out.data(), frames);
    return out;
}

void SoundMixer::poll() {
    MixerCore& c = core();
    c.releaseRetired();
    // Take the ended channels out first: a listener may start or stop other channels. Their flag is read
    // before their loop counts, so those are their last.
    std::vector<qdr::Ref<SoundChannel>> ended;
    for (std::size_t i = 0; i < c._live.size();) {
        if (c._live[i]->_voice->finished.load(std::memory_order_acquire)) {
            ended.push_back(std::move(c._live[i]));
            c._live.erase(c._live.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    // "soundLoop" for every loop point passed, before any completion; to a channel playing on, only while
    // no listener has stopped it.
    std::vector<qdr::Ref<SoundChannel>> looped;
    for (const auto* list : {&c._live, &ended}) {
        for (const qdr::Ref<SoundChannel>& channel : *list) {
            if (channel->_voice->loopsDone.load(std::memory_order_acquire) != channel->_loopsSeen) {
                looped.push_back(channel);
            }
        }
    }
    for (const qdr::Ref<SoundChannel>& channel : looped) {
        const std::uint64_t done = channel->_voice->loopsDone.load(std::memory_order_acquire);
        const bool hasEnded = std::find(ended.begin(), ended.end(), channel) != ended.end();
        while (channel->_loopsSeen < done &&
               (hasEnded || std::find(c._live.begin(), c._live.end(), channel) != c._live.end())) {
            ++channel->_loopsSeen;
            Event event(Event::SOUND_LOOP);
            channel->dispatchEvent(event);
        }
    }
    for (const qdr::Ref<SoundChannel>& channel : ended) {
        Event event(Event::SOUND_COMPLETE);
        channel->dispatchEvent(event);
    }
}

void SoundMixer::stopAll() {
    MixerCore& c = core();
    {
        std::lock_guard<std::mutex> hold(c._lock);
        for (const auto& v : c._active) {
            v->joined = false;
            v->leftPeak.store(0);
            v->rightPeak.store(0);
        }
        c._active.clear();
    }
    c._live.clear();
    c.releaseRetired();
}

void SoundMixer::closeDevice() {
    core().close();
}

std::string SoundMixer::get_driverName() {
    return core()._driver;
}

int SoundMixer::get_channelCount() {
    return static_cast<int>(core()._live.size());
}

std::uint64_t SoundMixer::get_framesMixed() {
    return core()._framesMixed.load();
}

qdr::Ref<SoundChannel> SoundMixer::startChannel(std::shared_ptr<const SoundData> data, double startMs,
                                                int loops, const SoundTransform& transform,
                                                double loopStartMs, std::unique_ptr<SoundStream>* ready) {
    MixerCore& c = core();
    if (!data || static_cast<int>(c._live.size()) >= MAX_CHANNELS) {
        return nullptr;
    }
    if (!c._manual && !c.open()) {
        // Without any audio the channel still exists; it only advances when something mixes.
        c._manual = true;
    }
    auto voice = std::make_shared<MixerVoice>();
    double startFrames = finiteOr0(startMs) * data->sampleRate / 1000.0;
    startFrames = std::clamp(startFrames, 0.0, static_cast<double>(data->frames()));
    voice->pos = toFixed(startFrames);
    voice->publishedPos.store(voice->pos);
    voice->loopsLeft = std::max(loops, 0);
    voice->loopStart = loopStartOf(*data, loopStartMs);
    if (data->streamed()) {
        // Opened and positioned, its loop's first frame read, before it joins the mix, so the audio thread
        // only decodes on.
        const std::uint64_t from = voice->pos >> 32;
        if (ready != nullptr && *ready && (*ready)->get_start() == from) {
            voice->stream = std::move(*ready);
        } else {
            voice->stream = std::make_unique<SoundStream>(data, from);
        }
        if (voice->loopsLeft > 0) {
            voice->stream->keepLoopFrame(voice->loopStart >> 32);
        }
    }
    voice->data = std::move(data);
    qdr::Ref<SoundChannel> channel = qdr::make<SoundChannel>(voice, transform, loopStartMs);
    {
        std::lock_guard<std::mutex> hold(c._lock);
        voice->joined = true;
        c._active.push_back(voice);
    }
    c._live.push_back(channel);
    return channel;
}

void SoundMixer::stopChannel(SoundChannel& channel) {
    MixerCore& c = core();
    MixerVoice* voice = channel._voice.get();
    {
        std::lock_guard<std::mutex> hold(c._lock);
        auto it = std::find_if(c._active.begin(), c._active.end(),
                               [voice](const std::shared_ptr<MixerVoice>& v) { return v.get() == voice; });
        if (it != c._active.end()) {
            voice->joined = false;
            c._active.erase(it);
        }
        // Frozen where it was heard last.
        voice->publishedPos.store(static_cast<std::uint64_t>(c.positionFrames(*voice) * 4294967296.0),
                                  std::memory_order_relaxed);
        voice->chunkSeq = 0;
        voice->leftPeak.store(0);
        voice->rightPeak.store(0);
    }
    // A channel that already played out but was not polled yet loses its event too.
    auto it = std::find_if(c._live.begin(), c._live.end(),
                           [&channel](const qdr::Ref<SoundChannel>& ch) { return ch.get() == &channel; });
    if (it != c._live.end()) {
        c._live.erase(it);
    }
}

double SoundMixer::positionMs(const MixerVoice& voice) {
    MixerCore& c = core();
    std::lock_guard<std::mutex> hold(c._lock);
    return c.positionFrames(voice) * 1000.0 / voice.data->sampleRate;
}

void SoundMixer::applyTransform(MixerVoice& voice, const SoundTransform& transform) {
    double volume = std::max(finiteOr0(transform.volume), 0.0);
    double pan = std::clamp(finiteOr0(transform.pan), -1.0, 1.0);
    auto left = static_cast<float>(volume * (pan > 0 ? 1 - pan : 1));
    auto right = static_cast<float>(volume * (pan < 0 ? 1 + pan : 1));
    std::lock_guard<std::mutex> hold(core()._lock);
    voice.gainLeft = left;
    voice.gainRight = right;
}

void SoundMixer::applyPitch(MixerVoice& voice, double pitch) {
    double rate = std::clamp(pitch, 0.0, MAX_PITCH);
    double ratio = static_cast<double>(voice.data->sampleRate) / SAMPLE_RATE;
    std::uint64_t step = toFixed(rate * ratio);
    std::lock_guard<std::mutex> hold(core()._lock);
    voice.step = step;
}

int SoundMixer::loopsLeft(const MixerVoice& voice) {
    std::lock_guard<std::mutex> hold(core()._lock);
    return voice.loopsLeft;
}

void SoundMixer::applyLoops(MixerVoice& voice, int loops) {
    std::lock_guard<std::mutex> hold(core()._lock);
    voice.loopsLeft = std::max(loops, 0);
    voice.loopsChanged = true;
}

void SoundMixer::applyLoopStart(MixerVoice& voice, double ms) {
    const std::uint64_t start = loopStartOf(*voice.data, ms);
    std::lock_guard<std::mutex> hold(core()._lock);
    voice.loopStart = start;
}

} // namespace platform
