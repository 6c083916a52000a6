// Long: one table-driven case list per pixel operation of one class.
#include "platform/display/BitmapData.h"
#include "platform/core/ArgumentError.h"
#include "platform/display/BitmapDataChannel.h"
#include "platform/display/ImageCodec.h"
#include "tests/support/PixelAt.h"
#include "tests/support/TraceCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

using platform::BitmapData;
using platform::BlendMode;
using platform::ColorTransform;
using platform::Matrix;
using platform::Point;
using platform::Rectangle;

namespace {

// Pixels are signed in the interface, while a hex constant with its top bit set is unsigned. The
// cast keeps the bits: 0xFF000000 becomes -16777216.
constexpr std::int32_t argb(std::uint32_t v) {
    return static_cast<std::int32_t>(v);
}

// The fill comes before the transparency here, the other way round from the constructor. The
// default is transparent black, where the constructor's own default is opaque white.
qdr::Ref<BitmapData> make(int w, int h, std::uint32_t fill = 0, bool transparent = true) {
    return qdr::make<BitmapData>(w, h, transparent, argb(fill));
}

// A bitmap whose pixel (x, y) is 0xFF000000 | (y << 8) | x, so every pixel is distinct.
qdr::Ref<BitmapData> numbered(int w, int h) {
    // Pixel (2, 1) becomes 0xFF000102. The colours stay distinct and readable only while both
    // sides are at most 256, since each coordinate has one byte.
    auto b = make(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            b->setPixel32(
                x, y,
                argb(0xFF000000u | (static_cast<std::uint32_t>(y) << 8) | static_cast<std::uint32_t>(x)));
        }
    }
    return b;
}

} // namespace

TEST(BitmapData, ConstructsFilledAndOpaqueBitmapsForceAlpha) {
    auto a = make(3, 2, 0x7F102030u);
    EXPECT_EQ(a->get_width(), 3);
    EXPECT_EQ(a->get_height(), 2);
    EXPECT_TRUE(a->get_transparent());
    EXPECT_EQ(px(a, 2, 1), 0x7F102030u);

    // Without transparency the alpha byte is forced to FF, both in the fill and in each later
    // write, so 00ABCDEF is read back as FFABCDEF.
    auto o = make(2, 2, 0x00102030u, false);
    EXPECT_EQ(px(o, 0, 0), 0xFF102030u);
    o->setPixel32(1, 1, argb(0x00ABCDEFu));
    EXPECT_EQ(px(o, 1, 1), 0xFFABCDEFu);

    auto def = qdr::make<BitmapData>(1, 1);
    EXPECT_EQ(px(def, 0, 0), 0xFFFFFFFFu);
    const Rectangle r = a->get_rect();
    EXPECT_TRUE(r.equals(Rectangle(0, 0, 3, 2)));
}

TEST(BitmapData, ZeroAndNegativeSizesAreEmptyAndSafe) {
    auto z = make(0, 5);
    auto n = make(-3, -1);
    for (const auto& b : {z, n}) {
        // Checks the product, which for a kept size of -3 x -1 would be 3: negative sides must
        // have been turned into an empty bitmap, not stored.
        EXPECT_EQ(b->get_width() * b->get_height(), 0);
        EXPECT_EQ(b->getPixel32(0, 0), 0);
        b->setPixel32(0, 0, -1);
        b->fillRect(Rectangle(0, 0, 10, 10), -1);
        EXPECT_EQ(b->getPixels(Rectangle(0, 0, 10, 10))->get_length(), 0u);
        EXPECT_TRUE(b->premultipliedRGBA().empty());
    }
    // Two limits are tested: one side over the maximum, and two sides that are each allowed but
    // together give too large an area.
    EXPECT_THROW(make(BitmapData::kMaxSide + 1, 1), platform::ArgumentError);
    EXPECT_THROW(make(BitmapData::kMaxSide, BitmapData::kMaxSide), platform::ArgumentError);
}

TEST(BitmapData, OutOfRangeReadsGiveZeroAndWritesAreIgnored) {
    auto b = make(4, 3, 0xFF112233u);
    // The first five lie just outside one edge or corner. The last pair has the extreme integers,
    // so the bounds must be checked before an offset is computed from the coordinates, which could
    // overflow.
    const int cases[][2] = {{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {4, 3}, {-100000, 7}, {INT32_MAX, INT32_MIN}};
    auto before = b->get_version();
    for (const auto& c : cases) {
        EXPECT_EQ(b->getPixel32(c[0], c[1]), 0) << c[0] << "," << c[1];
        EXPECT_EQ(b->getPixel(c[0], c[1]), 0);
        b->setPixel32(c[0], c[1], 0);
        b->setPixel(c[0], c[1], 0);
    }
    // An ignored write is no change. Whoever compares versions to refresh a copy would otherwise
    // do it for nothing.
    EXPECT_EQ(b->get_version(), before);
    EXPECT_EQ(px(b, 3, 2), 0xFF112233u);
}

TEST(BitmapData, GetPixelAndSetPixelWorkOnRgbOnly) {
    auto b = make(2, 1, 0x80FFFFFFu);
    // The AB is dropped and the pixel keeps its alpha of 80; `getPixel` leaves the alpha out of
    // its result as well.
    b->setPixel(0, 0, argb(0xAB123456u));
    EXPECT_EQ(px(b, 0, 0), 0x80123456u);
    EXPECT_EQ(b->getPixel(0, 0), 0x123456);
}

TEST(BitmapData, FillRectClipsAndSnapsToPixels) {
    struct Case {
        Rectangle rect;
        int expectedCount;
    };
    // Both edges are rounded down and then clipped to 0..4. The first case runs from -2 to 2 on
    // each axis, which leaves 2 x 2 = 4 pixels. Sizes of zero or below and NaN fill nothing, while
    // an infinite width fills the row to its end.
    const Case cases[] = {
        {Rectangle(-2, -2, 4, 4), 4},      // top-left corner
        {Rectangle(3, 3, 10, 10), 1},      // bottom-right corner
        {Rectangle(-5, 1, 100, 1), 4},     // a full row through both sides
        {Rectangle(1, -5, 1, 100), 4},     // a full column through top and bottom
        {Rectangle(0.5, 0.5, 1, 1), 1},    // floor(0.5)..floor(1.5): pixel 0 only
        {Rectangle(1, 1, 0, 5), 0},        // zero width
        {Rectangle(1, 1, -2, 2), 0},       // negative width
        {Rectangle(NAN, 0, 2, 2), 0},      // NaN
        {Rectangle(0, 0, INFINITY, 1), 4}, // infinite width
    };
    for (const auto& c : cases) {
        auto b = make(4, 4, 0);
        b->fillRect(c.rect, argb(0xFFFF0000u));
        int count = 0;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                count += px(b, x, y) == 0xFFFF0000u;
            }
        }
        EXPECT_EQ(count, c.expectedCount)
            << c.rect.x << "," << c.rect.y << " " << c.rect.width << "x" << c.rect.height;
    }
}

