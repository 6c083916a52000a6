/*
 * Checks the pixel helpers on small bitmaps built in memory: channel arithmetic, clipped merging,
 * comparison, colour replacement, frame spacing and rotation sheets. Expected pixels are written
 * as unsigned ARGB, and two small converters bridge to the signed values the bitmaps take and
 * return. Where pixels are moved, the source encodes each pixel's position in its colour, so a
 * copy from the wrong place shows up as a wrong value.
 */
#include "engine/util/QdrBitmapDataUtil.h"

#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRect.h"
#include "platform/display/BitmapData.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"

#include <gtest/gtest.h>

namespace {

// An opaque colour such as 0xFF000000 is above the largest std::int32_t, so the cast keeps the
// bits and lets tests write plain hex.
std::int32_t argb(std::uint32_t v) {
    return static_cast<std::int32_t>(v);
}

qdr::Ref<platform::BitmapData> filled(int w, int h, std::uint32_t colour) {
    return qdr::make<platform::BitmapData>(w, h, true, argb(colour));
}

// Pixel (x, y) holds x and y in its colour.
qdr::Ref<platform::BitmapData> coordinates(int w, int h) {
    auto b = qdr::make<platform::BitmapData>(w, h, true, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // x goes to bits 8 to 15 and y to bits 0 to 7, so (3, 5) is 0xFF000305. Both must stay
            // below 256 or they run into the neighbouring bits.
            b->setPixel32(x, y, argb(0xFF000000u | static_cast<std::uint32_t>(x << 8 | y)));
        }
    }
    return b;
}

// The reverse of argb, so that results compare with unsigned literals.
std::uint32_t px(const platform::BitmapData& b, int x, int y) {
    return static_cast<std::uint32_t>(b.getPixel32(x, y));
}

} // namespace

TEST(QdrBitmapDataUtil, ChannelArithmetic) {
    // The difference wraps like a byte: 10 - 250 = -240, and adding 256 gives 16.
    EXPECT_EQ(QdrBitmapDataUtil::getDiff(10, 250), 16);
    EXPECT_EQ(QdrBitmapDataUtil::getDiff(250, 10), 240);
    // The multiplier runs from 0 to 256 and weighs the first colour: (200 * 128 + 100 * 128) / 256
    // = 150.
    EXPECT_EQ(QdrBitmapDataUtil::mergeColorComponent(200, 100, 128), 150);
    EXPECT_EQ(QdrBitmapDataUtil::mergeColorComponent(200, 100, 256), 200);
    EXPECT_EQ(QdrBitmapDataUtil::mergeColorComponent(200, 100, 0), 100);
    // Four bytes a pixel: 10 * 3 * 4.
    EXPECT_EQ(QdrBitmapDataUtil::getMemorySize(*filled(10, 3, 0)), 120);
}

TEST(QdrBitmapDataUtil, MergeClipsToBothBitmaps) {
    auto source = filled(10, 10, 0xFFC86432);
    auto dest = filled(10, 10, 0xFF000000);
    platform::Rectangle rect(-5, 0, 10, 2);
    platform::Point at(2, 0);
    // The multipliers are for red, green, blue and alpha. Over black, 0xC8 stays whole, 0x64 is
    // halved to 0x32 and 0x32 drops to 0.
    QdrBitmapDataUtil::merge(*source, rect, *dest, at, 256, 128, 0, 256);
    // The clipping is written back into the caller's rectangle and point: five columns left of the
    // source are cut, and the target moves by as many.
    EXPECT_EQ(rect.x, 0);
    EXPECT_EQ(rect.width, 5);
    EXPECT_EQ(at.x, 7) << "source column 0 lands at destination column point.x + 5";
    EXPECT_EQ(px(*dest, 6, 0), 0xFF000000u);
    EXPECT_EQ(px(*dest, 7, 1), 0xFFC83200u);
    // Five columns from 7 would reach 11, so the destination's last column, 9, is where the merge
    // stops.
    EXPECT_EQ(px(*dest, 9, 0), 0xFFC83200u);

    // An area reaching past the destination is cut there instead of writing beyond it.
    auto small = filled(3, 3, 0xFF000000);
    platform::Rectangle big(0, 0, 10, 10);
    platform::Point corner(1, 1);
    QdrBitmapDataUtil::merge(*source, big, *small, corner, 256, 256, 256, 256);
    EXPECT_EQ(px(*small, 2, 2), 0xFFC86432u);
    EXPECT_EQ(px(*small, 0, 0), 0xFF000000u);

    // Starts beyond the 10 pixel wide source, so nothing is left to merge and the destination
    // keeps its black pixel.
    platform::Rectangle outside(20, 0, 5, 5);
    platform::Point origin(0, 0);
    QdrBitmapDataUtil::merge(*source, outside, *small, origin, 256, 256, 256, 256);
    EXPECT_EQ(px(*small, 0, 0), 0xFF000000u);
}

