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
    if (width > kMaxSide || height > kMaxSide || std::int64_t{width} * height > kMaxPixels) {
        throw ArgumentError("BitmapData: size " + qdr::intToText(width) + " x " + qdr::intToText(height) +
                            " exceeds the limit");
    }
    _transparent = transparent;
    std::uint32_t fill = fix(static_cast<std::uint32_t>(fillColor));
    adopt(width, height, transparent, PixelBuffer(static_cast<std::size_t>(width) * height, fill));
}

void BitmapData::adopt(int width, int height, bool transparent, PixelBuffer pixels) {
    _width = width;
    _height = height;
    _transparent = transparent;
    _disposed = false;
    _pixels = std::move(pixels);
    _source = {};
    _released = false;
    _decodedVersion = ~std::uint64_t{0};
    touch();
}

Ref<BitmapData> BitmapData::fromBytes(std::span<const std::uint8_t> bytes,
                                      std::optional<DecodeError>* error) {
    auto bmp = qdr::make<BitmapData>(0, 0);
    if (!bmp->loadFromBytes(bytes, error)) {
        return nullptr;
    }
    return bmp;
}

Ref<BitmapData> BitmapData::fromBytes(const ByteArray& bytes, std::optional<DecodeError>* error) {
    return fromBytes(bytes.get_bytes(), error);
}

Ref<BitmapData> BitmapData::fromKeptBytes(std::span<const std::uint8_t> bytes,
                                          std::optional<DecodeError>* error) {
    Ref<BitmapData> bmp = fromBytes(bytes, error);
    if (bmp) {
        bmp->keepPixelSource(bytes);
    }
    return bmp;
}

bool BitmapData::keepPixelSource(std::span<const std::uint8_t> bytes) {
    if (_disposed || _version != _decodedVersion || bytes.empty() ||
        ImageCodec::decodedBytes(bytes) !=
            static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height) * sizeof(std::uint32_t)) {
        return false;
    }
    _source = bytes;
    return true;
}

bool BitmapData::releasePixels() const {
    if (!canReleasePixels()) {
        return false;
    }
    // Swapped, not cleared: the memory itself goes.
    PixelBuffer().swap(_pixels);
    std::vector<std::uint8_t>().swap(_premultiplied);
    _premultipliedVersion = ~std::uint64_t{0};
    _released = true;
    return true;
}

void BitmapData::restore() const {
    // Released until the pixels are back: a decode that runs out of memory throws and leaves it so.
    DecodedImage image = ImageCodec::decode(_source);
    ++_redecodes;
    if (image.ok() && image.width == _width && image.height == _height && image.hasAlpha == _transparent) {
        _pixels = std::move(image.argb);
        _released = false;
        return;
    }
    // The bytes were promised unchanged and decoded once: only a broken promise gets here. The pixels
    // become transparent (opaque black without transparency) and the texture follows at its next upload.
    Trace::warn("BitmapData: the pixels' source no longer decodes to this bitmap" +
                (image.error ? std::string(" (") + image.error->what() + ")" : std::string()));
    _pixels.assign(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height),
                   _transparent ? 0u : 0xFF000000u);
    _released = false;
    _source = {};
    _decodedVersion = ~std::uint64_t{0};
    ++_version;
}

bool BitmapData::loadFromBytes(const ByteArray& bytes, std::optional<DecodeError>* error) {
    return loadFromBytes(bytes.get_bytes(), error);
}

bool BitmapData::loadFromBytes(std::span<const std::uint8_t> bytes, std::optional<DecodeError>* error) {
    DecodedImage image = ImageCodec::decode(bytes);
    if (!image.ok()) {
        DecodeError::deliver(std::move(*image.error), error, "BitmapData");
        return false;
    }
    adopt(image.width, image.height, image.hasAlpha, std::move(image.argb));
    _decodedVersion = _version;
    return true;
}

Rectangle BitmapData::get_rect() const {
    return Rectangle(0, 0, _width, _height);
}

std::int32_t BitmapData::getPixel(int x, int y) const {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(getPixel32(x, y)) & 0x00FFFFFFu);
}

