#include "platform/media/AlsaErrorSilencer.h"

// The browser's sound is no ALSA device: nothing prints, nothing to silence.

namespace platform {

AlsaErrorSilencer::AlsaErrorSilencer() = default;

AlsaErrorSilencer::~AlsaErrorSilencer() = default;

} // namespace platform
