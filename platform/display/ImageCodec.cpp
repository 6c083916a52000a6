/*
 * Turns PNG or JPEG bytes into ARGB pixels, and a bitmap back into PNG bytes. Decoding runs in
 * stages, from signature to structural walk, size check, stb_image header and full decode, and
 * each stage can end it with a DecodedImage that holds an error and no pixels. The walk comes
 * before stb_image because it both refuses damaged files and supplies the size that is held to the
 * limits. Allocation failures are told apart from bad data, so a caller can try again.
 */
#include "platform/display/ImageCodec.h"

#include "core/QdrNum.h"
#include "platform/display/JpegCheck.h"
#include "platform/display/StbImage.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <new>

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

const char* formatName(Format f) {
    return f == Format::PNG ? "PNG" : f == Format::JPEG ? "JPEG" : "image";
}

DecodedImage failure(Format f, std::string reason) {
    DecodedImage img;
    img.error.emplace(formatName(f), std::move(reason));
    return img;
}

DecodedImage outOfMemory(Format f) {
    DecodedImage img = failure(f, "out of memory");
    img.outOfMemory = true;
    return img;
}

// Why the decoder just failed, `context` before its own reason; some of its paths name a failed
// allocation as bad data, so that is asked of the allocation hooks first.
DecodedImage decoderFailure(Format f, const char* context) {
    if (qdrStbiTakeAllocationFailure()) {
        return outOfMemory(f);
    }
    const char* r = stbi_failure_reason();
    return failure(f, std::string(context) + (r ? r : "unknown error"));
}

// The reflected CRC-32 that PNG uses, with its table built once on the first call. The four bytes
// IEND, a chunk without data, give 0xAE426082.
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
        // Twelve bytes are the least a chunk takes: length, type and checksum of four each. pos
        // never passes the end, so the subtraction cannot wrap.
        if (b.size() - pos < 12) {
            return "truncated";
        }
        const std::uint32_t length = be32(&b[pos]);
        // Subtracting on this side keeps a length near 2^32 from overflowing a sum.
        if (length > b.size() - pos - 12) {
            return "truncated";
        }
        const std::uint8_t* type = &b[pos + 4];
        // The checksum covers type and data but not the length. For an IHDR of 13 bytes at 8 it
        // runs over 17 bytes from 12 and is stored at 29, and the next chunk starts at 33.
        if (crc32(type, std::size_t{length} + 4) != be32(&b[pos + 8 + length])) {
            return "chunk checksum mismatch";
        }
        if (first) {
            // Width and height are the first eight data bytes, so a shorter IHDR cannot supply
            // them.
            if (std::memcmp(type, "IHDR", 4) != 0 || length < 8) {
                return "no IHDR chunk first";
            }
            width = be32(&b[pos + 8]);
            height = be32(&b[pos + 12]);
        }
        first = false;
        pos += std::size_t{length} + 12;
        // Bytes after IEND are not looked at.
        if (std::memcmp(type, "IEND", 4) == 0) {
            return {};
        }
    }
}

struct StbiFree {
    void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

} // namespace

DecodedImage ImageCodec::decode(std::span<const std::uint8_t> bytes, const Limits& limits) {
    const Format format = sniff(bytes);
    if (format == Format::UNKNOWN) {
        return failure(format, "neither a PNG nor a JPEG signature");
    }
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        return failure(format, "image data too large");
    }
    // The size comes from our own walk of the header, so it is checked before the decoder allocates.
    std::uint32_t hw = 0;
    std::uint32_t hh = 0;
    std::string problem =
        format == Format::PNG ? checkPng(bytes, hw, hh) : JpegCheck::check(bytes, limits, hw, hh);
    if (!problem.empty()) {
        return failure(format, problem);
    }
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32.
    if (hw > static_cast<std::uint32_t>(limits.maxSide) || hh > static_cast<std::uint32_t>(limits.maxSide) ||
        std::uint64_t{hw} * hh > static_cast<std::uint64_t>(limits.maxPixels)) {
        return failure(format, "image size " + qdr::intToText(hw) + " x " + qdr::intToText(hh) +
                                   " exceeds the limit");
    }
    const int len = static_cast<int>(bytes.size());
    int w = 0;
    int h = 0;
    int comp = 0;
    // What an earlier decode on this thread left is not this one's.
    qdrStbiTakeAllocationFailure();
    if (!stbi_info_from_memory(bytes.data(), len, &w, &h, &comp)) {
        return decoderFailure(format, "bad header: ");
    }
    // stb_image reads the header by itself, so its size is held to the limits as well.
    if (w <= 0 || h <= 0 || w > limits.maxSide || h > limits.maxSide ||
        std::int64_t{w} * std::int64_t{h} > limits.maxPixels) {
        return failure(format,
                       "image size " + qdr::intToText(w) + " x " + qdr::intToText(h) + " exceeds the limit");
    }
    DecodedImage img;
    img.width = w;
    img.height = h;
    img.hasAlpha = format == Format::PNG;
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    int dw = 0;
    int dh = 0;
    int dcomp = 0;
    // The last argument asks for four channels whatever the file holds, which the step of 4 in the
    // loop below relies on.
    std::unique_ptr<stbi_uc, StbiFree> data(stbi_load_from_memory(bytes.data(), len, &dw, &dh, &dcomp, 4));
    const stbi_uc* decoded = data.get();
    if (!decoded) {
        return decoderFailure(format, "bad image data: ");
    }
    // The buffer has dw x dh pixels while the loop walks w x h, so a difference could read past
    // its end.
    if (dw != w || dh != h) {
        return failure(format, "image size changed while decoding");
    }
    try {
        img.argb.resize(n);
    } catch (const std::bad_alloc&) {
        return outOfMemory(format);
    }
    std::uint32_t* out = img.argb.data();
    const stbi_uc* p = decoded;
    for (std::size_t i = 0; i < n; ++i, p += 4) {
        // The hex bytes 10 20 30 80 of a PNG pixel become 0x80102030; a JPEG pixel gets 0xFF on
        // top instead.
        const std::uint32_t a = img.hasAlpha ? p[3] : 0xFFu;
        out[i] = (a << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
    return img;
}

std::size_t ImageCodec::decodedBytes(std::span<const std::uint8_t> bytes) {
    int w = 0;
    int h = 0;
    int comp = 0;
    const Limits limits;
    // Only the header is read here, with no checksum walk, so a damaged file can still give a
    // size; 100 x 50 gives 20000.
    if (sniff(bytes) == Format::UNKNOWN || bytes.size() > static_cast<std::size_t>(INT_MAX) ||
        !stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &comp) || w <= 0 ||
        h <= 0 || w > limits.maxSide || h > limits.maxSide ||
        std::int64_t{w} * std::int64_t{h} > limits.maxPixels) {
        return 0;
    }
    return static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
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
    // stb_image_write may hand over the file in pieces, so each is appended. The lambda captures
    // nothing because it must convert to a plain function pointer; the vector travels as ctx.
    auto sink = [](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<std::uint8_t>*>(ctx);
        const auto* b = static_cast<const std::uint8_t*>(data);
        v->insert(v->end(), b, b + size);
    };
    if (!stbi_write_png_to_func(sink, &out, w, h, 4, rgba.data(), w * 4)) {
        // A failed write may leave part of a file; clearing makes failure look the same as an
        // empty bitmap.
        out.clear();
    }
    return out;
}

} // namespace platform
