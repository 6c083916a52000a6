/*
 * Works on bitmaps pixel by pixel or by copying rectangles: blending, comparing, recolouring, and
 * building sheets of spaced or rotated frames. The methods are independent except that
 * addSpacesAndBorders lays out the frames and then calls copyBorderPixels to fill their borders,
 * and compare takes its channel differences from getDiff. The one piece of shared state is the
 * static matrix, which generateRotations resets for each cell.
 */
#include "engine/util/QdrBitmapDataUtil.h"

#include "core/QdrNum.h"
#include "engine/math/QdrMatrix.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRect.h"
#include "engine/system/QdrStaticSlot.h"
#include "platform/display/BitmapData.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<QdrMatrix>> bitmapDataUtilMatrix{"QdrBitmapDataUtil::matrix",
                                                                       [] { return qdr::make<QdrMatrix>(); }};
} // namespace

// Hands out the shared matrix itself, not a copy. Its contents last only until the next
// generateRotations call overwrites them.
QdrMatrix& QdrBitmapDataUtil::get_matrix() {
    return *bitmapDataUtilMatrix.value;
}

// Clips the source rectangle and the destination point against both bitmaps, rounds them, then
// blends each channel by its own multiplier. The clipping is done in place, so the caller's
// sourceRect and destPoint are changed, and may be changed even when nothing is drawn.
void QdrBitmapDataUtil::merge(const platform::BitmapData& source, platform::Rectangle& sourceRect,
                              platform::BitmapData& dest, platform::Point& destPoint,
                              std::int32_t redMultiplier, std::int32_t greenMultiplier,
                              std::int32_t blueMultiplier, std::int32_t alphaMultiplier) {
    const double sw = source.get_width();
    const double sh = source.get_height();
    const double dw = dest.get_width();
    const double dh = dest.get_height();
    platform::Rectangle& r = sourceRect;
    platform::Point& p = destPoint;
    // Leaves early when the source rectangle misses the source or the destination point lies past
    // the right or bottom edge.
    if (p.x >= dw || p.y >= dh || r.x >= sw || r.y >= sh || r.x + r.width <= 0 || r.y + r.height <= 0) {
        return;
    }
    // Two passes settle every case; the bound only guards against values that never settle.
    for (int pass = 0;
         pass < 4 && (r.x + r.width > sw || r.y + r.height > sh || r.x < 0 || r.y < 0 || p.x < 0 || p.y < 0);
         ++pass) {
        if (r.x + r.width > sw) {
            r.width = sw - r.x;
        }
        if (r.y + r.height > sh) {
            r.height = sh - r.y;
        }
        // Cutting off the left part must also move the destination, or the picture would shift.
        // With r.x = -3, width 10 and p.x = 5, the result is r.x = 0, width 7 and p.x = 8.
        if (r.x < 0) {
            p.x -= r.x;
            r.width += r.x;
            r.x = 0;
        }
        if (r.y < 0) {
            p.y -= r.y;
            r.height += r.y;
            r.y = 0;
        }
        // The step above may have pushed the point beyond the destination, so this is tested
        // again.
        if (p.x >= dw || p.y >= dh) {
            return;
        }
        // The mirror case: p.x = -4 skips the first 4 source columns, so r.x grows by 4, the width
        // shrinks by 4 and p.x becomes 0. The larger r.x is why the loop condition is checked
        // again.
        if (p.x < 0) {
            r.x -= p.x;
            r.width += p.x;
            p.x = 0;
        }
        if (p.y < 0) {
            r.y -= p.y;
            r.height += p.y;
            p.y = 0;
        }
    }
    // Written as a negated test so that NaN sizes also return here.
    if (!(r.width > 0 && r.height > 0)) {
        return;
    }
    // Rounds to the nearest whole pixel, halves upward: 2.5 becomes 3 and -2.5 becomes -2.
    r.x = std::floor(r.x + 0.5);
    r.y = std::floor(r.y + 0.5);
    r.width = std::floor(r.width + 0.5);
    r.height = std::floor(r.height + 0.5);
    p.x = std::floor(p.x + 0.5);
    p.y = std::floor(p.y + 0.5);
    // Also clipped to the destination: nothing is written outside it.
    const double w = std::min(r.width, dw - p.x);
    const double h = std::min(r.height, dh - p.y);
    if (!(w > 0 && h > 0)) {
        return;
    }
    const int sx = static_cast<int>(r.x);
    const int sy = static_cast<int>(r.y);
    const int dx = static_cast<int>(p.x);
    const int dy = static_cast<int>(p.y);
    const int iw = static_cast<int>(w);
    const int ih = static_cast<int>(h);
    // Mixes one 8-bit channel and leaves it at its own bit position. A multiplier of 256 takes the
    // source, 0 keeps the destination, and 128 with s = 200 and d = 100 gives 150. Multipliers
    // outside 0 to 256 extrapolate, so 512 gives 300, which is clamped to 255 to keep it from
    // spilling into the next channel. The 64-bit type keeps large multipliers from overflowing.
    auto channel = [](std::uint32_t s, std::uint32_t d, int shift, std::int64_t m) -> std::uint32_t {
        std::int64_t sv = (s >> shift) & 0xFF;
        std::int64_t dv = (d >> shift) & 0xFF;
        std::int64_t v = ((256 - m) * dv + sv * m) / 256;
        return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, 255)) << shift;
    };
    dest.lock();
    for (int i = 0; i < iw; ++i) {
        for (int j = 0; j < ih; ++j) {
            auto s = static_cast<std::uint32_t>(source.getPixel32(sx + i, sy + j));
            auto d = static_cast<std::uint32_t>(dest.getPixel32(dx + i, dy + j));
            std::uint32_t out = channel(s, d, 24, alphaMultiplier) | channel(s, d, 16, redMultiplier) |
                                channel(s, d, 8, greenMultiplier) | channel(s, d, 0, blueMultiplier);
            dest.setPixel32(dx + i, dy + j, static_cast<std::int32_t>(out));
        }
    }
    dest.unlock();
}