TEST(BitmapData, EveryPixelChangeBumpsTheVersion) {
    auto b = make(4, 4, 0);
    auto src = make(2, 2, 0xFF00FF00u);
    // The operations run in this order on one bitmap, so `dispose` has to be last. The second
    // writes the colour the first has just put there and must still count: the version tells of
    // writes, not of differences. `editPixels` counts by being called, since the caller may write
    // through what it returns.
    std::vector<std::function<void()>> ops = {
        [&] { b->setPixel32(1, 1, 5); },
        [&] { b->setPixel(1, 1, 5); },
        [&] { b->fillRect(Rectangle(0, 0, 2, 2), 7); },
        [&] { b->copyPixels(*src, Rectangle(0, 0, 2, 2), Point(1, 1)); },
        [&] { b->copyChannel(*src, Rectangle(0, 0, 2, 2), Point(0, 0), 2, 8); },
        [&] { b->colorTransform(Rectangle(0, 0, 4, 4), ColorTransform(0.5, 1, 1, 1)); },
        [&] { b->draw(*src); },
        [&] { b->editPixels(); },
        [&] { b->dispose(); },
    };
    for (std::size_t i = 0; i < ops.size(); ++i) {
        auto v = b->get_version();
        ops[i]();
        EXPECT_GT(b->get_version(), v) << "op " << i;
    }
}

TEST(BitmapData, PremultipliedCopyFollowsTheVersion) {
    auto b = make(2, 1, 0x80FF8000u);
    // Four bytes a pixel in the order red, green, blue, alpha, with the colours already multiplied
    // by alpha and rounded.
    const auto& p = b->premultipliedRGBA();
    ASSERT_EQ(p.size(), 8u);
    EXPECT_EQ(p[0], 128); // 255 * 128 / 255
    EXPECT_EQ(p[1], 64);  // 128 * 128 / 255 = 64.25
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(p[3], 128);
    b->setPixel32(1, 0, argb(0xFF0000FFu));
    // Asked for again after the write, because the copy is brought up to date by this call. Bytes
    // 4 to 7 are the second pixel, opaque blue.
    const auto& q = b->premultipliedRGBA();
    EXPECT_EQ(q[4], 0);
    EXPECT_EQ(q[6], 255);
    EXPECT_EQ(q[7], 255);
}

TEST(BitmapData, DisposeIsIdempotentAndLeavesEverySafe) {
    auto b = make(4, 4, 0xFF123456u);
    auto other = make(4, 4, 0xFF000000u);
    bool released = false;
    // A shared pointer to null still runs its deleter when the last owner lets go, so `released`
    // shows that the bitmap gave up its texture without a real texture being needed.
    b->set_textureSlot(std::shared_ptr<void>(nullptr, [&](void*) { released = true; }));
    b->dispose();
    EXPECT_TRUE(released);
    EXPECT_FALSE(b->get_textureSlot());
    // From here on every call is made on a bitmap without pixels: reads give zero or nothing,
    // writes do nothing, and a second `dispose` is allowed.
    b->dispose();
    EXPECT_TRUE(b->isDisposed());
    EXPECT_EQ(b->get_width(), 0);
    EXPECT_EQ(b->get_height(), 0);
    EXPECT_EQ(b->getPixel32(0, 0), 0);
    b->setPixel32(0, 0, -1);
    b->fillRect(Rectangle(0, 0, 4, 4), -1);
    b->copyPixels(*other, Rectangle(0, 0, 4, 4), Point(0, 0));
    b->copyChannel(*other, Rectangle(0, 0, 4, 4), Point(0, 0), 1, 1);
    b->colorTransform(Rectangle(0, 0, 4, 4), ColorTransform());
    b->draw(*other);
    b->lock();
    b->unlock();
    b->dumpBits();
    EXPECT_EQ(b->getPixels(Rectangle(0, 0, 4, 4))->get_length(), 0u);
    EXPECT_TRUE(b->premultipliedRGBA().empty());
    // A copy of a disposed bitmap is disposed too, not merely a bitmap of size zero.
    auto c = b->clone();
    EXPECT_TRUE(c->isDisposed());
    // A disposed bitmap as a source draws nothing.
    other->copyPixels(*b, Rectangle(0, 0, 4, 4), Point(0, 0));
    other->draw(*b);
    EXPECT_EQ(px(other, 0, 0), 0xFF000000u);
}

TEST(BitmapData, CloneIsADeepCopy) {
    auto b = numbered(3, 3);
    auto c = b->clone();
    // The write goes to the original after the copy was made; shared pixels would show it in `c`.
    b->setPixel32(1, 1, 0);
    EXPECT_EQ(px(c, 1, 1), 0xFF000101u);
    EXPECT_EQ(c->get_transparent(), b->get_transparent());
}

namespace {

// Reference for an unmerged copy: every destination pixel takes the source pixel it corresponds to, when
// that pixel lies inside both the source rectangle and the source bitmap.
std::vector<std::uint32_t> referenceCopy(const qdr::Ref<BitmapData>& src, const qdr::Ref<BitmapData>& dst,
                                         int sx, int sy, int sw, int sh, int dx, int dy) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < dst->get_height(); ++y) {
        for (int x = 0; x < dst->get_width(); ++x) {
            // Goes from the destination back to the source: with dx = 2 and sx = 1, column 3 comes
            // from source column 2. Walking over the destination needs no clipping there, which
            // keeps this simple enough to judge the real copy by.
            int u = x - dx + sx;
            int v = y - dy + sy;
            // The first four tests are the source rectangle, the rest the source bitmap. Both are
            // needed, as a rectangle may reach outside its bitmap.
            bool inside = u >= sx && v >= sy && u < sx + sw && v < sy + sh && u >= 0 && v >= 0 &&
                          u < src->get_width() && v < src->get_height();
            // Pixels the copy does not reach keep what they had, so this must run before the copy
            // changes `dst`.
            out.push_back(inside ? px(src, u, v) : px(dst, x, y));
        }
    }
    return out;
}

// Row by row, the order `referenceCopy` uses, so the two results can be compared directly.
std::vector<std::uint32_t> all(const qdr::Ref<BitmapData>& b) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < b->get_height(); ++y) {
        for (int x = 0; x < b->get_width(); ++x) {
            out.push_back(px(b, x, y));
        }
    }
    return out;
}

} // namespace

