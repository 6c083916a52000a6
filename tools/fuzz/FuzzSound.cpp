// Fuzz target: WAV and OGG bytes through the sound decoder.
#include "platform/media/SoundDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto sound = platform::SoundDecoder::decode(std::span(data, size), error);
    if (!sound && error.empty()) {
        std::abort(); // a failure always says why
    }
    return 0;
}
