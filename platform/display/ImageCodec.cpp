#include "platform/display/ImageCodec.h"

#include "core/QdrNum.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>

namespace platform {

namespace {

enum class Format { UNKNOWN, PNG, JPEG };

Format sniff(std::span<const std::uint8_t> b) {
    static constexpr std::uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (b.size() >= 8 && std::memcmp(b.data(), png, 8) == 0) {
        return Format::PNG;
    }
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) {
        return Format::JPEG;
    }
    return Format::UNKNOWN;
}

DecodedImage failure(std::string message) {
    DecodedImage img;
    img.error = std::move(message);
    return img;
}

std::string reason() {
    const char* r = stbi_failure_reason();
    return r ? r : "unknown error";
}

std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c = table[(c ^ p[i]) & 0xFFu] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The decoder tolerates damage it cannot see; these walks catch truncation and corruption first. A PNG
// must be a chain of whole chunks with matching checksums, starting with IHDR and ending with IEND.
std::string checkPng(std::span<const std::uint8_t> b, std::uint32_t& width, std::uint32_t& height) {
    std::size_t pos = 8;
    bool first = true;
    while (true) {
        if (b.size() - pos < 12) {
            return "truncated PNG";
        }
        const std::uint32_t length = be32(&b[pos]);
        if (length > b.size() - pos - 12) {
            return "truncated PNG";
        }
        const std::uint8_t* type = &b[pos + 4];
        if (crc32(type, std::size_t{length} + 4) != be32(&b[pos + 8 + length])) {
            return "corrupt PNG (chunk checksum mismatch)";
        }
        if (first) {
            if (std::memcmp(type, "IHDR", 4) != 0 || length < 8) {
                return "corrupt PNG (no IHDR chunk)";
            }
            width = be32(&b[pos + 8]);
            height = be32(&b[pos + 12]);
        }
        first = false;
        pos += std::size_t{length} + 12;
        if (std::memcmp(type, "IEND", 4) == 0) {
            return {};
        }
    }
}

// A Huffman table segment as the decoder reads it: per table a class and slot byte, sixteen counts of at
// most 256 codes in all that fit their lengths, then the code values. The decoder trusts the counts and
// reads past its table otherwise.
std::string checkHuffmanTables(const std::uint8_t* p, std::size_t length) {
    std::size_t at = 0;
    while (at < length) {
        if (length - at < 17) {
            return "corrupt JPEG (bad Huffman table)";
        }
        const std::uint8_t kind = p[at];
        if ((kind >> 4) > 1 || (kind & 15) > 3) {
            return "corrupt JPEG (bad Huffman table)";
        }
        std::size_t total = 0;
        std::uint32_t codes = 0;
        for (int bits = 1; bits <= 16; ++bits) {
            const std::uint32_t count = p[at + static_cast<std::size_t>(bits)];
            total += count;
            codes += count;
            if (codes > (1u << bits)) {
                return "corrupt JPEG (bad Huffman table)";
            }
            codes <<= 1;
        }
        if (total > 256 || total > length - at - 17) {
            return "corrupt JPEG (bad Huffman table)";
        }
        at += 17 + total;
    }
    return {};
}

// A JPEG must reach its end-of-image marker: marker segments are skipped by their lengths, entropy-coded
// data after each start-of-scan is scanned for the next marker.
std::string checkJpeg(std::span<const std::uint8_t> b, std::uint32_t& width, std::uint32_t& height) {
    std::size_t pos = 2;
    const std::size_t n = b.size();
    while (pos < n) {
        if (b[pos] != 0xFF) {
            return "corrupt JPEG (marker expected)";
        }
        while (pos < n && b[pos] == 0xFF) {
            ++pos;
        }
        if (pos >= n) {
            break;
        }
        const std::uint8_t marker = b[pos++];
        if (marker == 0xD9) {
            return {};
        }
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            continue; // no length
        }
        if (n - pos < 2) {
            break;
        }
        const std::size_t length = (std::size_t{b[pos]} << 8) | b[pos + 1];
        if (length < 2 || length > n - pos) {
            return length < 2 ? "corrupt JPEG (bad segment length)" : "truncated JPEG";
        }
        if (marker == 0xC4) {
            std::string problem = checkHuffmanTables(&b[pos + 2], length - 2);
            if (!problem.empty()) {
                return problem;
            }
        }
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && length >= 7) {
            height = std::max<std::uint32_t>(height, (std::uint32_t{b[pos + 3]} << 8) | b[pos + 4]);
            width = std::max<std::uint32_t>(width, (std::uint32_t{b[pos + 5]} << 8) | b[pos + 6]);
        }
        pos += length;
        if (marker == 0xDA) {
            // Entropy-coded data runs to the next marker that is neither a stuffed 0xFF nor a restart.
            while (pos + 1 < n &&
                   !(b[pos] == 0xFF && b[pos + 1] != 0x00 && !(b[pos + 1] >= 0xD0 && b[pos + 1] <= 0xD7))) {
                ++pos;
            }
            if (pos + 1 >= n) {
                break;
            }
        }
    }
    return "truncated JPEG (no end-of-image marker)";
}

