/*
 * Creates, decodes, reads, edits and disposes ARGB bitmaps on top of a pixel store. New pixels,
 * whether filled, decoded or cloned, enter through adopt, which sets size, transparency and store
 * together. Reads take the store's buffer, and writes go through an edit object whose end moves
 * the version. Each pixel operation checks or clips its coordinates before it touches the store,
 * so a call that hits nothing neither opens an edit nor brings freed pixels back.
 */
#include "platform/display/BitmapData.h"

#include "core/QdrNum.h"
#include "platform/core/ArgumentError.h"
#include "platform/core/Trace.h"
#include "platform/display/ImageCodec.h"
#include "platform/display/PixelOps.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace platform {

// Identity objects, shared through Ref: neither copied nor moved.
static_assert(!std::is_copy_constructible_v<BitmapData> && !std::is_copy_assignable_v<BitmapData> &&
              !std::is_move_constructible_v<BitmapData> && !std::is_move_assignable_v<BitmapData>);

using pixels::applyTransform;
using pixels::channelOf;
using pixels::PixelRect;
using pixels::snapRect;

BitmapData::~BitmapData() = default;

void BitmapData::construct(int width, int height, bool transparent, std::int32_t fillColor) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // The product is taken in 64 bits. Both limits are needed: 16384 x 16384 passes the side check
    // but is 2^28 pixels, over the 2^26 allowed.
    if (width > kMaxSide || height > kMaxSide || std::int64_t{width} * height > kMaxPixels) {
        throw ArgumentError("BitmapData: size " + qdr::intToText(width) + " x " + qdr::intToText(height) +
                            " exceeds the limit");
    }
    // Set before fix, which reads it to decide whether the fill's alpha is forced to 0xFF.
    _transparent = transparent;
    std::uint32_t fill = fix(static_cast<std::uint32_t>(fillColor));
    adopt(width, height, transparent, PixelBuffer(static_cast<std::size_t>(width) * height, fill));
}

// Also clears the disposed state, so constructing or loading again brings a disposed bitmap back
// into use. `decoded` tells the store that the pixels come straight from a decode.
void BitmapData::adopt(int width, int height, bool transparent, PixelBuffer pixels, bool decoded) {
    _width = width;
    _height = height;
    _transparent = transparent;
    _disposed = false;
    _store.assign(std::move(pixels), decoded);
}

qdr::Ref<BitmapData> BitmapData::fromBytes(std::span<const std::uint8_t> bytes,
                                           std::optional<DecodeError>* error) {
    auto bmp = qdr::make<BitmapData>(0, 0);
    if (!bmp->loadFromBytes(bytes, error)) {
        return nullptr;
    }
    return bmp;
}

qdr::Ref<BitmapData> BitmapData::fromBytes(const ByteArray& bytes, std::optional<DecodeError>* error) {
    return fromBytes(bytes.get_bytes(), error);
}

qdr::Ref<BitmapData> BitmapData::fromKeptBytes(std::span<const std::uint8_t> bytes,
                                               std::optional<DecodeError>* error) {
    qdr::Ref<BitmapData> bmp = fromBytes(bytes, error);
    if (bmp) {
        // The result is ignored: if the store declines the source, the bitmap is still good and
        // just keeps its pixels in memory.
        bmp->keepPixelSource(bytes);
    }
    return bmp;
}

bool BitmapData::keepPixelSource(std::span<const std::uint8_t> bytes) {
    return !_disposed && _store.keepSource(bytes, _width, _height, _transparent);
}

bool BitmapData::loadFromBytes(const ByteArray& bytes, std::optional<DecodeError>* error) {
    return loadFromBytes(bytes.get_bytes(), error);
}

bool BitmapData::loadFromBytes(std::span<const std::uint8_t> bytes, std::optional<DecodeError>* error) {
    // Decoded into a separate image, so a failure returns before anything in this bitmap has
    // changed.
    DecodedImage image = ImageCodec::decode(bytes);
    if (!image.ok()) {
        DecodeError::deliver(std::move(*image.error), error, "BitmapData");
        return false;
    }
    adopt(image.width, image.height, image.hasAlpha, std::move(image.argb), true);
    return true;
}

Rectangle BitmapData::get_rect() const {
    return Rectangle(0, 0, _width, _height);
}

std::int32_t BitmapData::getPixel(int x, int y) const {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(getPixel32(x, y)) & 0x00FFFFFFu);
}

