#include "platform/render/TexturePixels.h"

#include "platform/display/BitmapData.h"
#include "platform/geom/Rectangle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

using platform::BitmapData;
using platform::TexturePixels;

namespace {

qdr::Ref<BitmapData> row(std::initializer_list<std::uint32_t> argb, bool transparent = true) {
    auto b = qdr::make<BitmapData>(static_cast<int>(argb.size()), 1, transparent, 0);
    int x = 0;
    for (std::uint32_t p : argb) {
        b->setPixel32(x++, 0, static_cast<std::int32_t>(p));
    }
    return b;
}

} // namespace

// Each colour channel scaled by alpha and rounded to nearest; alpha kept.
TEST(TexturePixels, ScalesColoursByAlphaRoundedToNearest) {
    struct Case {
        std::uint32_t straight;
        std::uint32_t premultiplied;
    };
    const Case cases[] = {
        {0xFF123456u, 0xFF123456u}, {0x80FF0000u, 0x80800000u}, {0x00FFFFFFu, 0x00000000u},
        {0x01FFFFFFu, 0x01010101u}, {0x7F7F7F7Fu, 0x7F3F3F3Fu}, {0xC0102030u, 0xC00C1824u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.straight);
        auto b = row({c.straight, 0x80000000u});
        const TexturePixels t = TexturePixels::of(*b);
        ASSERT_TRUE(t.matches(*b));
        EXPECT_TRUE(t.hasCopy());
        EXPECT_EQ(t.words(*b)[0], c.premultiplied);
        // The bitmap keeps its straight pixels.
        EXPECT_EQ(b->pixels()[0], c.straight);
    }
}

// Opaque pictures (not transparent, or every alpha 0xFF) upload the bitmap's own words.
TEST(TexturePixels, OpaquePicturesNeedNoCopy) {
    for (bool transparent : {true, false}) {
        auto b = row({0xFF102030u, 0xFFFFFFFFu, 0xFF000000u}, transparent);
        const TexturePixels t = TexturePixels::of(*b);
        EXPECT_FALSE(t.hasCopy());
        EXPECT_EQ(t.words(*b), b->pixels().data());
        const auto v = t.visible();
        EXPECT_TRUE(v.opaque);
        EXPECT_EQ(v.x0, 0);
        EXPECT_EQ(v.y0, 0);
        EXPECT_EQ(v.x1, 3);
        EXPECT_EQ(v.y1, 1);
    }
}

TEST(TexturePixels, VisibleBoxHoldsTheTexelsWithAlpha) {
    auto b = qdr::make<BitmapData>(10, 8, true, 0);
    b->setPixel32(3, 2, static_cast<std::int32_t>(0x01000000u));
    b->setPixel32(6, 5, static_cast<std::int32_t>(0x80FFFFFFu));
    const auto v = TexturePixels::of(*b).visible();
    EXPECT_FALSE(v.opaque);
    EXPECT_EQ(v.x0, 3);
    EXPECT_EQ(v.y0, 2);
    EXPECT_EQ(v.x1, 7);
    EXPECT_EQ(v.y1, 6);
    auto empty = qdr::make<BitmapData>(4, 4, true, 0);
    const auto none = TexturePixels::of(*empty).visible();
    EXPECT_GE(none.x0, none.x1);
}

// Made on another thread, they stand for that bitmap as it was then: a change, another bitmap of the same
// pixels, or a disposal and they no longer match.
TEST(TexturePixels, MatchTheirBitmapOnlyAsItWasWhenMade) {
    auto b = row({0x80FF0000u, 0x40FFFFFFu});
    auto twin = b->clone();
    TexturePixels t;
    std::thread([&] { t = TexturePixels::of(*b); }).join();
    EXPECT_TRUE(t.matches(*b));
    EXPECT_FALSE(t.matches(*twin));
    EXPECT_FALSE(TexturePixels().matches(*b));
    b->setPixel32(1, 0, static_cast<std::int32_t>(0x40FFFFFFu));
    EXPECT_FALSE(t.matches(*b));
    const TexturePixels again = TexturePixels::of(*b);
    EXPECT_TRUE(again.matches(*b));
    b->dispose();
    EXPECT_FALSE(again.matches(*b));
    const TexturePixels gone = TexturePixels::of(*b);
    EXPECT_FALSE(gone.hasCopy());
}
