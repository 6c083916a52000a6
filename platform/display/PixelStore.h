#pragma once

#include "platform/display/PixelBuffer.h"

#include <cstdint>
#include <span>
#include <vector>

namespace platform {

/// The one owner of a bitmap's pixel words, and of the bytes they were decoded from when those outlive the
/// bitmap (its kept source). While the words are as decoded (no write since) and a source is kept, `release`
/// frees them and the premultiplied copy; `read` and `write` are the only ways to the words, and both decode
/// them again first when they were released, giving the same words, which then stay. `read` is const: the
/// released state, the decode count and the premultiplied copy are the store's own cache, which no caller
/// sees change except through the counts below. A write makes the words the bitmap's own: the source goes and
/// they are never freed. Used on one thread at a time: the decode runs on the thread that reads, with no
/// lock.
class PixelStore {
public:
    // New words, `decoded` when they are exactly a picture's decode (a source may then be kept for them).
    // Any source kept goes.
    void assign(PixelBuffer words, bool decoded);
    // Takes `bytes`, which decode to these words (`width` x `height`, with alpha when `alpha`) and stay
    // valid and unchanged while the store lives, as their source. Only while the words are as decoded;
    // false (nothing kept) otherwise.
    bool keepSource(std::span<const std::uint8_t> bytes, int width, int height, bool alpha);
    // Frees every word and the source.
    void clear();

    const PixelBuffer& read() const {
        if (_released) [[unlikely]] {
            restore();
        }
        return _words;
    }
    /// A change of the words, from its start to the end of its scope, when the version moves: whatever it
    /// wrote, the texture follows.
    class Edit {
    public:
        explicit Edit(PixelStore& store) : _store(store), _words(store.write().data()) {}
        ~Edit() { ++_store._version; }
        Edit(const Edit&) = delete;
        Edit& operator=(const Edit&) = delete;
        std::uint32_t* data() const { return _words; }
        std::uint32_t& operator[](std::size_t i) const { return _words[i]; }

    private:
        PixelStore& _store;
        std::uint32_t* _words;
    };
    // The words for changing them: no longer as decoded, so they stay.
    Edit edit() { return Edit(*this); }
    // Moves with every change of the words.
    std::uint64_t version() const { return _version; }

    // A source is kept and the words are in memory: `release` would free them.
    bool canRelease() const { return !_source.empty() && !_released; }
    // Frees the words and the premultiplied copy when canRelease; false, with nothing freed, otherwise.
    bool release();
    bool released() const { return _released; }
    // How many times the words were decoded again after a release.
    int redecodeCount() const { return _redecodes; }
    // How many times a decode after a release failed and filled the words with transparent ones instead (the
    // source broke its promise): the words changed under the bitmap, and the version moved.
    std::uint64_t replacements() const { return _replacements; }
    // The words as premultiplied R, G, B, A bytes, row-major without padding; rebuilt only when the version
    // moved since the last call.
    const std::vector<std::uint8_t>& premultiplied() const;

private:
    PixelBuffer& write() {
        read();
        _decoded = false;
        _source = {};
        return _words;
    }
    void restore() const;

    // The decode cache: released words come back from `_source` at the next read.
    mutable PixelBuffer _words;
    mutable std::span<const std::uint8_t> _source;
    mutable bool _released = false;
    mutable int _redecodes = 0;
    mutable std::uint64_t _replacements = 0;
    // Mutable for the one change a const read may make: words whose source no longer decodes replaced.
    mutable std::uint64_t _version = 0;
    mutable std::uint64_t _premultipliedVersion = ~std::uint64_t{0};
    mutable std::vector<std::uint8_t> _premultiplied;
    // What the source must decode to.
    int _width = 0;
    int _height = 0;
    bool _alpha = true;
    bool _decoded = false;
};

} // namespace platform
