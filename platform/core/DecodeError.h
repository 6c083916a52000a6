#pragma once

#include "platform/core/Error.h"

#include <optional>
#include <string>

namespace platform {

/// Why bytes could not be decoded into a picture, a sound or a font. Every decoder of the platform fails
/// with this one kind and one message shape, "cannot decode <format>: <reason>", where the format is the
/// one the bytes claimed ("PNG", "JPEG", "WAV", "Ogg Vorbis", "font"), or "image" / "sound" when they
/// claimed none the decoder knows. Decoders hand it back rather than throw it: a failed decode is an
/// expected outcome of outside bytes.
class DecodeError : public Error {
public:
    DecodeError(std::string format, std::string reason);

    const std::string& format() const { return _format; }
    const std::string& reason() const { return _reason; }

    // How a loader (a bitmap, a sound, a font from bytes) passes a failure on: to the caller through
    // `out` when it asked for it, else as one warning "<who>: <message>" on the warning channel.
    static void deliver(DecodeError error, std::optional<DecodeError>* out, const char* who);

private:
    std::string _format;
    std::string _reason;
};

} // namespace platform