// The same weighting for a single component: source 200, dest 100 and multiplier 64 give (12800 +
// 19200) / 256 = 125. Here the result is not clamped, so it stays between the two inputs only for
// multipliers from 0 to 256.
std::int32_t QdrBitmapDataUtil::mergeColorComponent(std::int32_t source, std::int32_t dest,
                                                    std::int32_t multiplier) {
    std::int64_t v =
        (std::int64_t{source} * multiplier + std::int64_t{dest} * (256 - std::int64_t{multiplier})) / 256;
    return static_cast<std::int32_t>(v);
}

QdrBitmapDataUtil::CompareResult QdrBitmapDataUtil::compare(const platform::BitmapData* bitmap1,
                                                            const platform::BitmapData* bitmap2) {
    // Comparing pointers first also makes two null bitmaps count as equal.
    if (bitmap1 == bitmap2) {
        return 0;
    }
    if (bitmap1 == nullptr || bitmap2 == nullptr) {
        return kCompareMissingBitmap;
    }
    if (bitmap1->get_width() != bitmap2->get_width()) {
        return -3;
    }
    if (bitmap1->get_height() != bitmap2->get_height()) {
        return -4;
    }
    // Starts fully transparent, so equal pixels need no write and remain 0 in the difference
    // image.
    auto result = qdr::make<platform::BitmapData>(bitmap1->get_width(), bitmap1->get_height(), true, 0);
    bool differs = false;
    for (int x = 0; x < bitmap1->get_width(); ++x) {
        for (int y = 0; y < bitmap1->get_height(); ++y) {
            auto p1 = static_cast<std::uint32_t>(bitmap1->getPixel32(x, y));
            auto p2 = static_cast<std::uint32_t>(bitmap2->getPixel32(x, y));
            if (p1 == p2) {
                continue;
            }
            differs = true;
            auto ch = [](std::uint32_t v, int shift) {
                return static_cast<std::int32_t>((v >> shift) & 0xFF);
            };
            std::uint32_t out;
            // A colour difference takes precedence: the pixel becomes opaque and holds the
            // differences of red, green and blue, so a difference in alpha is not shown there.
            if ((p1 & 0xFFFFFF) != (p2 & 0xFFFFFF)) {
                out = 0xFF000000u | static_cast<std::uint32_t>(getDiff(ch(p1, 16), ch(p2, 16))) << 16 |
                      static_cast<std::uint32_t>(getDiff(ch(p1, 8), ch(p2, 8))) << 8 |
                      static_cast<std::uint32_t>(getDiff(ch(p1, 0), ch(p2, 0)));
            } else {
                // Only alpha differs here, so its difference goes into the alpha channel over
                // white, which sets this case apart from the colour one.
                out = static_cast<std::uint32_t>(getDiff(ch(p1, 24), ch(p2, 24))) << 24 | 0xFFFFFFu;
            }
            result->setPixel32(x, y, static_cast<std::int32_t>(out));
        }
    }
    if (!differs) {
        return 0;
    }
    return result;
}

