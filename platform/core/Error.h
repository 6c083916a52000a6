#pragma once

#include <stdexcept>

namespace platform {

// The platform's one error type: every error the platform raises is one or derives from it (end of
// file, bad arguments, indices out of range, the save slot, a window or GL context that cannot start),
// so a caller that wants them all catches `platform::Error`.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace platform
