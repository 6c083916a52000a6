#pragma once

#include "platform/display/ImageCodec.h"

#include <cstdint>
#include <span>
#include <string>

namespace platform {

// A walk of a JPEG before the decoder sees it: the marker segments by their lengths up to the
// end-of-image marker, the frame and scan headers, the Huffman tables, and every scan's entropy-coded
// data decoded symbol by symbol (restart intervals, progressive passes and their refinement bits
// included). The decoder trusts what it reads: a table that overflows its arrays, or a scan whose data
// ends inside a code or a value, drives its bit reader out of range. Such files are refused here.
class JpegCheck {
public:
    // "" when the file is whole; otherwise the reason. `width` and `height` are the frame's size once its
    // header was read; a frame beyond `limits` is refused before anything is sized by it.
    static std::string check(std::span<const std::uint8_t> bytes, const ImageCodec::Limits& limits,
                             std::uint32_t& width, std::uint32_t& height);
};

} // namespace platform