// Subtracts modulo 256 for components from 0 to 255: 20 and 10 give 10, while 10 and 20 give -10 +
// 256 = 246. The order of the arguments therefore matters, and the result always fits in one
// channel.
std::int32_t QdrBitmapDataUtil::getDiff(std::int32_t value1, std::int32_t value2) {
    std::int32_t d = qdr::wrapSub(value1, value2);
    return d < 0 ? d + 256 : d;
}

double QdrBitmapDataUtil::getMemorySize(const platform::BitmapData& bitmap) {
    // Counts four bytes per pixel, so 100 x 50 gives 20000. The cast comes first so that the
    // product is formed in double and cannot overflow an int.
    return static_cast<double>(bitmap.get_width()) * bitmap.get_height() * 4;
}

// Replaces exact matches of the full 32-bit value, alpha included, inside rect or the whole
// bitmap. An absent result means that nothing matched and no positions were asked for. A present
// but empty list means either that pixels were replaced without collecting, or that collecting
// found none.
std::optional<std::vector<qdr::Ref<QdrPoint>>>
QdrBitmapDataUtil::replaceColor(platform::BitmapData& bitmap, std::int32_t color, std::int32_t newColor,
                                bool collectPositions, const QdrRect* rect) {
    std::vector<qdr::Ref<QdrPoint>> positions;
    std::int64_t x0 = 0;
    std::int64_t y0 = 0;
    std::int64_t x1 = bitmap.get_width();
    std::int64_t y1 = bitmap.get_height();
    if (rect != nullptr) {
        // Clips the rectangle to the bitmap: x = -2 with width 5 scans columns 0 to 2. The sums
        // are 64-bit so that a large position plus a large size cannot wrap, and a rectangle
        // outside the bitmap leaves the loops empty.
        std::int64_t rx = qdr::toInt32(rect->x);
        std::int64_t ry = qdr::toInt32(rect->y);
        x0 = std::max<std::int64_t>(rx, 0);
        y0 = std::max<std::int64_t>(ry, 0);
        x1 = std::min<std::int64_t>(rx + qdr::toInt32(rect->width), x1);
        y1 = std::min<std::int64_t>(ry + qdr::toInt32(rect->height), y1);
    }
    bool replaced = false;
    bitmap.lock();
    for (std::int64_t y = y0; y < y1; ++y) {
        for (std::int64_t x = x0; x < x1; ++x) {
            if (bitmap.getPixel32(static_cast<int>(x), static_cast<int>(y)) == color) {
                bitmap.setPixel32(static_cast<int>(x), static_cast<int>(y), newColor);
                replaced = true;
                if (collectPositions) {
                    positions.push_back(QdrPoint::get(static_cast<double>(x), static_cast<double>(y)));
                }
            }
        }
    }
    bitmap.unlock();
    if (collectPositions || replaced) {
        return positions;
    }
    return std::nullopt;
}