TEST(BitmapDataCopyPixels, ClipsAtAllFourEdgesOfBothBitmaps) {
    struct Case {
        int sx, sy, sw, sh, dx, dy;
    };
    // Clipping one side has to move the other. In the second case the rectangle starts 2 columns
    // left of the source, so source column 0 lands in destination column 2 and not in column 0.
    const Case cases[] = {
        {0, 0, 5, 4, 0, 0},       // whole source
        {-2, 0, 4, 2, 0, 0},      // past the source's left edge
        {0, -2, 2, 4, 1, 1},      // past the source's top edge
        {3, 0, 5, 2, 0, 0},       // past the source's right edge
        {0, 2, 2, 9, 0, 0},       // past the source's bottom edge
        {0, 0, 3, 3, -2, 1},      // past the destination's left edge
        {0, 0, 3, 3, 1, -2},      // past the destination's top edge
        {0, 0, 3, 3, 2, 0},       // past the destination's right edge
        {0, 0, 3, 3, 0, 2},       // past the destination's bottom edge
        {-3, -3, 20, 20, -1, -1}, // everything at once
        {0, 0, 2, 2, 4, 0},       // entirely right of the destination
        {0, 0, 2, 2, -2, 0},      // entirely left of the destination
        {5, 0, 2, 2, 0, 0},       // entirely right of the source
        {0, 0, 2, 2, INT32_MAX / 2, 0},
    };
    for (const auto& c : cases) {
        auto src = numbered(5, 4);
        auto dst = make(4, 3, 0x11223344u);
        auto expected = referenceCopy(src, dst, c.sx, c.sy, c.sw, c.sh, c.dx, c.dy);
        dst->copyPixels(*src, Rectangle(c.sx, c.sy, c.sw, c.sh), Point(c.dx, c.dy));
        EXPECT_EQ(all(dst), expected)
            << c.sx << "," << c.sy << " " << c.sw << "x" << c.sh << " -> " << c.dx << "," << c.dy;
    }
}

TEST(BitmapDataCopyPixels, SelfCopyWithOverlapReadsTheOriginalPixels) {
    struct Case {
        int sx, sy, sw, sh, dx, dy;
    };
    // Copying in plain reading order would spoil the first case: (1, 1) gets the value of (0, 0)
    // and is then read as the source of (2, 2). That pixel must become 0xFF000101, the old value
    // of (1, 1). The other directions need the opposite order or a temporary copy.
    const Case cases[] = {
        {0, 0, 4, 4, 1, 1}, // down-right
        {1, 1, 4, 4, 0, 0}, // up-left
        {0, 0, 4, 5, 1, 0}, // right, full height
        {1, 0, 4, 5, 0, 0}, // left
        {1, 0, 1, 5, 0, 0}, // one column onto its neighbour (border extrusion)
        {0, 3, 5, 1, 0, 4}, // one row onto its neighbour
    };
    for (const auto& c : cases) {
        auto b = numbered(5, 5);
        auto snapshot = b->clone();
        // The snapshot is both source and destination of the reference, so the expected pixels
        // depend on nothing the real copy does.
        auto expected = referenceCopy(snapshot, snapshot, c.sx, c.sy, c.sw, c.sh, c.dx, c.dy);
        b->copyPixels(*b, Rectangle(c.sx, c.sy, c.sw, c.sh), Point(c.dx, c.dy));
        EXPECT_EQ(all(b), expected) << c.sx << "," << c.sy << " -> " << c.dx << "," << c.dy;
    }
}

TEST(BitmapDataCopyPixels, ReplaceOrMergeAlpha) {
    struct Case {
        std::uint32_t src, dst;
        bool merge;
        std::uint32_t expected;
    };
    // Third case: alpha 128 over opaque gives red 255 * 128 / 255 = 128 (80) and blue 255 * 127 /
    // 255 = 127 (7F). Fourth: the alphas join to 128 + 128 * 127 / 255 = 191.75, rounded to C0,
    // and the colours are divided by that again: red 255 * 128 / 191.75 = 170 (AA), blue 85 (55).
    const Case cases[] = {
        {0x80FF0000u, 0xFF0000FFu, false, 0x80FF0000u}, // replace keeps the source alpha
        {0x00000000u, 0xFF0000FFu, false, 0x00000000u},
        {0x80FF0000u, 0xFF0000FFu, true, 0xFF80007Fu}, // half red over opaque blue
        {0x80FF0000u, 0x800000FFu, true, 0xC0AA0055u}, // half over half
        {0x80FF0000u, 0x00000000u, true, 0x80FF0000u}, // over nothing
        {0x00FF0000u, 0xFF0000FFu, true, 0xFF0000FFu}, // nothing over
        {0xFF00FF00u, 0x400000FFu, true, 0xFF00FF00u}, // opaque over
    };
    for (const auto& c : cases) {
        auto s = make(1, 1, c.src);
        auto d = make(1, 1, c.dst);
        d->copyPixels(*s, Rectangle(0, 0, 1, 1), Point(0, 0), nullptr, nullptr, c.merge);
        EXPECT_EQ(px(d, 0, 0), c.expected) << std::hex << c.src << " " << c.dst << " " << c.merge;
    }
    // An opaque destination stays opaque when replaced by transparent pixels.
    auto s = make(1, 1, 0x00123456u);
    auto o = make(1, 1, 0xFF000000u, false);
    o->copyPixels(*s, Rectangle(0, 0, 1, 1), Point(0, 0));
    EXPECT_EQ(px(o, 0, 0), 0xFF123456u);
}

