#pragma once

namespace platform {

// While one exists, the ALSA library's own error printer is silenced. Probing for a device on a machine
// without a sound card makes ALSA write a handful of "ALSA lib ..." lines straight to standard error; the
// mixer reports the outcome itself in one line. libasound is looked up at run time (SDL loads it the same
// way), so nothing depends on it; without it this does nothing. The default printer is restored on
// destruction. Not reentrant: one probe at a time, on the main thread.
class AlsaErrorSilencer {
public:
    AlsaErrorSilencer();
    ~AlsaErrorSilencer();
    AlsaErrorSilencer(const AlsaErrorSilencer&) = delete;
    AlsaErrorSilencer& operator=(const AlsaErrorSilencer&) = delete;
};

} // namespace platform