std::int32_t BitmapData::getPixel32(int x, int y) const {
    // A disposed bitmap is 0 x 0, so this check also turns away every position in it.
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        return 0;
    }
    return static_cast<std::int32_t>(_store.read()[indexOf(x, y)]);
}

void BitmapData::setPixel(int x, int y, std::int32_t rgb) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        return;
    }
    const PixelStore::Edit written = edit();
    std::uint32_t& p = written[indexOf(x, y)];
    // For example, 0x80112233 written with 0xFF445566 becomes 0x80445566: the alpha passed in is
    // dropped.
    p = (p & 0xFF000000u) | (static_cast<std::uint32_t>(rgb) & 0x00FFFFFFu);
}

void BitmapData::setPixel32(int x, int y, std::int32_t argb) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        return;
    }
    edit()[indexOf(x, y)] = fix(static_cast<std::uint32_t>(argb)); // the version moves at the semicolon
}

void BitmapData::fillRect(const Rectangle& rect, std::int32_t argb) {
    // A rectangle at x 1.5 with width 2 covers columns 1 and 2, from floor(1.5) up to but
    // excluding floor(3.5).
    PixelRect r = snapRect(rect).clippedTo(_width, _height);
    if (r.empty()) {
        return;
    }
    const PixelStore::Edit written = edit();
    std::uint32_t* words = written.data();
    std::uint32_t v = fix(static_cast<std::uint32_t>(argb));
    for (int y = r.y0; y < r.y1; ++y) {
        std::fill_n(words + indexOf(r.x0, y), r.width(), v);
    }
}

void BitmapData::colorTransform(const Rectangle& rect, const ColorTransform& transform) {
    PixelRect r = snapRect(rect).clippedTo(_width, _height);
    if (r.empty()) {
        return;
    }
    const PixelStore::Edit written = edit();
    std::uint32_t* words = written.data();
    for (int y = r.y0; y < r.y1; ++y) {
        for (int x = r.x0; x < r.x1; ++x) {
            std::uint32_t& p = words[indexOf(x, y)];
            // The transform may change alpha, so fix sets it back to 0xFF in a bitmap that is not
            // transparent.
            p = fix(applyTransform(p, transform));
        }
    }
}

qdr::Ref<ByteArray> BitmapData::getPixels(const Rectangle& rect) const {
    PixelRect r = snapRect(rect).clippedTo(_width, _height);
    std::vector<std::uint8_t> out;
    if (r.empty()) {
        return ByteArray::fromBytes(std::move(out));
    }
    const PixelBuffer& words = _store.read();
    out.reserve(static_cast<std::size_t>(r.width()) * r.height() * 4);
    for (int y = r.y0; y < r.y1; ++y) {
        for (int x = r.x0; x < r.x1; ++x) {
            std::uint32_t p = words[indexOf(x, y)];
            // Shifting fixes the byte order whatever the machine's own: 0x80112233 is stored as
            // 80, 11, 22, 33.
            out.push_back(static_cast<std::uint8_t>(p >> 24));
            out.push_back(static_cast<std::uint8_t>(p >> 16));
            out.push_back(static_cast<std::uint8_t>(p >> 8));
            out.push_back(static_cast<std::uint8_t>(p));
        }
    }
    return ByteArray::fromBytes(std::move(out));
}

qdr::Ref<BitmapData> BitmapData::clone() const {
    auto copy = qdr::make<BitmapData>();
    // A disposed bitmap's clone is disposed too, rather than a live empty one.
    if (_disposed) {
        copy->dispose();
        return copy;
    }
    // The pixels are copied, decoded again first if they had been freed. They are not marked as
    // decoded, so the clone does not take over the kept source.
    copy->adopt(_width, _height, _transparent, _store.read());
    return copy;
}

void BitmapData::dispose() {
    if (_disposed) {
        return;
    }
    _disposed = true;
    // Zero sizes make the bounds checks and clipping reject everything, so the pixel methods need
    // no disposed test of their own.
    _width = 0;
    _height = 0;
    _store.clear();
    // Drops this bitmap's share of the texture; the object goes when its last holder lets go.
    _textureSlot.reset();
}

const std::vector<std::uint8_t>& BitmapData::premultipliedRGBA() const {
    return _store.premultiplied();
}

} // namespace platform
