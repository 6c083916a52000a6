#pragma once

#include "core/Error.h"

namespace platform {

// The platform's one error type: every error the platform raises is one or derives from it (end of
// file, bad arguments, indices out of range, the save slot, a window or GL context that cannot start),
// so a caller that wants them all catches `platform::Error`. It is the root error of core, so the physics
// kit's errors belong to the family too.
using Error = qdr::Error;

} // namespace platform
