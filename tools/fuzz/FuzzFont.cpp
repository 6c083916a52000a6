// Fuzz target: font files through FreeType as the font registry opens them.
#include "platform/text/Font.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    platform::Font::fromBytes(std::vector<std::uint8_t>(data, data + size), &error);
    return 0;
}
