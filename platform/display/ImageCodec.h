#pragma once

#include "platform/core/DecodeError.h"
#include "platform/display/BitmapData.h"
#include "platform/display/PixelBuffer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// A decoded picture: straight ARGB pixels, row-major; on failure no pixels and the reason in `error`.
struct DecodedImage {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    PixelBuffer argb;
    std::optional<DecodeError> error;
    // The decode failed for memory ("out of memory"), not for its bytes: it may succeed later.
    bool outOfMemory = false;

    bool ok() const { return !error; }
};

// PNG and JPEG decoding (through stb_image) and PNG encoding. Only PNG and JPEG signatures are accepted.
// The header is read and the size checked against the limits before any pixel memory is allocated, so
// corrupt, truncated or oversized input gives an error, never a crash or a huge allocation.
class ImageCodec {
public:
    // Decoded pictures are held to 16 Mi pixels (64 MiB of RGBA, e.g. 4096 x 4096; the largest asset is
    // under 2.4 Mi): a header of a few bytes may declare any size, and the decoder allocates the whole
    // picture before it finds the data missing.
    static constexpr std::int64_t kMaxDecodedPixels = std::int64_t{1} << 24;

    struct Limits {
        int maxSide = BitmapData::kMaxSide;
        std::int64_t maxPixels = kMaxDecodedPixels;
    };

    // PNG decodes as transparent (alpha from the file, or opaque pixels); JPEG as not transparent.
    static DecodedImage decode(std::span<const std::uint8_t> bytes, const Limits& limits);
    static DecodedImage decode(std::span<const std::uint8_t> bytes) { return decode(bytes, Limits{}); }
    // The bytes of the 32-bit pixels the picture decodes to, read from its header alone; 0 when that
    // header is unreadable or over the default limits (the decode itself then fails or finds out).
    static std::size_t decodedBytes(std::span<const std::uint8_t> bytes);

    // An 8-bit RGBA PNG of the bitmap (straight alpha); empty for a disposed or empty bitmap.
    static std::vector<std::uint8_t> encodePNG(const BitmapData& bitmap);
};

} // namespace platform
