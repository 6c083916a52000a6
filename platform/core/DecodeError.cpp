/*
 * Builds the shared decode-failure message and hands each failure to the caller's slot or the
 * warning channel.
 */
#include "platform/core/DecodeError.h"

#include "platform/core/Trace.h"

#include <utility>

namespace platform {

// The base is initialised first, so the message reads both parameters before they are moved.
DecodeError::DecodeError(std::string format, std::string reason)
    : Error("cannot decode " + format + ": " + reason), _format(std::move(format)),
      _reason(std::move(reason)) {}

void DecodeError::deliver(DecodeError error, std::optional<DecodeError>* out, const char* who) {
    if (out) {
        out->emplace(std::move(error));
        return;
    }
    Trace::warn(std::string(who) + ": " + error.what());
}

} // namespace platform