// Copies a sheet of frames into a new transparent bitmap with gaps between the frames and a border
// around each. Without a region the whole bitmap is used, and without a frame size the region
// counts as a single frame. The source is left unchanged.
qdr::Ref<platform::BitmapData>
QdrBitmapDataUtil::addSpacesAndBorders(const qdr::Ref<platform::BitmapData>& bitmap,
                                       const QdrPoint* frameSize, const QdrPoint* spacing,
                                       const QdrPoint* border, const QdrRect* region) {
    if (!bitmap) {
        return nullptr;
    }
    double rx = region ? region->x : 0;
    double ry = region ? region->y : 0;
    double rw = region ? region->width : bitmap->get_width();
    double rh = region ? region->height : bitmap->get_height();
    std::int32_t fw = qdr::toInt32(frameSize ? frameSize->get_x() : rw);
    std::int32_t fh = qdr::toInt32(frameSize ? frameSize->get_y() : rh);
    // Must come before the divisions below, which need positive frame sizes.
    if (fw <= 0 || fh <= 0) {
        return nullptr;
    }
    std::int32_t columns = qdr::toInt32(rw / fw);
    std::int32_t rows = qdr::toInt32(rh / fh);
    std::int32_t sx = spacing ? qdr::toInt32(spacing->get_x()) : 0;
    std::int32_t sy = spacing ? qdr::toInt32(spacing->get_y()) : 0;
    std::int32_t bx = border ? qdr::toInt32(border->get_x()) : 0;
    std::int32_t by = border ? qdr::toInt32(border->get_y()) : 0;
    if (columns < 0 || rows < 0) {
        return nullptr;
    }
    // Spacing lies only between frames, hence columns - 1, while each frame has a border on both
    // sides. A 64 pixel wide region with 16 pixel frames, spacing 2 and border 1 gives 64 + 3 * 2
    // + 4 * 2 = 78.
    std::int32_t width = qdr::toInt32(rw + (columns - 1.0) * sx + columns * 2.0 * bx);
    std::int32_t height = qdr::toInt32(rh + (rows - 1.0) * sy + rows * 2.0 * by);
    auto result = qdr::make<platform::BitmapData>(width, height, true, 0);
    platform::Rectangle src;
    platform::Point dst;
    result->lock();
    for (std::int32_t i = 0; i < columns; ++i) {
        for (std::int32_t j = 0; j < rows; ++j) {
            src.setTo(rx + static_cast<double>(i) * fw, ry + static_cast<double>(j) * fh, fw, fh);
            // The step from frame to frame is its size plus the spacing and two borders, and the
            // final bx skips the frame's own left border. In the 78 pixel example, the last frame
            // starts at 3 * 20 + 1 = 61 and ends before 77, leaving one column for its right
            // border.
            dst.setTo(static_cast<double>(i) * (fw + sx + 2.0 * bx) + bx,
                      static_cast<double>(j) * (fh + sy + 2.0 * by) + by);
            result->copyPixels(*bitmap, src, dst, nullptr, nullptr, false);
        }
    }
    result->unlock();
    // Runs after the frames are in place because the borders are made from their edge pixels.
    copyBorderPixels(*result, fw, fh, sx, sy, bx, by, columns, rows);
    return result;
}