TEST(QdrBitmapDataUtil, Compare) {
    auto a = filled(10, 10, 0xFF102030);
    // The result is either a number, for equal or incomparable bitmaps, or a bitmap of the
    // differences.
    EXPECT_EQ(std::get<std::int32_t>(QdrBitmapDataUtil::compare(a.get(), a.get())), 0);
    EXPECT_EQ(std::get<std::int32_t>(QdrBitmapDataUtil::compare(nullptr, nullptr)), 0);
    EXPECT_EQ(std::get<std::int32_t>(QdrBitmapDataUtil::compare(a.get(), nullptr)),
              QdrBitmapDataUtil::kCompareMissingBitmap);
    // A different width gives -3 and a different height -4.
    EXPECT_EQ(std::get<std::int32_t>(QdrBitmapDataUtil::compare(a.get(), filled(11, 10, 0).get())), -3);
    EXPECT_EQ(std::get<std::int32_t>(QdrBitmapDataUtil::compare(a.get(), filled(10, 11, 0).get())), -4);
    EXPECT_EQ(std::get<std::int32_t>(QdrBitmapDataUtil::compare(a.get(), a->clone().get())), 0);

    auto b = a->clone();
    b->setPixel32(3, 4, argb(0x80102030));
    b->setPixel32(5, 5, argb(0xFF0A2030));
    auto diff = std::get<qdr::Ref<platform::BitmapData>>(QdrBitmapDataUtil::compare(a.get(), b.get()));
    // Only the alpha differs: 0xFF - 0x80 = 0x7F, shown on white.
    EXPECT_EQ(px(*diff, 3, 4), 0x7FFFFFFFu);
    // A difference in colour is shown opaque, channel by channel: red 0x10 - 0x0A = 0x06. Equal
    // pixels stay 0.
    EXPECT_EQ(px(*diff, 5, 5), 0xFF060000u);
    EXPECT_EQ(px(*diff, 0, 0), 0u);
}

TEST(QdrBitmapDataUtil, ReplaceColor) {
    auto b = filled(4, 3, 0xFF000000);
    // No value means the colour was not found; an empty list, as below, means it was replaced but
    // no positions were asked for.
    EXPECT_FALSE(QdrBitmapDataUtil::replaceColor(*b, argb(0xFF123456), 0).has_value());
    b->setPixel32(1, 2, argb(0xFF123456));
    b->setPixel32(3, 0, argb(0xFF123456));
    // Works on a clone, so b keeps both pixels for the calls that follow.
    auto some = QdrBitmapDataUtil::replaceColor(*b->clone(), argb(0xFF123456), 0);
    ASSERT_TRUE(some.has_value());
    EXPECT_TRUE(some->empty());

    // Covers x from 2 and rows from -1, so it must be cut to the bitmap; it takes in (3, 0) but
    // not (1, 2).
    auto rect = QdrRect::get(2, -1, 5, 5);
    auto inRect = QdrBitmapDataUtil::replaceColor(*b->clone(), argb(0xFF123456), 7, true, rect.get());
    ASSERT_TRUE(inRect.has_value());
    ASSERT_EQ(inRect->size(), 1U);
    auto all = QdrBitmapDataUtil::replaceColor(*b, argb(0xFF123456), argb(0xFFFFFFFF), true);
    ASSERT_EQ(all->size(), 2U);
    EXPECT_TRUE((*all)[0]->equals(*QdrPoint::weak(3, 0))) << "row by row from the top";
    EXPECT_TRUE((*all)[1]->equals(*QdrPoint::weak(1, 2)));
    EXPECT_EQ(px(*b, 1, 2), 0xFFFFFFFFu);
}

