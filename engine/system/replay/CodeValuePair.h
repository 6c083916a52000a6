#pragma once

#include <cstdint>

namespace qdr {

/// One recorded input: a code and its state.
struct CodeValuePair {
    CodeValuePair(std::int32_t code_ = 0, std::int32_t value_ = 0) : code(code_), value(value_) {}

    std::int32_t code = 0;
    std::int32_t value = 0;
};

} // namespace qdr
