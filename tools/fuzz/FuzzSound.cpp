// Fuzz target: WAV and OGG bytes through the sound decoder.
#include "platform/media/SoundDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<platform::DecodeError> error;
    const auto sound = platform::SoundDecoder::decode(std::span(data, size), error);
    if (!sound && !error) {
        std::abort(); // a failure always says why
    }
    return 0;
}
