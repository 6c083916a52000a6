#pragma once

namespace platform {

/// Volume and pan of a playback. A plain value (nothing shares one by identity): a channel copies it in when
/// it is handed one and hands out copies, so changing a transform after assigning it changes nothing until
/// the next assignment. Any value may be stored; the mixer treats a non-finite volume or pan as 0, a negative
/// volume as 0, and clamps pan to [-1, 1].
class SoundTransform {
public:
    SoundTransform() = default;
    explicit SoundTransform(double volume_, double pan_ = 0) : volume(volume_), pan(pan_) {}

    double volume = 1;
    // -1 is left only, 0 is centre, 1 is right only.
    double pan = 0;
};

} // namespace platform