TEST(BitmapDataCopyPixels, AlphaBitmapScalesTheSourceAlpha) {
    auto s = make(2, 1, 0xFFFF0000u);
    auto mask = make(3, 1, 0x00000000u);
    mask->setPixel32(1, 0, argb(0x80000000u));
    mask->setPixel32(2, 0, argb(0xFF000000u));
    auto d = make(3, 1, 0x00000000u);
    // The alpha point belongs to the corner of the source rectangle, not to the destination.
    // Source pixel 0 therefore takes mask pixel 1 (alpha 80) and source pixel 1 takes mask pixel 2
    // (FF), although they are drawn to columns 1 and 2.
    Point alphaAt(1, 0);
    d->copyPixels(*s, Rectangle(0, 0, 2, 1), Point(1, 0), mask.get(), &alphaAt, false);
    EXPECT_EQ(px(d, 0, 0), 0x00000000u);
    EXPECT_EQ(px(d, 1, 0), 0x80FF0000u);
    EXPECT_EQ(px(d, 2, 0), 0xFFFF0000u);
    // Past the alpha bitmap's edge the source counts as transparent.
    auto e = make(2, 1, 0x00000000u);
    // Source pixel 0 now reads the last mask pixel and source pixel 1 reads beyond it. Without
    // merging, the second keeps its red and gets alpha 0, which differs from being skipped.
    Point far(2, 0);
    e->copyPixels(*s, Rectangle(0, 0, 2, 1), Point(0, 0), mask.get(), &far, false);
    EXPECT_EQ(px(e, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(px(e, 1, 0), 0x00FF0000u);
}

TEST(BitmapDataCopyChannel, CopiesOneChannelClipped) {
    auto src = make(2, 2, 0x00000000u);
    src->setPixel32(0, 0, argb(0x11AA0000u));
    src->setPixel32(1, 1, argb(0x22BB0000u));
    auto dst = make(3, 3, 0xFF102030u);
    // A rectangle larger than both bitmaps, as the alpha mask copy passes.
    dst->copyChannel(*src, Rectangle(0, 0, 10, 10), Point(0, 0), platform::BitmapDataChannel::ALPHA,
                     platform::BitmapDataChannel::ALPHA);
    // Only the alpha byte changes; the colour 102030 stays even where the new alpha is 0. Pixel
    // (2, 2) has no source pixel and keeps all four bytes.
    EXPECT_EQ(px(dst, 0, 0), 0x11102030u);
    EXPECT_EQ(px(dst, 1, 0), 0x00102030u);
    EXPECT_EQ(px(dst, 1, 1), 0x22102030u);
    EXPECT_EQ(px(dst, 2, 2), 0xFF102030u);

    // Source and destination channel may differ: the red AA of (0, 0) goes into the blue of (2,
    // 2).
    dst->copyChannel(*src, Rectangle(0, 0, 1, 1), Point(2, 2), platform::BitmapDataChannel::RED,
                     platform::BitmapDataChannel::BLUE);
    EXPECT_EQ(px(dst, 2, 2), 0xFF1020AAu);

    // A channel is one bit, and 3 has two of them set. The call is then ignored as a whole, so
    // even the version stays.
    auto v = dst->get_version();
    dst->copyChannel(*src, Rectangle(0, 0, 2, 2), Point(0, 0), 3, 8); // not a single channel
    EXPECT_EQ(dst->get_version(), v);

    // The source alpha here is 11, but an opaque bitmap takes no alpha from a channel copy.
    auto opaque = make(1, 1, 0xFF000000u, false);
    opaque->copyChannel(*src, Rectangle(0, 0, 1, 1), Point(0, 0), 8, 8);
    EXPECT_EQ(px(opaque, 0, 0), 0xFF000000u);
}

TEST(BitmapDataColorTransform, RoundsHalfUpAndClamps) {
    struct Case {
        std::uint32_t channel;
        std::uint32_t expected;
        double multiplier, offset;
    };
    // Each channel becomes value * multiplier + offset, rounded with halves going up, then held
    // within 0..255. 255 * 0.5 = 127.5 gives 128, while 200 * 1.3 = 260 gives 255. NaN fails every
    // comparison, so it needs a result of its own, which is 0.
    const Case cases[] = {
        {255, 128, 0.5, 0},     // 127.5 rounds up
        {1, 1, 0.5, 0},         // 0.5 rounds up
        {3, 2, 0.5, 0},         // 1.5
        {254, 127, 0.5, 0},     // 127 exactly
        {100, 0, 1, -200},      // clamped below
        {100, 255, 1, 300},     // clamped above
        {200, 255, 1.3, 0},     // 260 clamped
        {10, 0, NAN, 0},        // NaN gives 0
        {10, 255, 1, INFINITY}, // infinite offset
        {77, 77, 1, 0},         // identity is exact
        {3, 1, 1.0 / 3, 0},     // 1 after the product's rounding error
        {0, 255, 0, 254.5},     // offset alone, rounded up
    };
    for (const auto& c : cases) {
        auto b = make(1, 1, 0xFF000000u | (c.channel << 16) | (c.channel << 8) | c.channel);
        // The fill above has alpha FF. This writes the tested value into alpha as well, so one
        // pixel checks all four channels, and a low alpha must not cost the colours any precision.
        b->setPixel32(0, 0, argb((c.channel << 24) | (c.channel << 16) | (c.channel << 8) | c.channel));
        b->colorTransform(Rectangle(0, 0, 1, 1),
                          ColorTransform(c.multiplier, c.multiplier, c.multiplier, c.multiplier, c.offset,
                                         c.offset, c.offset, c.offset));
        const std::uint32_t e = c.expected;
        EXPECT_EQ(px(b, 0, 0), (e << 24) | (e << 16) | (e << 8) | e)
            << c.channel << " * " << c.multiplier << " + " << c.offset;
    }
}

TEST(BitmapDataColorTransform, OnlyInsideTheRectAndAlphaOfOpaqueBitmapsStays) {
    auto b = make(3, 1, 0xFFFFFFFFu, false);
    // Red and alpha are both multiplied by 0. Red goes, but the alpha stays FF because the bitmap
    // is opaque. The rectangle reaches over the top and right edges and leaves column 0 alone.
    b->colorTransform(Rectangle(1, -1, 5, 5), ColorTransform(0, 1, 1, 0));
    EXPECT_EQ(px(b, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(px(b, 1, 0), 0xFF00FFFFu);
    EXPECT_EQ(px(b, 2, 0), 0xFF00FFFFu);
}

TEST(BitmapDataGetPixels, BytesAreRowMajorInArgbOrderAndClipped) {
    auto b = make(2, 2, 0);
    b->setPixel32(0, 0, argb(0x01020304u));
    b->setPixel32(1, 0, argb(0x05060708u));
    b->setPixel32(0, 1, argb(0x090A0B0Cu));
    b->setPixel32(1, 1, argb(0x0D0E0F10u));
    qdr::Ref<platform::ByteArray> bytes = b->getPixels(Rectangle(0, 0, 2, 2));
    // The position is back at the start, so a caller can read the first pixel straight away.
    EXPECT_EQ(bytes->get_position(), 0u);
    std::vector<std::uint8_t> whole(bytes->get_bytes().begin(), bytes->get_bytes().end());
    // Each pixel gives alpha, red, green, blue: 0x01020304 becomes 1, 2, 3, 4.
    std::vector<std::uint8_t> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(whole, expected);
    // Rows -3 to 0 and columns 1 to 4 leave only pixel (1, 0). The result holds the clipped area
    // alone, with nothing filled in for the parts outside.
    qdr::Ref<platform::ByteArray> partBytes = b->getPixels(Rectangle(1, -3, 4, 4));
    std::vector<std::uint8_t> part(partBytes->get_bytes().begin(), partBytes->get_bytes().end());
    std::vector<std::uint8_t> right = {5, 6, 7, 8};
    EXPECT_EQ(part, right);
    EXPECT_EQ(b->getPixels(Rectangle(2, 0, 1, 1))->get_length(), 0u);
}

TEST(BitmapDataDraw, QuarterTurnsWithoutSmoothingArePixelExact) {
    // Source 3 x 2; each turn moved back into positive coordinates. dest(x, y) = src(f(x, y)).
    const int w = 3;
    // Different from the width, so a turn that mixes up the sides cannot pass.
    const int h = 2;
    struct Case {
        int quarter;
        double tx, ty;
        int dw, dh;
        std::function<std::pair<int, int>(int, int)> sourceOf;
    };
    // A quarter turn takes (x, y) to (-y, x), and adding h makes that (h - y, x). The top left
    // source pixel so lands in column h - 1 = 1 of row 0, and `sourceOf(1, 0)` gives (0, 0) back.
    // The other turns are built in the same way.
    const Case cases[] = {
        {0, 0, 0, w, h,
         [](int x, int y) {
             return std::pair{x, y};
         }},
        {1, h, 0, h, w,
         [](int x, int y) {
             return std::pair{y, h - 1 - x};
         }},
        {2, w, h, w, h,
         [](int x, int y) {
             return std::pair{w - 1 - x, h - 1 - y};
         }},
        {3, 0, w, h, w,
         [](int x, int y) {
             return std::pair{w - 1 - y, x};
         }},
    };
    auto src = numbered(w, h);
    for (const auto& c : cases) {
        Matrix m;
        // The matrix is deliberately not cleaned of such remainders: `draw` must give exact pixels
        // in spite of them, as callers turn things in this way.
        m.rotate(c.quarter * std::numbers::pi * 0.5); // cos(pi/2) is 6e-17, not 0
        m.translate(c.tx, c.ty);
        auto dst = make(c.dw + 2, c.dh + 2, 0x00000000u);
        Matrix shifted = m;
        shifted.translate(1, 1); // one pixel of margin on every side must stay untouched
        dst->draw(*src, &shifted);
        for (int y = 0; y < c.dh + 2; ++y) {
            for (int x = 0; x < c.dw + 2; ++x) {
                std::uint32_t expected = 0;
                // The turned picture starts at (1, 1), so 1 is taken off before asking for the
                // source. Everything else is margin and must still be 0; a rounding error at an
                // edge would show there.
                if (x >= 1 && y >= 1 && x <= c.dw && y <= c.dh) {
                    auto [sx, sy] = c.sourceOf(x - 1, y - 1);
                    expected = px(src, sx, sy);
                }
                EXPECT_EQ(px(dst, x, y), expected) << "quarter " << c.quarter << " at " << x << "," << y;
            }
        }
    }
}

TEST(BitmapDataDraw, TranslationFlipAndScaleClipAtTheDestinationEdges) {
    auto src = numbered(3, 3);
    struct Case {
        Matrix m;
        int dx, dy; // expected: dest(x, y) = src(x - dx, y - dy) for a plain translation
    };
    // The first four push the picture over one edge each: left, top, right and bottom. The last
    // moves it out completely, so the destination must stay as it was.
    const Case cases[] = {
        {Matrix(1, 0, 0, 1, -1, 0), -1, 0}, {Matrix(1, 0, 0, 1, 0, -2), 0, -2},
        {Matrix(1, 0, 0, 1, 2, 0), 2, 0},   {Matrix(1, 0, 0, 1, 0, 3), 0, 3},
        {Matrix(1, 0, 0, 1, -5, 0), -5, 0},
    };
    for (const auto& c : cases) {
        auto dst = make(4, 4, 0x00000000u);
        dst->draw(*src, &c.m);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                int sx = x - c.dx;
                int sy = y - c.dy;
                std::uint32_t expected = (sx >= 0 && sy >= 0 && sx < 3 && sy < 3) ? px(src, sx, sy) : 0;
                EXPECT_EQ(px(dst, x, y), expected) << c.dx << "," << c.dy << " at " << x << "," << y;
            }
        }
    }
    // Horizontal flip.
    auto flipped = make(3, 3, 0);
    // x becomes 3 - x. Source column 0 covers 0 to 1 and so lands on 2 to 3, which is column 2;
    // without the 3 the picture would lie left of the bitmap.
    Matrix flip(-1, 0, 0, 1, 3, 0);
    flipped->draw(*src, &flip);
    EXPECT_EQ(px(flipped, 0, 1), px(src, 2, 1));
    EXPECT_EQ(px(flipped, 2, 2), px(src, 0, 2));
    // Twice the size: each source pixel covers a 2 x 2 block.
    auto big = make(6, 6, 0);
    Matrix twice(2, 0, 0, 2, 0, 0);
    big->draw(*src, &twice);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(px(big, x, y), px(src, x / 2, y / 2));
        }
    }
}

