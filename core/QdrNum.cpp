#include "core/QdrNum.h"

#include <charconv>
#include <cstdio>

namespace qdr {

std::string floatToText(double v) {
    if (std::isnan(v)) {
        return "nan";
    }
    char buf[40];
    // to_chars is locale-independent; precision 15 in general format is exactly "%.15g".
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    // Like printf, this writes at least two exponent digits ("1e-07").
    return std::string(buf, res.ptr);
}

std::string intToText(std::int64_t v) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::string hexText(std::uint32_t v, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits < 0 ? 0 : (digits > 8 ? 8 : digits), v);
    return buf;
}

} // namespace qdr