std::int32_t BitmapData::getPixel32(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        return 0;
    }
    resident();
    return static_cast<std::int32_t>(at(x, y));
}

void BitmapData::setPixel(int x, int y, std::int32_t rgb) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        return;
    }
    resident();
    std::uint32_t& p = at(x, y);
    p = (p & 0xFF000000u) | (static_cast<std::uint32_t>(rgb) & 0x00FFFFFFu);
    touch();
}

void BitmapData::setPixel32(int x, int y, std::int32_t argb) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        return;
    }
    resident();
    at(x, y) = fix(static_cast<std::uint32_t>(argb));
    touch();
}

void BitmapData::fillRect(const Rectangle& rect, std::int32_t argb) {
    PixelRect r = snapRect(rect).clippedTo(_width, _height);
    if (r.empty()) {
        return;
    }
    resident();
    std::uint32_t v = fix(static_cast<std::uint32_t>(argb));
    for (int y = r.y0; y < r.y1; ++y) {
        std::fill_n(&at(r.x0, y), r.width(), v);
    }
    touch();
}

void BitmapData::colorTransform(const Rectangle& rect, const ColorTransform& transform) {
    PixelRect r = snapRect(rect).clippedTo(_width, _height);
    if (r.empty()) {
        return;
    }
    resident();
    for (int y = r.y0; y < r.y1; ++y) {
        for (int x = r.x0; x < r.x1; ++x) {
            std::uint32_t& p = at(x, y);
            p = fix(applyTransform(p, transform));
        }
    }
    touch();
}

Ref<ByteArray> BitmapData::getPixels(const Rectangle& rect) const {
    PixelRect r = snapRect(rect).clippedTo(_width, _height);
    std::vector<std::uint8_t> out;
    if (r.empty()) {
        return ByteArray::fromBytes(std::move(out));
    }
    resident();
    out.reserve(static_cast<std::size_t>(r.width()) * r.height() * 4);
    for (int y = r.y0; y < r.y1; ++y) {
        for (int x = r.x0; x < r.x1; ++x) {
            std::uint32_t p = at(x, y);
            out.push_back(static_cast<std::uint8_t>(p >> 24));
            out.push_back(static_cast<std::uint8_t>(p >> 16));
            out.push_back(static_cast<std::uint8_t>(p >> 8));
            out.push_back(static_cast<std::uint8_t>(p));
        }
    }
    return ByteArray::fromBytes(std::move(out));
}

Ref<BitmapData> BitmapData::clone() const {
    auto copy = qdr::make<BitmapData>();
    if (_disposed) {
        copy->dispose();
        return copy;
    }
    resident();
    copy->adopt(_width, _height, _transparent, _pixels);
    return copy;
}

void BitmapData::dispose() {
    if (_disposed) {
        return;
    }
    _disposed = true;
    _width = 0;
    _height = 0;
    PixelBuffer().swap(_pixels);
    std::vector<std::uint8_t>().swap(_premultiplied);
    _source = {};
    _released = false;
    _decodedVersion = ~std::uint64_t{0};
    _textureSlot.reset();
    touch();
}

const std::vector<std::uint8_t>& BitmapData::premultipliedRGBA() const {
    if (_premultipliedVersion == _version) {
        return _premultiplied;
    }
    resident();
    _premultiplied.resize(_pixels.size() * 4);
    std::uint8_t* out = _premultiplied.data();
    for (std::uint32_t p : _pixels) {
        const std::uint32_t a = p >> 24;
        auto pm = [a](std::uint32_t c) { return static_cast<std::uint8_t>((c * a + 127) / 255); };
        out[0] = pm(channelOf(p, 16));
        out[1] = pm(channelOf(p, 8));
        out[2] = pm(channelOf(p, 0));
        out[3] = static_cast<std::uint8_t>(a);
        out += 4;
    }
    _premultipliedVersion = _version;
    return _premultiplied;
}

std::uint32_t* BitmapData::editPixels() {
    resident();
    touch();
    return _pixels.data();
}

} // namespace platform
