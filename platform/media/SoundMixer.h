#pragma once

#include "core/Ref.h"
#include "platform/media/SoundChannel.h"
#include "platform/media/SoundData.h"
#include "platform/media/SoundTransform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct MixerVoice;
class SoundStream;

// The process's one audio output: an SDL device (float32 stereo, 44100 Hz) fed by our own float mixer.
// The device opens on the first playback. When no driver or device is available it falls back to SDL's
// dummy driver; there (and whenever the dummy driver is chosen) the mixer paces itself by the real
// clock, so positions advance in real time and sounds complete. Manual mode has no device at all and
// mixes only when pumped, for tests.
//
// Completion travels from the audio thread as a flag on the voice; `poll`, registered with FramePoll,
// dispatches "soundComplete" on the main thread.
class SoundMixer {
public:
    static constexpr int SAMPLE_RATE = 44100;
    static constexpr int MAX_CHANNELS = 32;
    // Frames per device callback and per pumped block (peaks are measured over one block).
    static constexpr int BLOCK_FRAMES = 512;
    static constexpr double MAX_PITCH = 64;

    // Registers the completion poll with FramePoll without opening the device; the stage calls it at
    // start-up so the poll keeps its place after the timers. Playing a sound does it too.
    static void init();
    // Switching to manual mode closes the device; leaving it opens the device again when channels play.
    static void set_manualMode(bool manual);
    static bool get_manualMode();
    // Manual mode only: mixes `frames` frames now and returns them as interleaved left/right floats.
    static std::vector<float> pump(int frames);

    // Dispatches "soundComplete" for every channel whose playback ended. Runs once per frame.
    static void poll();
    // Stops every channel, without completion events.
    static void stopAll();
    // Closes the device and releases SDL's audio subsystem; the next playback opens it again and so
    // picks up a changed SDL_AUDIODRIVER.
    static void closeDevice();
    // The SDL driver of the open device ("" when none is open).
    static std::string get_driverName();
    // Channels playing or waiting for their completion event.
    static int get_channelCount();
    // Frames mixed since the device opened or manual mode began.
    static std::uint64_t get_framesMixed();

    // For Sound::play: a new channel, or null when MAX_CHANNELS are in use. A streamed sound's voice takes
    // `ready` when it was opened at the frame the channel starts from, else opens its own stream.
    static qdr::Ref<SoundChannel> startChannel(std::shared_ptr<const SoundData> data, double startMs,
                                               int loops, const SoundTransform& transform,
                                               double loopStartMs = 0,
                                               std::unique_ptr<SoundStream>* ready = nullptr);
    // For SoundChannel.
    static void stopChannel(SoundChannel& channel);
    // Milliseconds into the voice's source as heard now: while a device plays, interpolated from the
    // moment the last buffer was handed over (by the real clock); when pumped, exactly as mixed.
    static double positionMs(const MixerVoice& voice);
    static void applyTransform(MixerVoice& voice, const SoundTransform& transform);
    static void applyPitch(MixerVoice& voice, double pitch);
    static int loopsLeft(const MixerVoice& voice);
    static void applyLoops(MixerVoice& voice, int loops);
    static void applyLoopStart(MixerVoice& voice, double ms);
};

} // namespace platform
