// Fuzz target: PNG and JPEG bytes through the image decoder, held to a small picture so the fuzzer spends
// its time in the parsers rather than in big allocations.
#include "platform/display/ImageCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::ImageCodec::Limits limits;
    limits.maxPixels = 1 << 20;
    const platform::DecodedImage img = platform::ImageCodec::decode(std::span(data, size), limits);
    if (img.ok() &&
        img.argb.size() != static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height)) {
        std::abort();
    }
    return 0;
}