TEST(QdrBitmapDataUtil, SpacesAndBordersRepeatEachFramesEdges) {
    auto sheet = coordinates(32, 16);
    auto size = QdrPoint::get(16, 16);
    auto spacing = QdrPoint::get(2, 0);
    auto border = QdrPoint::get(1, 1);
    auto out = QdrBitmapDataUtil::addSpacesAndBorders(sheet, size.get(), spacing.get(), border.get());
    ASSERT_TRUE(out);
    // Two frames of 16, two border columns for each and one gap of 2 make 38; the height is 16 +
    // 2.
    EXPECT_EQ(out->get_width(), 38);
    EXPECT_EQ(out->get_height(), 18);
    for (int frame = 0; frame < 2; ++frame) {
        // Frame 1 starts after the first frame with its borders (18), the gap (2) and its own left
        // border (1).
        int left = frame == 0 ? 1 : 21;
        int sx = frame * 16;
        EXPECT_EQ(px(*out, left, 1), px(*sheet, sx, 0));
        EXPECT_EQ(px(*out, left + 15, 16), px(*sheet, sx + 15, 15));
        EXPECT_EQ(px(*out, left - 1, 5), px(*sheet, sx, 4)) << "left border";
        EXPECT_EQ(px(*out, left + 16, 5), px(*sheet, sx + 15, 4)) << "right border";
        EXPECT_EQ(px(*out, left + 3, 0), px(*sheet, sx + 3, 0)) << "top border";
        EXPECT_EQ(px(*out, left - 1, 17), px(*sheet, sx, 15)) << "corner";
    }
    // Column 17 is the right border of frame 0 and column 20 the left border of frame 1, so 18
    // lies in the gap.
    EXPECT_EQ(px(*out, 18, 5), 0u) << "the spacing stays empty";
    // A frame without width cannot be laid out, and the result is null.
    auto zero = QdrPoint::get(0, 16);
    EXPECT_EQ(QdrBitmapDataUtil::addSpacesAndBorders(sheet, zero.get()), nullptr);
}

TEST(QdrBitmapDataUtil, RotationSheets) {
    auto brush = coordinates(10, 20);
    auto sheet = QdrBitmapDataUtil::generateRotations(*brush);
    ASSERT_TRUE(sheet);
    // Cells are squares of the brush's longer side, 20, and the default sheet is 4 by 4 of them.
    EXPECT_EQ(sheet->get_width(), 80);
    EXPECT_EQ(sheet->get_height(), 80);
    // Cell 0 holds the brush unturned, centred: brush pixel (0, 0) at (10 - 5, 10 - 10).
    EXPECT_EQ(px(*sheet, 5, 0), px(*brush, 0, 0));
    auto ten = QdrBitmapDataUtil::generateRotations(*brush, 10);
    EXPECT_EQ(ten->get_width(), 80);
    // Ten rotations still take four columns but only three rows, 3 * 20.
    EXPECT_EQ(ten->get_height(), 60);
    // The last flag enlarges the cell from 20 to 30, more than the brush's diagonal of about 22.4,
    // and two columns make 60.
    EXPECT_EQ(QdrBitmapDataUtil::generateRotations(*brush, 4, false, true)->get_width(), 60);
    EXPECT_EQ(QdrBitmapDataUtil::generateRotations(*brush, 0), nullptr);
}
