#pragma once

#include "core/Ref.h"
#include "platform/events/EventDispatcher.h"
#include "platform/media/SoundTransform.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

namespace platform {

struct MixerVoice;

/// One playback of a Sound. Dispatches "soundComplete" (Event::SOUND_COMPLETE) once, on the main thread,
/// in the frame after the last sample was mixed; `stop` ends it without the event. A looping playback goes
/// on at its loop start in the same sample as it reaches its end, and dispatches "soundLoop"
/// (Event::SOUND_LOOP) once for each loop point passed, in the frame after, before any completion. The
/// mixer keeps a playing channel alive, so dropping every Ref to it does not silence it.
class SoundChannel : public EventDispatcher {
public:
    // A loop count that never runs out: the playback loops until stopped or told otherwise.
    static constexpr int LOOP_FOREVER = std::numeric_limits<int>::max();

    SoundChannel() = default;
    // One channel per playing voice: a copy would steer (and stop) the same voice.
    SoundChannel(const SoundChannel&) = delete;
    SoundChannel& operator=(const SoundChannel&) = delete;

    // Made by Sound::play through the mixer.
    void construct(std::shared_ptr<MixerVoice> voice, const SoundTransform& transform, double loopStart = 0);

    // Milliseconds into the source as heard: exact from the mixer's sample counter when pumped; while a
    // device plays, interpolated between its callbacks from when each buffer was handed over. Back at the
    // loop start on each loop, frozen by `stop`, the length once complete.
    double get_position() const;
    // Highest output level (after volume and pan) of the last mixed block, 0..1.
    double get_leftPeak() const;
    double get_rightPeak() const;
    // Playback rate: 2 plays an octave higher and twice as fast. A non-finite rate is ignored, a negative
    // one plays as 0 (held in place), rates above 64 play as 64.
    double get_pitch() const { return _pitch; }
    double set_pitch(double v);
    // A copy of the transform in use; setting copies the given one in (none leaves it as it is).
    SoundTransform get_soundTransform() const { return _transform; }
    const std::optional<SoundTransform>& set_soundTransform(const std::optional<SoundTransform>& t);
    // How many more times the playback goes back to its loop start from now: 0 plays on to the end and
    // completes, LOOP_FOREVER loops until stopped; a negative count is 0. A loop point already mixed stays.
    int get_loops() const;
    int set_loops(int loops);
    // Where each loop goes on, in milliseconds into the sound (Sound::play's `loopStart`): the nearest
    // frame, kept inside the sound. A non-finite time is 0.
    double get_loopStart() const { return _loopStart; }
    double set_loopStart(double ms);
    void stop();

private:
    friend class SoundMixer;
    std::shared_ptr<MixerVoice> _voice;
    SoundTransform _transform;
    double _pitch = 1;
    double _loopStart = 0;
    // Loop points "soundLoop" was dispatched for. Main thread.
    std::uint64_t _loopsSeen = 0;
};

} // namespace platform
