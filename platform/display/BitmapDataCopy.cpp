// BitmapData's pixel copies: copyPixels and copyChannel.
#include "platform/display/BitmapData.h"

#include "platform/display/BitmapDataChannel.h"
#include "platform/display/PixelOps.h"

#include <cstring>
#include <optional>

namespace platform {

using pixels::PixelRect;

namespace {

// Returns the bit position of a channel in an ARGB word, or -1 for any other code. Combined codes
// are not accepted: RED | GREEN is 3 and gives -1, which copyChannel takes as nothing to do.
int channelShift(int channel) {
    switch (channel) {
    case BitmapDataChannel::RED:
        return 16;
    case BitmapDataChannel::GREEN:
        return 8;
    case BitmapDataChannel::BLUE:
        return 0;
    case BitmapDataChannel::ALPHA:
        return 24;
    default:
        return -1;
    }
}

// A copy of a snapped source rectangle to a snapped point, clipped against both bitmaps.
struct CopyArea {
    PixelRect src; // inside the source
    int dx = 0;    // where src's top-left lands
    int dy = 0;
    int skipX = 0; // how far clipping moved src's top-left from the rectangle asked for
    int skipY = 0;
    int width() const { return src.width(); }
    int height() const { return src.height(); }
};

// Snaps `sourceRect` and `destPoint` to the grid and clips the copy against both bitmaps; nullopt when
// nothing is left to copy.
std::optional<CopyArea> clipCopy(const Rectangle& sourceRect, const Point& destPoint, int srcW, int srcH,
                                 int dstW, int dstH) {
    // The snapped request is kept unclipped so that the skips at the end can be measured from it.
    const PixelRect original = pixels::snapRect(sourceRect);
    PixelRect src = original;
    int dx = pixels::snap(destPoint.x);
    int dy = pixels::snap(destPoint.y);
    // Against the source.
    if (src.x0 < 0) {
        // src.x0 is negative here, so subtracting it moves the landing point right by the columns
        // cut off. A rectangle starting at -3 and aimed at 10 then starts at 0 and lands at 13.
        dx -= src.x0;
        src.x0 = 0;
    }
    if (src.y0 < 0) {
        dy -= src.y0;
        src.y0 = 0;
    }
    src.x1 = std::min(src.x1, srcW);
    src.y1 = std::min(src.y1, srcH);
    if (src.empty()) {
        return std::nullopt;
    }
    // Against the destination.
    if (dx < 0) {
        // The mirror case: dx is negative, so the source start moves right by the columns that
        // would land left of the destination. With src.x0 = 2 and dx = -4 the copy starts at
        // source column 6 and lands at 0.
        src.x0 -= dx;
        dx = 0;
    }
    if (dy < 0) {
        src.y0 -= dy;
        dy = 0;
    }
    // dstW - dx is the room right of the landing column. When dx is at or past dstW the room is
    // zero or less, src becomes empty and the test below returns nullopt.
    src.x1 = std::min(src.x1, src.x0 + (dstW - dx));
    src.y1 = std::min(src.y1, src.y0 + (dstH - dy));
    if (src.empty()) {
        return std::nullopt;
    }
    // The skips add up both clips. A source x of -3 sent to -5 loses 3 columns to the source edge
    // and 2 to the destination edge, so skipX is 5.
    return CopyArea{src, dx, dy, src.x0 - original.x0, src.y0 - original.y0};
}

// The source pixels of a clipped copy, gathered before anything is written: the source may be the
// destination itself.
PixelBuffer gather(const BitmapData& source, const CopyArea& area) {
    const int w = area.width();
    PixelBuffer block(static_cast<std::size_t>(w) * static_cast<std::size_t>(area.height()));
    const std::uint32_t* pixels = source.pixels().data();
    const auto stride = static_cast<std::size_t>(source.get_width());
    for (int j = 0; j < area.height(); ++j) {
        // Rows are copied one at a time because the source's row length is its full width, while
        // the block is packed at w pixels per row.
        std::memcpy(&block[static_cast<std::size_t>(j) * w],
                    pixels + static_cast<std::size_t>(area.src.y0 + j) * stride + area.src.x0,
                    static_cast<std::size_t>(w) * sizeof(std::uint32_t));
    }
    return block;
}

} // namespace

void BitmapData::copyPixels(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                            const BitmapData* alphaBitmap, const Point* alphaPoint, bool mergeAlpha) {
    const std::optional<CopyArea> area =
        clipCopy(sourceRect, destPoint, source._width, source._height, _width, _height);
    if (!area) {
        return;
    }
    // Gathering has to come before the writes: with source == this and overlapping areas, later
    // rows would otherwise read pixels this call has already replaced.
    PixelBuffer block = gather(source, *area);
    const PixelStore::Edit written = edit();
    std::uint32_t* words = written.data();
    const int w = area->width();
    const int h = area->height();
    if (alphaBitmap) {
        // Clipping moved the first copied pixel, so the alpha origin moves by the same skip to
        // keep each source pixel paired with its own alpha pixel. With alphaPoint.x = 10 and skipX
        // = 3, reading starts at column 13. A null alphaPoint counts as (0, 0).
        int ax = (alphaPoint ? pixels::snap(alphaPoint->x) : 0) + area->skipX;
        int ay = (alphaPoint ? pixels::snap(alphaPoint->y) : 0) + area->skipY;
        for (int j = 0; j < h; ++j) {
            for (int i = 0; i < w; ++i) {
                std::uint32_t& p = block[static_cast<std::size_t>(j) * w + i];
                std::uint32_t ma = static_cast<std::uint32_t>(alphaBitmap->getPixel32(ax + i, ay + j)) >> 24;
                // Multiplies two 0..255 alphas and rounds to nearest: 200 and 128 give 25727 / 255
                // = 100, and a mask alpha of 255 leaves the pixel's alpha unchanged. The colour
                // bits stay as they are, since alpha is stored separately from them.
                std::uint32_t a = ((p >> 24) * ma + 127) / 255;
                p = (a << 24) | (p & 0x00FFFFFFu);
            }
        }
    }
    for (int j = 0; j < h; ++j) {
        std::uint32_t* d = words + indexOf(area->dx, area->dy + j);
        const std::uint32_t* s = &block[static_cast<std::size_t>(j) * w];
        if (mergeAlpha) {
            for (int i = 0; i < w; ++i) {
                d[i] = fix(pixels::over(s[i], d[i]));
            }
        } else if (_transparent) {
            // Without merging, the source words replace the destination words whole, alpha
            // included.
            std::memcpy(d, s, static_cast<std::size_t>(w) * sizeof(std::uint32_t));
        } else {
            for (int i = 0; i < w; ++i) {
                // An opaque destination takes the source colour unblended with alpha forced to
                // 255, so 0x00FF0000 is stored as 0xFFFF0000.
                d[i] = s[i] | 0xFF000000u;
            }
        }
    }
}

void BitmapData::copyChannel(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                             int sourceChannel, int destChannel) {
    const int ss = channelShift(sourceChannel);
    const int ds = channelShift(destChannel);
    // Unknown channel codes end the call, and so does writing ALPHA into an opaque bitmap, whose
    // alpha is not open to change.
    if (ss < 0 || ds < 0 || (ds == 24 && !_transparent)) {
        return;
    }
    const std::optional<CopyArea> area =
        clipCopy(sourceRect, destPoint, source._width, source._height, _width, _height);
    if (!area) {
        return;
    }
    const PixelBuffer block = gather(source, *area);
    const PixelStore::Edit written = edit();
    std::uint32_t* words = written.data();
    // Clears just the target byte: for GREEN, ds is 8 and the mask is 0xFFFF00FF. Writing 0x80
    // into 0xFF102030 then gives 0xFF108030.
    const std::uint32_t mask = ~(0xFFu << ds);
    for (int j = 0; j < area->height(); ++j) {
        for (int i = 0; i < area->width(); ++i) {
            std::uint32_t& p = words[indexOf(area->dx + i, area->dy + j)];
            const std::uint32_t value =
                pixels::channelOf(block[static_cast<std::size_t>(j) * area->width() + i], ss);
            p = (p & mask) | (value << ds);
        }
    }
}

} // namespace platform
