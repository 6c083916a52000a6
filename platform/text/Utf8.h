#pragma once

#include <string>
#include <string_view>

namespace platform {

// Conversions between UTF-8 text and code points; invalid or truncated sequences become U+FFFD.
class Utf8 {
public:
    static std::u32string decode(std::string_view s);
    static std::string encode(std::u32string_view s);
};

} // namespace platform