// Expects a sheet already laid out with these sizes and fills only the borders; the spacing
// between them stays as it was. The bitmap is changed in place and returned.
platform::BitmapData& QdrBitmapDataUtil::copyBorderPixels(platform::BitmapData& bitmap,
                                                          std::int32_t frameWidth, std::int32_t frameHeight,
                                                          std::int32_t spaceX, std::int32_t spaceY,
                                                          std::int32_t borderX, std::int32_t borderY,
                                                          std::int32_t columns, std::int32_t rows) {
    platform::Rectangle r(0, 0, 1, bitmap.get_height());
    platform::Point p(0, 0);
    // One pass per axis: each frame's first line is copied outward border times, then its last line.
    // linePos and destPos are the moving coordinates of the one-pixel line r and of the destination p.
    auto extend = [&bitmap, &r, &p](double& linePos, double& destPos, std::int32_t count,
                                    std::int32_t frameSize, std::int32_t border, std::int32_t space) {
        for (std::int32_t i = 0; i < count; ++i) {
            linePos = static_cast<double>(i) * (frameSize + 2.0 * border + space) + border;
            for (std::int32_t j = 0; j < border; ++j) {
                destPos = linePos - j - 1;
                bitmap.copyPixels(bitmap, r, p, nullptr, nullptr, false);
            }
            // Now the last line of the same frame, 21 + 15 = 36 in that example, copied outward to
            // 37.
            linePos += frameSize - 1;
            for (std::int32_t j = 0; j < border; ++j) {
                destPos = linePos + j + 1;
                bitmap.copyPixels(bitmap, r, p, nullptr, nullptr, false);
            }
        }
    };
    bitmap.lock();
    extend(r.x, p.x, columns, frameWidth, borderX, spaceX);
    // The rows span the full width after the columns were extended, so the corners take the frame's
    // corner pixels.
    p.setTo(0, 0);
    r.setTo(0, 0, bitmap.get_width(), 1);
    extend(r.y, p.y, rows, frameHeight, borderY, spaceY);
    bitmap.unlock();
    return bitmap;
}

// Draws the brush into a grid of square cells, row by row, each turned one step further than the
// one before.
qdr::Ref<platform::BitmapData> QdrBitmapDataUtil::generateRotations(const platform::BitmapData& brush,
                                                                    std::int32_t frames, bool smoothing,
                                                                    bool cornerRoom) {
    if (frames < 1) {
        return nullptr;
    }
    std::int32_t cell = std::max(brush.get_width(), brush.get_height());
    // A square's diagonal is about 1.41 times its side, so a cell of 1.5 times the longer side
    // leaves room for turned corners.
    if (cornerRoom) {
        cell = qdr::toInt32(cell * 1.5);
    }
    // Picks a nearly square grid; frames is at least 1, so rows is not zero in the division. 16
    // frames give 4 x 4, while 5 frames give 2 rows of 3. That sixth cell is drawn as well, at 5 *
    // 72 = 360 degrees, repeating the first.
    std::int32_t rows = qdr::toInt32(std::sqrt(static_cast<double>(frames)));
    std::int32_t columns = qdr::toInt32(std::ceil(static_cast<double>(frames) / rows));
    auto result = qdr::make<platform::BitmapData>(columns * cell, rows * cell, true, 0);
    std::int32_t hw = qdr::toInt32(brush.get_width() * 0.5);
    std::int32_t hh = qdr::toInt32(brush.get_height() * 0.5);
    std::int32_t c = qdr::toInt32(cell * 0.5);
    double step = 360.0 / frames;
    double angle = 0;
    QdrMatrix& m = get_matrix();
    for (std::int32_t row = 0; row < rows; ++row) {
        for (std::int32_t column = 0; column < columns; ++column) {
            m.identity();
            // The order matters: the brush's middle is moved to the origin, turned there, and only
            // then moved to the middle of its cell. Rotating after the second move would swing it
            // around the sheet's corner. For a 10 x 10 brush without corner room, row 1 and column
            // 1 are centred at (15, 15).
            m.translate(-hw, -hh);
            m.rotate(angle * std::numbers::pi / 180);
            m.translate(static_cast<double>(column) * cell + c, static_cast<double>(row) * cell + c);
            result->draw(brush, &m, nullptr, platform::BlendMode::NORMAL, nullptr, smoothing);
            angle += step;
        }
    }
    return result;
}