TEST(BitmapDataDraw, ClipRectUsesPixelCentresInDestinationPixels) {
    auto src = make(4, 4, 0xFFFF0000u);
    auto dst = make(4, 4, 0x00000000u);
    // The clip ends at x = 2.6 and y = 2.4, so the row with its centre at 2.5 is out. `fillRect`
    // rounds edges down instead and would take columns 0 and 1 for the same x range, so the two
    // rules must not be swapped.
    Rectangle clip(0.6, 1, 2, 1.4); // holds the centres x = 1.5, 2.5 and y = 1.5 only
    dst->draw(*src, nullptr, nullptr, BlendMode::NORMAL, &clip);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            bool inside = (x == 1 || x == 2) && y == 1;
            EXPECT_EQ(px(dst, x, y), inside ? 0xFFFF0000u : 0u) << x << "," << y;
        }
    }
}

TEST(BitmapDataDraw, BlendModesOnSinglePixels) {
    struct Case {
        BlendMode mode;
        std::uint32_t src, dst, expected;
    };
    // ADD: C0 + 80 passes FF and is held there. SUBTRACT takes the source from the destination: 80
    // - 30 = 50, and never goes below 0. MULTIPLY: 128 * 128 / 255 = 64 (40). SCREEN: 128 + 128 -
    // 64.25 = 191.75, rounded to C0.
    const Case cases[] = {
        {BlendMode::NORMAL, 0xFF102030u, 0xFF808080u, 0xFF102030u},
        {BlendMode::NORMAL, 0x80FF0000u, 0xFF0000FFu, 0xFF80007Fu},
        {BlendMode::ADD, 0xFF404040u, 0xFF303030u, 0xFF707070u},
        {BlendMode::ADD, 0xFFC0C0C0u, 0xFF808080u, 0xFFFFFFFFu},
        {BlendMode::SUBTRACT, 0xFF303030u, 0xFF808080u, 0xFF505050u},
        {BlendMode::SUBTRACT, 0xFFFF0000u, 0xFF808080u, 0xFF008080u},
        {BlendMode::MULTIPLY, 0xFF808080u, 0xFF808080u, 0xFF404040u},
        {BlendMode::MULTIPLY, 0xFFFFFFFFu, 0xFF123456u, 0xFF123456u},
        {BlendMode::SCREEN, 0xFF808080u, 0xFF808080u, 0xFFC0C0C0u},
        {BlendMode::SCREEN, 0xFF000000u, 0xFF123456u, 0xFF123456u},
        {BlendMode::ADD, 0x00FFFFFFu, 0xFF123456u, 0xFF123456u},     // transparent source changes nothing
        {BlendMode::LIGHTEN, 0xFF102030u, 0xFF808080u, 0xFF102030u}, // drawn as normal
    };
    for (const auto& c : cases) {
        auto s = make(1, 1, c.src);
        auto d = make(1, 1, c.dst);
        d->draw(*s, nullptr, nullptr, c.mode);
        EXPECT_EQ(px(d, 0, 0), c.expected)
            << static_cast<int>(c.mode) << std::hex << " " << c.src << " on " << c.dst;
    }
}

