#include "platform/display/PixelStore.h"

#include "platform/core/Trace.h"
#include "platform/display/ImageCodec.h"
#include "platform/display/PixelOps.h"

#include <new>
#include <string>

namespace platform {

void PixelStore::assign(PixelBuffer words, bool decoded) {
    _words = std::move(words);
    _source = {};
    _released = false;
    _decoded = decoded;
    _premultipliedVersion = ~std::uint64_t{0};
    ++_version;
}

bool PixelStore::keepSource(std::span<const std::uint8_t> bytes, int width, int height, bool alpha) {
    if (!_decoded || _released || bytes.empty() ||
        ImageCodec::decodedBytes(bytes) !=
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * sizeof(std::uint32_t)) {
        return false;
    }
    _source = bytes;
    _width = width;
    _height = height;
    _alpha = alpha;
    return true;
}

void PixelStore::clear() {
    // Swapped, not cleared: the memory itself goes.
    PixelBuffer().swap(_words);
    std::vector<std::uint8_t>().swap(_premultiplied);
    _premultipliedVersion = ~std::uint64_t{0};
    _source = {};
    _released = false;
    _decoded = false;
    ++_version;
}

bool PixelStore::release() {
    if (!canRelease()) {
        return false;
    }
    PixelBuffer().swap(_words);
    std::vector<std::uint8_t>().swap(_premultiplied);
    _premultipliedVersion = ~std::uint64_t{0};
    _released = true;
    return true;
}

void PixelStore::restore() const {
    // Released until the words are back: a decode that runs out of memory throws and leaves it so.
    DecodedImage image = ImageCodec::decode(_source);
    if (image.outOfMemory) {
        throw std::bad_alloc();
    }
    ++_redecodes;
    if (image.ok() && image.width == _width && image.height == _height && image.hasAlpha == _alpha) {
        _words = std::move(image.argb);
        _released = false;
        return;
    }
    // The bytes were promised unchanged and decoded once: only a broken promise gets here. The words
    // become transparent (opaque black without alpha), and stay, with the version moved so that the
    // bitmap's texture follows.
    Trace::warn("BitmapData: the pixels' source no longer decodes to this bitmap" +
                (image.error ? std::string(" (") + image.error->what() + ")" : std::string()));
    _words.assign(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height),
                  _alpha ? 0u : 0xFF000000u);
    _released = false;
    _source = {};
    ++_replacements;
    ++_version;
}

const std::vector<std::uint8_t>& PixelStore::premultiplied() const {
    // Read first: a decode that replaces the words moves the version.
    const PixelBuffer& words = read();
    if (_premultipliedVersion == _version) {
        return _premultiplied;
    }
    _premultiplied.resize(words.size() * 4);
    std::uint8_t* out = _premultiplied.data();
    for (std::uint32_t p : words) {
        const std::uint32_t a = p >> 24;
        auto pm = [a](std::uint32_t c) { return static_cast<std::uint8_t>((c * a + 127) / 255); };
        out[0] = pm(pixels::channelOf(p, 16));
        out[1] = pm(pixels::channelOf(p, 8));
        out[2] = pm(pixels::channelOf(p, 0));
        out[3] = static_cast<std::uint8_t>(a);
        out += 4;
    }
    _premultipliedVersion = _version;
    return _premultiplied;
}

} // namespace platform
