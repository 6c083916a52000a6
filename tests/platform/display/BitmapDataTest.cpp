#include "platform/display/BitmapData.h"
#include "platform/display/BitmapDataChannel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using platform::BitmapData;
using platform::BlendMode;
using platform::ColorTransform;
using platform::Matrix;
using platform::Point;
using platform::Rectangle;

namespace {

constexpr std::int32_t argb(std::uint32_t v) {
    return static_cast<std::int32_t>(v);
}

Ref<BitmapData> make(int w, int h, std::uint32_t fill = 0, bool transparent = true) {
    return qdr::make<BitmapData>(w, h, transparent, argb(fill));
}

// A bitmap whose pixel (x, y) is 0xFF000000 | (y << 8) | x, so every pixel is distinct.
Ref<BitmapData> numbered(int w, int h) {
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

std::uint32_t px(const Ref<BitmapData>& b, int x, int y) {
    return static_cast<std::uint32_t>(b->getPixel32(x, y));
}

} // namespace

TEST(BitmapData, ConstructsFilledAndOpaqueBitmapsForceAlpha) {
    auto a = make(3, 2, 0x7F102030u);
    EXPECT_EQ(a->get_width(), 3);
    EXPECT_EQ(a->get_height(), 2);
    EXPECT_TRUE(a->get_transparent());
    EXPECT_EQ(px(a, 2, 1), 0x7F102030u);

    auto o = make(2, 2, 0x00102030u, false);
    EXPECT_EQ(px(o, 0, 0), 0xFF102030u);
    o->setPixel32(1, 1, argb(0x00ABCDEFu));
    EXPECT_EQ(px(o, 1, 1), 0xFFABCDEFu);

    auto def = qdr::make<BitmapData>(1, 1);
    EXPECT_EQ(px(def, 0, 0), 0xFFFFFFFFu);
    Ref<Rectangle> r = a->get_rect();
    EXPECT_TRUE(r->equals(Rectangle(0, 0, 3, 2)));
}

TEST(BitmapData, ZeroAndNegativeSizesAreEmptyAndSafe) {
    auto z = make(0, 5);
    auto n = make(-3, -1);
    for (const auto& b : {z, n}) {
        EXPECT_EQ(b->get_width() * b->get_height(), 0);
        EXPECT_EQ(b->getPixel32(0, 0), 0);
        b->setPixel32(0, 0, -1);
        b->fillRect(Rectangle(0, 0, 10, 10), -1);
        EXPECT_TRUE(b->getPixels(Rectangle(0, 0, 10, 10)).empty());
        EXPECT_TRUE(b->premultipliedRGBA().empty());
    }
    EXPECT_THROW(make(BitmapData::kMaxSide + 1, 1), std::length_error);
    EXPECT_THROW(make(BitmapData::kMaxSide, BitmapData::kMaxSide), std::length_error);
}

TEST(BitmapData, OutOfRangeReadsGiveZeroAndWritesAreIgnored) {
    auto b = make(4, 3, 0xFF112233u);
    const int cases[][2] = {{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {4, 3}, {-100000, 7}, {INT32_MAX, INT32_MIN}};
    auto before = b->get_version();
    for (const auto& c : cases) {
        EXPECT_EQ(b->getPixel32(c[0], c[1]), 0) << c[0] << "," << c[1];
        EXPECT_EQ(b->getPixel(c[0], c[1]), 0);
        b->setPixel32(c[0], c[1], 0);
        b->setPixel(c[0], c[1], 0);
    }
    EXPECT_EQ(b->get_version(), before);
    EXPECT_EQ(px(b, 3, 2), 0xFF112233u);
}

TEST(BitmapData, GetPixelAndSetPixelWorkOnRgbOnly) {
    auto b = make(2, 1, 0x80FFFFFFu);
    b->setPixel(0, 0, argb(0xAB123456u));
    EXPECT_EQ(px(b, 0, 0), 0x80123456u);
    EXPECT_EQ(b->getPixel(0, 0), 0x123456);
}

TEST(BitmapData, FillRectClipsAndSnapsToPixels) {
    struct Case {
        Rectangle rect;
        int expectedCount;
    };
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
    const auto& p = b->premultipliedRGBA();
    ASSERT_EQ(p.size(), 8u);
    EXPECT_EQ(p[0], 128); // 255 * 128 / 255
    EXPECT_EQ(p[1], 64);  // 128 * 128 / 255 = 64.25
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(p[3], 128);
    b->setPixel32(1, 0, argb(0xFF0000FFu));
    const auto& q = b->premultipliedRGBA();
    EXPECT_EQ(q[4], 0);
    EXPECT_EQ(q[6], 255);
    EXPECT_EQ(q[7], 255);
}

TEST(BitmapData, DisposeIsIdempotentAndLeavesEverySafe) {
    auto b = make(4, 4, 0xFF123456u);
    auto other = make(4, 4, 0xFF000000u);
    bool released = false;
    b->set_textureSlot(std::shared_ptr<void>(nullptr, [&](void*) { released = true; }));
    b->dispose();
    EXPECT_TRUE(released);
    EXPECT_FALSE(b->get_textureSlot());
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
    EXPECT_TRUE(b->getPixels(Rectangle(0, 0, 4, 4)).empty());
    EXPECT_TRUE(b->premultipliedRGBA().empty());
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
    b->setPixel32(1, 1, 0);
    EXPECT_EQ(px(c, 1, 1), 0xFF000101u);
    EXPECT_EQ(c->get_transparent(), b->get_transparent());
}