TEST(BitmapDataDraw, ColourTransformAppliesToTheSourceBeforeBlending) {
    auto s = make(1, 1, 0xFFFF0000u);
    auto d = make(1, 1, 0xFF0000FFu);
    // The source alpha becomes 255 * 0.5 = 127.5, rounded to 128, and the blend then gives the
    // same pixel as half red over opaque blue does elsewhere. Transforming after the blend would
    // change the blue below as well.
    ColorTransform half(1, 1, 1, 0.5);
    d->draw(*s, nullptr, &half);
    EXPECT_EQ(px(d, 0, 0), 0xFF80007Fu);
    // The last four numbers are offsets. Red is multiplied by 0 and green gets 255, so the red
    // source is drawn as opaque green.
    ColorTransform green(0, 1, 1, 1, 0, 255, 0, 0);
    d->draw(*s, nullptr, &green);
    EXPECT_EQ(px(d, 0, 0), 0xFF00FF00u);
}

TEST(BitmapDataDraw, SmoothingBlendsBetweenTexelCentres) {
    auto s = make(2, 1, 0xFF000000u);
    s->setPixel32(1, 0, argb(0xFFFFFFFFu));
    // The identity keeps the pixels.
    auto same = make(2, 1, 0);
    // At this scale each sample falls on the centre of a source pixel, so smoothing has nothing to
    // mix.
    same->draw(*s, nullptr, nullptr, BlendMode::NORMAL, nullptr, true);
    EXPECT_EQ(px(same, 0, 0), 0xFF000000u);
    EXPECT_EQ(px(same, 1, 0), 0xFFFFFFFFu);
    // Four times wider: clamped at both ends, a ramp between.
    auto wide = make(8, 1, 0);
    Matrix m(4, 0, 0, 1, 0, 0);
    wide->draw(*s, &m, nullptr, BlendMode::NORMAL, nullptr, true);
    std::vector<int> grey;
    grey.reserve(8);
    for (int x = 0; x < 8; ++x) {
        // The low byte is enough, since the source is grey and its three colour bytes are equal.
        grey.push_back(static_cast<int>(px(wide, x, 0) & 0xFF));
    }
    // For x = 2 this is 255 * 0.125 = 31.9, so 32. At x = 0 and 1 it is below 0 and at x = 6 and 7
    // above 255, where the outermost source pixel is used.
    std::vector<int> expected = {0, 0, 32, 96, 159, 223, 255, 255}; // 255 * ((x + 0.5) / 4 - 0.5)
    EXPECT_EQ(grey, expected);
    // Transparent neighbours do not darken the colour of a smoothed edge.
    auto t = make(2, 1, 0x00000000u);
    // The left pixel is transparent black. Mixing the colours as they stand would give grey at the
    // edge; weighted by alpha, the transparent one counts for nothing, and x = 3 is pure white
    // with a low alpha.
    t->setPixel32(1, 0, argb(0xFFFFFFFFu));
    auto d = make(8, 1, 0);
    d->draw(*t, &m, nullptr, BlendMode::NORMAL, nullptr, true);
    EXPECT_EQ(px(d, 3, 0) & 0x00FFFFFFu, 0x00FFFFFFu);
}

TEST(BitmapDataDraw, SelfDrawAndDegenerateMatrices) {
    auto b = numbered(3, 1);
    auto original = b->clone();
    // One pixel to the right, so source and destination overlap. Pixel 2 must get the old pixel 1
    // and not the value just written there; pixel 0 is not covered and stays.
    Matrix shift(1, 0, 0, 1, 1, 0);
    b->draw(*b, &shift);
    EXPECT_EQ(px(b, 0, 0), px(original, 0, 0));
    EXPECT_EQ(px(b, 1, 0), px(original, 0, 0));
    EXPECT_EQ(px(b, 2, 0), px(original, 1, 0));

    auto d = make(3, 3, 0);
    // `draw` must do nothing for matrices that cannot be turned back into a source position: all
    // zero, both axes on one line (1 * 4 - 2 * 2 = 0), NaN, infinite, or far too large. A number
    // that cannot be held by an integer must not reach a cast.
    const Matrix bad[] = {Matrix(0, 0, 0, 0, 0, 0), Matrix(1, 2, 2, 4, 0, 0), Matrix(NAN, 0, 0, 1, 0, 0),
                          Matrix(1, 0, 0, 1, INFINITY, 0), Matrix(1e300, 0, 0, 1e300, 0, 0)};
    for (const auto& m : bad) {
        d->draw(*original, &m);
    }
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(px(d, x, y), 0u) << x << "," << y;
        }
    }
}

// Random rectangles, points and matrices (huge, tiny, negative, NaN) on small bitmaps: every operation stays
// inside the pixel buffers (the sanitizers watch) and opaque bitmaps stay opaque.
TEST(BitmapDataRobustness, RandomGeometryNeverLeavesTheBuffers) {
    // A fixed seed, so a failing run can be repeated with the same build.
    std::mt19937 rng(99);
    const double specials[] = {0, -0.5, 0.5, 1e9, -1e9, NAN, INFINITY, -INFINITY, 1e-300, 2147483647.0};
    // About one value in five is a special one. The rest are steps of 0.75 from -15 to 14.25,
    // which reach past every edge of these small bitmaps and often fall between pixels.
    auto num = [&]() -> double {
        if (rng() % 5 == 0) {
            return specials[rng() % std::size(specials)];
        }
        return static_cast<double>(static_cast<int>(rng() % 40) - 20) * 0.75;
    };
    auto a = numbered(7, 5);
    auto o = make(6, 6, 0xFF808080u, false);
    for (int i = 0; i < 20000; ++i) {
        Rectangle r(num(), num(), num(), num());
        Point p(num(), num());
        Matrix m(num() / 4, num() / 4, num() / 4, num() / 4, num(), num());
        // Chosen separately, so source and destination are often the same bitmap and the
        // overlapping paths are tried as well.
        BitmapData& dst = (rng() % 2) ? *a : *o;
        BitmapData& src = (rng() % 2) ? *a : *o;
        switch (rng() % 6) {
        case 0:
            // The source serves as its own alpha bitmap half of the time; the point is used for
            // both the destination and the alpha.
            dst.copyPixels(src, r, p, (rng() % 2) ? &src : nullptr, &p, rng() % 2);
            break;
        case 1:
            // Gives 1, 2, 4 or 8, a single channel each time, so the call is not turned away
            // before it touches pixels.
            dst.copyChannel(src, r, p, 1 << (rng() % 4), 1 << (rng() % 4));
            break;
        case 2:
            dst.fillRect(r, static_cast<std::int32_t>(rng()));
            break;
        case 3:
            dst.colorTransform(r, ColorTransform(num(), num(), num(), num(), num(), num(), num(), num()));
            break;
        case 4:
            dst.draw(src, &m, nullptr, static_cast<BlendMode>(rng() % 14), (rng() % 2) ? &r : nullptr,
                     rng() % 2);
            break;
        default:
            (void)dst.getPixels(r);
            break;
        }
    }
    // Checked once at the end: none of the operations may have put another alpha into the opaque
    // bitmap.
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            ASSERT_EQ(px(o, x, y) >> 24, 0xFFu);
        }
    }
}

