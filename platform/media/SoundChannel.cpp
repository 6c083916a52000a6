/*
 * Steers one voice that the audio thread is playing. Pitch, transform and loop start are kept here
 * as well as passed on through SoundMixer, so their getters answer from this object, while
 * position, peaks and remaining loops are read from the voice. Without a voice those readings are
 * 0 and the setters reach no playback.
 */
#include "platform/media/SoundChannel.h"

#include "platform/media/MixerVoice.h"
#include "platform/media/SoundMixer.h"

#include <cmath>
#include <type_traits>

namespace platform {

// Identity objects, shared through Ref: neither copied nor moved.
static_assert(!std::is_copy_constructible_v<SoundChannel> && !std::is_copy_assignable_v<SoundChannel> &&
              !std::is_move_constructible_v<SoundChannel> && !std::is_move_assignable_v<SoundChannel>);
// The voice is shared with the audio thread through one shared_ptr and never copied or moved under it.
static_assert(!std::is_copy_constructible_v<MixerVoice> && !std::is_copy_assignable_v<MixerVoice> &&
              !std::is_move_constructible_v<MixerVoice> && !std::is_move_assignable_v<MixerVoice>);

// `voice` must not be null: it is dereferenced unchecked. The loop start is only recorded here,
// not sent to the voice as set_loopStart does.
void SoundChannel::construct(std::shared_ptr<MixerVoice> voice, const SoundTransform& transform,
                             double loopStart) {
    _voice = std::move(voice);
    _loopStart = std::isfinite(loopStart) ? loopStart : 0.0;
    _transform.volume = transform.volume;
    _transform.pan = transform.pan;
    SoundMixer::applyTransform(*_voice, _transform);
    SoundMixer::applyPitch(*_voice, _pitch);
}

double SoundChannel::get_position() const {
    if (!_voice) {
        return 0;
    }
    return SoundMixer::positionMs(*_voice);
}

double SoundChannel::get_leftPeak() const {
    // Relaxed is enough, since the peak is a lone reading that orders no other data.
    return _voice ? _voice->leftPeak.load(std::memory_order_relaxed) : 0.0;
}

double SoundChannel::get_rightPeak() const {
    return _voice ? _voice->rightPeak.load(std::memory_order_relaxed) : 0.0;
}

double SoundChannel::set_pitch(double v) {
    if (!std::isfinite(v)) {
        return v;
    }
    // Stored as given, so after setting 100 get_pitch says 100 though the voice plays at 64.
    _pitch = v;
    if (_voice) {
        SoundMixer::applyPitch(*_voice, v);
    }
    return v;
}

const std::optional<SoundTransform>&
SoundChannel::set_soundTransform(const std::optional<SoundTransform>& t) {
    if (t) {
        _transform = *t;
        if (_voice) {
            SoundMixer::applyTransform(*_voice, _transform);
        }
    }
    // This is the caller's own argument, so the reference lasts only as long as that does.
    return t;
}

int SoundChannel::get_loops() const {
    return _voice ? SoundMixer::loopsLeft(*_voice) : 0;
}

// The count is not kept here, so without a voice it is lost.
int SoundChannel::set_loops(int loops) {
    if (_voice) {
        SoundMixer::applyLoops(*_voice, loops);
    }
    return loops;
}

double SoundChannel::set_loopStart(double ms) {
    _loopStart = std::isfinite(ms) ? ms : 0.0;
    if (_voice) {
        SoundMixer::applyLoopStart(*_voice, _loopStart);
    }
    // Returns the argument unchanged: setting NaN gives NaN back, while get_loopStart then says 0.
    return ms;
}

void SoundChannel::stop() {
    if (_voice) {
        SoundMixer::stopChannel(*this);
    }
}

} // namespace platform
