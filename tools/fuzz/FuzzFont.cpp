// Fuzz target: font files through FreeType as the font registry opens them.
#include "platform/text/Font.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<platform::DecodeError> error;
    if (!platform::Font::fromBytes(std::vector<std::uint8_t>(data, data + size), &error) && !error) {
        std::abort(); // a failure always says why
    }
    return 0;
}
