#pragma once

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>

namespace platform {

// Lets libvorbisfile read an Ogg file held in memory: the callbacks take the reader as their data source.
struct OggMemoryReader {
    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;

    static std::size_t read(void* dst, std::size_t size, std::size_t count, void* self) {
        auto* r = static_cast<OggMemoryReader*>(self);
        if (size == 0) {
            return 0;
        }
        std::size_t left = r->bytes.size() - r->pos;
        std::size_t n = std::min(count, left / size);
        if (n > 0) {
            std::memcpy(dst, r->bytes.data() + r->pos, n * size);
        }
        r->pos += n * size;
        return n;
    }
    static int seek(void* self, ogg_int64_t offset, int whence) {
        auto* r = static_cast<OggMemoryReader*>(self);
        auto size = static_cast<ogg_int64_t>(r->bytes.size());
        ogg_int64_t base = whence == SEEK_SET   ? 0
                           : whence == SEEK_CUR ? static_cast<ogg_int64_t>(r->pos)
                                                : size;
        if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) {
            return -1;
        }
        ogg_int64_t to = base + offset;
        if (to < 0 || to > size) {
            return -1;
        }
        r->pos = static_cast<std::size_t>(to);
        return 0;
    }
    static long tell(void* self) { return static_cast<long>(static_cast<OggMemoryReader*>(self)->pos); }

    static ov_callbacks callbacks() {
        return ov_callbacks{&OggMemoryReader::read, &OggMemoryReader::seek, nullptr, &OggMemoryReader::tell};
    }

    // Opens `vf` over this reader at the stream's first frame: libvorbisfile leaves a chained file whose
    // first link is short positioned in the next link, so its decode would begin there. The library's
    // error code when the open or the seek back fails, else 0.
    int open(OggVorbis_File& vf) {
        const int opened = ov_open_callbacks(this, &vf, nullptr, 0, callbacks());
        if (opened == 0 && ov_seekable(&vf) != 0 && ov_pcm_tell(&vf) != 0) {
            return ov_pcm_seek(&vf, 0);
        }
        return opened;
    }
};

} // namespace platform