namespace {

// A 13 x 7 PNG of distinct colours and alphas, transparent down its right column; its bytes outlive every
// bitmap made of them.
const std::vector<std::uint8_t>& sourcePng() {
    // Made on the first call and kept until the program ends, so a span on these bytes stays valid
    // for every bitmap that decodes from them later.
    static const std::vector<std::uint8_t> bytes = [] {
        auto b = make(13, 7);
        for (int y = 0; y < 7; ++y) {
            // Stops before column 12, which keeps the transparent 0 of the new bitmap.
            for (int x = 0; x < 12; ++x) {
                const auto v = static_cast<std::uint32_t>(x * 19 + y * 37);
                b->setPixel32(
                    x, y, argb(((v * 7 + 40) & 0xFFu) << 24 | (v & 0xFFu) << 16 | (x * 20) << 8 | y * 30));
            }
        }
        return platform::ImageCodec::encodePNG(*b);
    }();
    return bytes;
}

// A copy, because it is also called on a temporary clone whose pixels are gone after the
// expression.
std::vector<std::uint32_t> pixelsOf(const BitmapData& b) {
    return {b.pixels().begin(), b.pixels().end()};
}

} // namespace

// A picture from kept bytes frees its pixels only while they are as decoded, and every kind of access
// afterwards finds exactly the pixels a bitmap that never freed them has; those that change it make it
// keep its pixels for good.
TEST(BitmapDataPixelSource, EveryAccessAfterAReleaseSeesThePixelsOfTheDecode) {
    const std::span<const std::uint8_t> bytes(sourcePng());
    // Gives a bitmap that has just dropped its pixels, the starting point of each case. The
    // expectations here make sure that the access under test really has to decode them again.
    auto released = [&] {
        qdr::Ref<BitmapData> b = BitmapData::fromKeptBytes(bytes);
        EXPECT_TRUE(b->canReleasePixels());
        EXPECT_TRUE(b->releasePixels());
        EXPECT_FALSE(b->hasResidentPixels());
        return b;
    };
    auto other = numbered(9, 9);
    // 6 x 4 places need 24 coverage values. 200 is partial coverage, so the pixels below show
    // through and count in the result.
    platform::CoverageMask mask{1, 1, 6, 4, std::vector<std::uint8_t>(24, 200)};
    struct Case {
        const char* name;
        bool changes; // the bitmap itself
        // Returns whatever shows which pixels the operation used: the bitmap's own after a change,
        // or those of the other bitmap when this one was only read.
        std::function<std::vector<std::uint32_t>(BitmapData&)> access;
    };
    // Covers both sides of each operation. A use as source, alpha bitmap or fill pattern must
    // bring the pixels back just as a direct read does, and a write must bring them back first,
    // since it changes only some of them.
    const Case cases[] = {
        {"getPixel32", false,
         [](BitmapData& b) {
             return std::vector<std::uint32_t>{static_cast<std::uint32_t>(b.getPixel32(3, 2)),
                                               static_cast<std::uint32_t>(b.getPixel32(12, 6))};
         }},
        {"getPixel", false,
         [](BitmapData& b) {
             return std::vector<std::uint32_t>{static_cast<std::uint32_t>(b.getPixel(5, 4))};
         }},
        {"getPixels", false,
         [](BitmapData& b) {
             qdr::Ref<platform::ByteArray> a = b.getPixels(Rectangle(2, 1, 8, 5));
             return std::vector<std::uint32_t>(a->get_bytes().begin(), a->get_bytes().end());
         }},
        {"pixels", false, [](BitmapData& b) { return pixelsOf(b); }},
        {"premultipliedRGBA", false,
         [](BitmapData& b) {
             return std::vector<std::uint32_t>(b.premultipliedRGBA().begin(), b.premultipliedRGBA().end());
         }},
        {"clone", false, [](BitmapData& b) { return pixelsOf(*b.clone()); }},
        {"encodePNG", false,
         [](BitmapData& b) {
             const std::vector<std::uint8_t> png = platform::ImageCodec::encodePNG(b);
             return std::vector<std::uint32_t>(png.begin(), png.end());
         }},
        {"copyPixels source", false,
         [&](BitmapData& b) {
             auto d = other->clone();
             d->copyPixels(b, Rectangle(1, 1, 9, 5), Point(0, 2), nullptr, nullptr, true);
             return pixelsOf(*d);
         }},
        {"copyPixels alpha bitmap", false,
         [&](BitmapData& b) {
             auto d = make(9, 9);
             d->copyPixels(*other, Rectangle(0, 0, 9, 9), Point(0, 0), &b, nullptr);
             return pixelsOf(*d);
         }},
        {"copyChannel source", false,
         [&](BitmapData& b) {
             auto d = other->clone();
             d->copyChannel(b, b.get_rect(), Point(0, 0), platform::BitmapDataChannel::ALPHA,
                            platform::BitmapDataChannel::RED);
             return pixelsOf(*d);
         }},
        {"drawn into another", false,
         [&](BitmapData& b) {
             auto d = other->clone();
             Matrix m(1.5, 0.2, -0.3, 1.2, 0.5, 0.25);
             d->draw(b, &m, nullptr, BlendMode::NORMAL, nullptr, true);
             return pixelsOf(*d);
         }},
        {"pattern of a fill", false,
         [&](BitmapData& b) {
             auto d = other->clone();
             d->fillCoverageWithBitmap(mask, b, Matrix(1, 0, 0, 1, -2, 0), true, false);
             return pixelsOf(*d);
         }},
        {"setPixel32", true,
         [](BitmapData& b) {
             b.setPixel32(4, 4, argb(0x80112233u));
             return pixelsOf(b);
         }},
        {"setPixel", true,
         [](BitmapData& b) {
             b.setPixel(0, 6, argb(0x445566u));
             return pixelsOf(b);
         }},
        {"fillRect", true,
         [](BitmapData& b) {
             b.fillRect(Rectangle(3, 3, 2, 2), argb(0xFF00FF00u));
             return pixelsOf(b);
         }},
        {"copyPixels destination", true,
         [&](BitmapData& b) {
             b.copyPixels(*other, Rectangle(0, 0, 3, 3), Point(5, 1), nullptr, nullptr, true);
             return pixelsOf(b);
         }},
        {"copyPixels onto itself", true,
         [](BitmapData& b) {
             b.copyPixels(b, Rectangle(0, 0, 6, 4), Point(2, 1));
             return pixelsOf(b);
         }},
        {"copyChannel destination", true,
         [&](BitmapData& b) {
             b.copyChannel(*other, other->get_rect(), Point(1, 0), platform::BitmapDataChannel::GREEN,
                           platform::BitmapDataChannel::BLUE);
             return pixelsOf(b);
         }},
        {"colorTransform", true,
         [](BitmapData& b) {
             b.colorTransform(Rectangle(0, 0, 8, 8), ColorTransform(0.5, 1, 2, 0.75, 10, 0, -5, 0));
             return pixelsOf(b);
         }},
        {"draw into it", true,
         [&](BitmapData& b) {
             Matrix m(0.5, 0, 0, 0.5, 1, 1);
             b.draw(*other, &m, nullptr, BlendMode::MULTIPLY);
             return pixelsOf(b);
         }},
        {"fillCoverage", true,
         [&](BitmapData& b) {
             b.fillCoverage(mask, argb(0xC0FF8000u));
             return pixelsOf(b);
         }},
        {"editPixels", true,
         [](BitmapData& b) {
             b.editPixels()[3] ^= 0x00FFFFFFu;
             return pixelsOf(b);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Twin bitmaps of the same bytes, one never released. The same access runs on both, so no
        // expected values have to be written down.
        qdr::Ref<BitmapData> kept = BitmapData::fromBytes(bytes);
        qdr::Ref<BitmapData> freed = released();
        // Taken after the release: neither dropping the pixels nor decoding them again may count
        // as a change, or unchanged pictures would look new to anyone who watches the version.
        const std::uint64_t version = freed->get_version();
        // Size and transparency are known without the pixels.
        EXPECT_EQ(freed->get_width(), 13);
        EXPECT_EQ(freed->get_height(), 7);
        EXPECT_TRUE(freed->get_transparent());
        EXPECT_FALSE(freed->hasResidentPixels());
        EXPECT_EQ(c.access(*freed), c.access(*kept));
        // Any access brings back the whole picture, even a read of one pixel.
        EXPECT_TRUE(freed->hasResidentPixels());
        EXPECT_EQ(pixelsOf(*freed), pixelsOf(*kept));
        // Differs exactly when the case is marked as a change.
        EXPECT_EQ(freed->get_version() != version, c.changes);
        // Changed pixels stay; unchanged ones may go again.
        EXPECT_EQ(freed->releasePixels(), !c.changes);
        EXPECT_EQ(pixelsOf(*freed), pixelsOf(*kept));
    }
}

TEST(BitmapDataPixelSource, OnlyKeptBytesAsDecodedAreASource) {
    const std::span<const std::uint8_t> bytes(sourcePng());
    // Bytes without the promise, a bitmap not made of bytes, a disposed one: never freed.
    qdr::Ref<BitmapData> plain = BitmapData::fromBytes(bytes);
    qdr::Ref<BitmapData> drawn = make(13, 7, 0x80FF0000u);
    qdr::Ref<BitmapData> disposed = BitmapData::fromKeptBytes(bytes);
    disposed->dispose();
    // `releasePixels` refuses all three, and `dumpBits` asks for the same thing without reporting
    // a refusal. The disposed one counts as resident too, as it has no pixels left to bring back.
    for (BitmapData* b : {plain.get(), drawn.get(), disposed.get()}) {
        EXPECT_FALSE(b->canReleasePixels());
        EXPECT_FALSE(b->releasePixels());
        b->dumpBits();
        EXPECT_TRUE(b->hasResidentPixels());
    }
    EXPECT_EQ(plain->pixels().size(), 13u * 7u);
    // A source is taken only for a bitmap as decoded, from bytes of its size.
    EXPECT_FALSE(drawn->keepPixelSource(bytes));
    // These bytes decode well but to 5 x 5, and taking them would change the picture's size at the
    // next decode.
    const std::vector<std::uint8_t> otherSize = platform::ImageCodec::encodePNG(*make(5, 5, 0xFF000000u));
    EXPECT_FALSE(plain->keepPixelSource(otherSize));
    // From now on `dumpBits` does drop the pixels, which it did not do above for the same bitmap.
    // The caller thereby promises to keep the bytes unchanged while the bitmap may decode from
    // them.
    EXPECT_TRUE(plain->keepPixelSource(bytes));
    plain->dumpBits();
    EXPECT_FALSE(plain->hasResidentPixels());
    EXPECT_EQ(px(plain, 3, 2), px(BitmapData::fromBytes(bytes), 3, 2));
    // Changed, then decoded again by loadFromBytes: the old source goes with the old pixels.
    qdr::Ref<BitmapData> edited = BitmapData::fromKeptBytes(bytes);
    // One write is enough to lose the source for good, even when the very same bytes are offered
    // again: a later decode would undo the write.
    edited->setPixel32(0, 0, 0);
    EXPECT_FALSE(edited->keepPixelSource(bytes));
    EXPECT_FALSE(edited->releasePixels());
    // The pixels are as decoded once more, but loading is no promise to keep the bytes, so the
    // bitmap still cannot release them.
    ASSERT_TRUE(edited->loadFromBytes(bytes));
    EXPECT_FALSE(edited->canReleasePixels());
    // Disposing a freed bitmap leaves it empty and safe.
    qdr::Ref<BitmapData> gone = BitmapData::fromKeptBytes(bytes);
    // Disposed while its pixels are out: the source must go as well, or the next read would bring
    // the picture back.
    ASSERT_TRUE(gone->releasePixels());
    gone->dispose();
    EXPECT_EQ(gone->getPixel32(0, 0), 0);
    EXPECT_TRUE(gone->pixels().empty());
}

// Bytes that no longer decode to the picture (the promise broken) give transparent pixels, a warning and
// a bitmap that keeps them, never a crash.
TEST(BitmapDataPixelSource, ASourceThatChangedGivesTransparentPixels) {
    // A copy, so that the damage done below does not reach the bytes shared with the other tests.
    // It is declared before the bitmap and so outlives it.
    std::vector<std::uint8_t> bytes = sourcePng();
    qdr::Ref<BitmapData> b = BitmapData::fromKeptBytes(bytes);
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->releasePixels());
    const std::uint64_t version = b->get_version();
    // Changes the bytes behind the bitmap's back. Nothing is noticed yet, as they are next read
    // when a pixel is asked for.
    bytes[bytes.size() / 2] ^= 0x5Au;
    TraceCapture trace;
    // This read starts the decode, which fails, so the pixel is transparent.
    EXPECT_EQ(b->getPixel32(3, 2), 0);
    ASSERT_EQ(trace.messages.size(), 1u);
    EXPECT_NE(trace.messages[0].find("BitmapData"), std::string::npos);
    // Here bringing the pixels back does count as a change, unlike a decode that succeeds, because
    // the picture is no longer the same.
    EXPECT_GT(b->get_version(), version);
    EXPECT_EQ(b->get_width(), 13);
    // The size is kept, so all 13 * 7 = 91 pixels exist and are 0.
    EXPECT_EQ(pixelsOf(*b), std::vector<std::uint32_t>(13 * 7, 0u));
    EXPECT_FALSE(b->canReleasePixels());
    // The failed source is given up and the transparent pixels stay, so the next read neither
    // decodes nor warns again.
    EXPECT_FALSE(b->releasePixels());
    (void)b->getPixel32(1, 1);
    EXPECT_EQ(trace.messages.size(), 1u);
}
