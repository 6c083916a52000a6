#pragma once

#include "core/Ref.h"
#include "platform/events/EventDispatcher.h"
#include "platform/media/SoundTransform.h"

#include <memory>
#include <optional>

namespace platform {

struct MixerVoice;

// One playback of a Sound. Dispatches "soundComplete" (Event::SOUND_COMPLETE) once, on the main thread,
// in the frame after the last sample was mixed; `stop` ends it without the event. The mixer keeps a
// playing channel alive, so dropping every Ref to it does not silence it.
class SoundChannel : public EventDispatcher {
public:
    SoundChannel() = default;
    // One channel per playing voice: a copy would steer (and stop) the same voice.
    SoundChannel(const SoundChannel&) = delete;
    SoundChannel& operator=(const SoundChannel&) = delete;

    // Made by Sound::play through the mixer.
    void construct(std::shared_ptr<MixerVoice> voice, const SoundTransform& transform);

    // Milliseconds into the source as heard: exact from the mixer's sample counter when pumped; while a
    // device plays, interpolated between its callbacks from when each buffer was handed over. Back at 0
    // on each loop, frozen by `stop`, the length once complete.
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
    void stop();

private:
    friend class SoundMixer;
    std::shared_ptr<MixerVoice> _voice;
    SoundTransform _transform;
    double _pitch = 1;
};

} // namespace platform