struct StbiFree {
    void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

} // namespace

DecodedImage ImageCodec::decode(std::span<const std::uint8_t> bytes, const Limits& limits) {
    const Format format = sniff(bytes);
    if (format == Format::UNKNOWN) {
        return failure("not a PNG or JPEG image");
    }
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        return failure("image data too large");
    }
    // The size comes from our own walk of the header, so it is checked before the decoder allocates.
    std::uint32_t hw = 0;
    std::uint32_t hh = 0;
    std::string problem = format == Format::PNG ? checkPng(bytes, hw, hh) : checkJpeg(bytes, hw, hh);
    if (!problem.empty()) {
        return failure(problem);
    }
    if (hw > static_cast<std::uint32_t>(limits.maxSide) || hh > static_cast<std::uint32_t>(limits.maxSide) ||
        std::uint64_t{hw} * hh > static_cast<std::uint64_t>(limits.maxPixels)) {
        return failure("image size " + qdr::intToText(hw) + " x " + qdr::intToText(hh) +
                       " exceeds the limit");
    }
    const int len = static_cast<int>(bytes.size());
    int w = 0;
    int h = 0;
    int comp = 0;
    if (!stbi_info_from_memory(bytes.data(), len, &w, &h, &comp)) {
        return failure("corrupt image header: " + reason());
    }
    if (w <= 0 || h <= 0 || w > limits.maxSide || h > limits.maxSide ||
        std::int64_t{w} * std::int64_t{h} > limits.maxPixels) {
        return failure("image size " + qdr::intToText(w) + " x " + qdr::intToText(h) + " exceeds the limit");
    }
    int dw = 0;
    int dh = 0;
    int dcomp = 0;
    std::unique_ptr<stbi_uc, StbiFree> data(stbi_load_from_memory(bytes.data(), len, &dw, &dh, &dcomp, 4));
    if (!data) {
        return failure("corrupt image data: " + reason());
    }
    if (dw != w || dh != h) {
        return failure("image size changed while decoding");
    }
    DecodedImage img;
    img.width = w;
    img.height = h;
    img.hasAlpha = format == Format::PNG;
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    img.argb.resize(n);
    const stbi_uc* p = data.get();
    for (std::size_t i = 0; i < n; ++i, p += 4) {
        const std::uint32_t a = img.hasAlpha ? p[3] : 0xFFu;
        img.argb[i] = (a << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
    return img;
}

std::vector<std::uint8_t> ImageCodec::encodePNG(const BitmapData& bitmap) {
    std::vector<std::uint8_t> out;
    const int w = bitmap.get_width();
    const int h = bitmap.get_height();
    if (w <= 0 || h <= 0) {
        return out;
    }
    std::vector<std::uint8_t> rgba;
    rgba.reserve(bitmap.pixels().size() * 4);
    for (std::uint32_t px : bitmap.pixels()) {
        rgba.push_back(static_cast<std::uint8_t>(px >> 16));
        rgba.push_back(static_cast<std::uint8_t>(px >> 8));
        rgba.push_back(static_cast<std::uint8_t>(px));
        rgba.push_back(static_cast<std::uint8_t>(px >> 24));
    }
    auto sink = [](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<std::uint8_t>*>(ctx);
        const auto* b = static_cast<const std::uint8_t*>(data);
        v->insert(v->end(), b, b + size);
    };
    if (!stbi_write_png_to_func(sink, &out, w, h, 4, rgba.data(), w * 4)) {
        out.clear();
    }
    return out;
}

} // namespace platform
