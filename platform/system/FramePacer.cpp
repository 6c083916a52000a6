/*
 * Once the first frame is dispatched, both methods keep _next one _period after _last.
 */
#include "platform/system/FramePacer.h"

#include <cmath>

namespace platform {

void FramePacer::set_frameRate(double fps) {
    if (!(std::isfinite(fps) && fps > 0)) {
        return;
    }
    _fps = fps;
    _period = 1.0 / fps;
    if (_started) {
        _next = _last + _period;
    }
}

void FramePacer::frameDispatched(double now) {
    if (!_started) {
        _started = true;
        _last = now;
    } else if (now - _next > kMaxLagPeriods * _period) {
        _last = now;
    } else {
        // At 60 fps, a frame up to 0.25 s late still takes its deadline, not now.
        _last = _next;
    }
    _next = _last + _period;
}

} // namespace platform
