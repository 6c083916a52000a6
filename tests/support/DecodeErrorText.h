#pragma once

#include "platform/core/DecodeError.h"

#include <optional>
#include <ostream>
#include <string>

namespace platform {

// The message of a decoder's failure, "" when there was none: for expectations and failure output.
inline std::string text(const std::optional<DecodeError>& e) {
    return e ? e->what() : "";
}

inline std::ostream& operator<<(std::ostream& os, const std::optional<DecodeError>& e) {
    return os << text(e);
}

} // namespace platform
