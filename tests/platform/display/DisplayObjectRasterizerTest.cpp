/*
 * Draws sprites, shapes and bitmaps into small in-memory bitmaps and checks the resulting pixels.
 * A typical test records shapes, places them in a tree, draws the root into a fresh canvas and
 * compares colours in 0xAARRGGBB form. Coordinates are mostly chosen so that edges fall on whole
 * pixels, which lets the expected colours be exact; the circle and the open polyline are the cases
 * with partly covered pixels. An untouched pixel of a default canvas reads 0, so stray drawing
 * shows up as well as missing drawing.
 */
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "tests/support/PixelAt.h"

#include <gtest/gtest.h>

#include <numbers>

using platform::BitmapData;
using platform::BlendMode;
using platform::ColorTransform;
using platform::Matrix;
using platform::Rectangle;
using platform::Shape;
using platform::Sprite;

namespace {

// The default fill is fully transparent. Colours are written as unsigned hex in the tests and cast
// here because the bitmap takes a signed 32-bit value.
qdr::Ref<BitmapData> canvas(int w, int h, std::uint32_t fill = 0) {
    return qdr::make<BitmapData>(w, h, true, static_cast<std::int32_t>(fill));
}

// Every pixel of `b` is `inside` where `in(x, y)` holds, else `outside`.
void expectRegion(const qdr::Ref<BitmapData>& b, const std::function<bool(int, int)>& in,
                  std::uint32_t inside, std::uint32_t outside) {
    // Visiting the whole bitmap, not just the region, also catches pixels drawn where none belong.
    for (int y = 0; y < b->get_height(); ++y) {
        for (int x = 0; x < b->get_width(); ++x) {
            EXPECT_EQ(px(b, x, y), in(x, y) ? inside : outside) << x << "," << y;
        }
    }
}

} // namespace

TEST(DisplayObjectDraw, FilledRectLandsOnExactPixelsAndTheSourceTransformIsIgnored) {
    auto s = qdr::make<Sprite>();
    s->get_graphics()->beginFill(0xFF0000);
    s->get_graphics()->drawRect(2, 1, 4, 3);
    s->get_graphics()->endFill();
    // Any one of these three settings would leave the 8 x 6 canvas blank if it were applied, so
    // the expected rectangle shows that all are ignored on the object being drawn.
    s->set_x(100); // the source's own transform, alpha and visibility do not apply
    s->set_alpha(0);
    s->set_visible(false);
    auto b = canvas(8, 6);
    b->draw(*s);
    expectRegion(
        b, [](int x, int y) { return x >= 2 && x < 6 && y >= 1 && y < 4; }, 0xFFFF0000u, 0);
}

TEST(DisplayObjectDraw, ChildTransformsAlphaAndColourTransformsCompose) {
    auto root = qdr::make<Sprite>();
    auto child = qdr::make<Shape>();
    child->get_graphics()->beginFill(0xFFFFFF);
    child->get_graphics()->drawRect(0, 0, 2, 2);
    child->set_x(3);
    child->set_y(1);
    child->set_scaleX(2);
    child->set_alpha(0.5);
    // White multiplied by (1, 0, 0) leaves red. The transform's alpha of 1 does not undo the
    // earlier alpha of 0.5, which rounds to 0x80 in the result.
    child->setColorTransform(ColorTransform(1, 0, 0, 1));
    root->addChild(child);
    auto hidden = qdr::make<Shape>();
    hidden->get_graphics()->beginFill(0x00FF00);
    hidden->get_graphics()->drawRect(0, 0, 10, 10);
    hidden->set_visible(false);
    // Added last, this green square would cover the entire canvas if invisible children were
    // drawn.
    root->addChild(hidden);
    auto b = canvas(10, 4);
    // The matrix applies outside the child's own transform: the child spans x 3 to 7 after its
    // scale of 2, and the shift by 1 makes that 4 to 8.
    Matrix shift(1, 0, 0, 1, 1, 0);
    b->draw(*root, &shift);
    expectRegion(
        b, [](int x, int y) { return x >= 4 && x < 8 && y >= 1 && y < 3; }, 0x80FF0000u, 0);
}

TEST(DisplayObjectDraw, QuarterTurnOfASprite) {
    auto s = qdr::make<Sprite>();
    s->get_graphics()->beginFill(0x0000FF);
    s->get_graphics()->drawRect(0, 0, 3, 1); // a 3 x 1 bar
    Matrix m;
    // The turn maps the bar to x -1 to 0 and y 0 to 3, so the translation must come after it to
    // bring the bar back onto the canvas. The cosine of this angle is not exactly 0 in floating
    // point, yet the pixels must still come out fully covered.
    m.rotate(std::numbers::pi / 2);
    m.translate(1, 0); // turns into a 1 x 3 bar at x = 0
    auto b = canvas(3, 3);
    b->draw(*s, &m);
    expectRegion(
        b, [](int x, int) { return x == 0; }, 0xFF0000FFu, 0);
}

TEST(DisplayObjectDraw, StrokesLieOverTheirFill) {
    auto s = qdr::make<Sprite>();
    auto g = s->get_graphics();
    g->beginFill(0xFF0000);
    // A line of width 2 is centred on the rectangle's edge, so the left side at x 2 paints columns
    // 1 and 2, and the plain fill starts at column 3.
    g->lineStyle(2, 0x00FF00, 1, false, "normal", "none", "miter");
    g->drawRect(2, 2, 6, 6);
    g->endFill();
    auto b = canvas(10, 10);
    b->draw(*s);
    EXPECT_EQ(px(b, 1, 4), 0xFF00FF00u); // outer half of the line
    EXPECT_EQ(px(b, 2, 4), 0xFF00FF00u); // inner half, over the fill
    EXPECT_EQ(px(b, 4, 4), 0xFFFF0000u); // fill
    // The mitre fills this corner pixel completely; a round or bevelled join would cover only part
    // of it.
    EXPECT_EQ(px(b, 1, 1), 0xFF00FF00u); // mitred corner
    EXPECT_EQ(px(b, 0, 4), 0u);

    // An open polyline is stroked open but filled closed.
    auto open = qdr::make<Shape>();
    open->get_graphics()->beginFill(0x0000FF);
    open->get_graphics()->lineStyle(1, 0xFFFFFF, 1, false, "normal", "none");
    // At y 0.5 a line of width 1 covers exactly row 0, which keeps that row free of partial
    // coverage.
    open->get_graphics()->moveTo(0, 0.5);
    open->get_graphics()->lineTo(8, 0.5);
    open->get_graphics()->lineTo(8, 8);
    open->get_graphics()->endFill();
    auto o = canvas(10, 10);
    o->draw(*open);
    EXPECT_EQ(px(o, 4, 0), 0xFFFFFFFFu);
    EXPECT_EQ(px(o, 6, 3), 0xFF0000FFu);             // inside the closed triangle
    // The closing edge runs from (0, 0.5) to (8, 8) and crosses this pixel, so its alpha is
    // partial and is masked off. A white line there would add red and green to the blue.
    EXPECT_EQ(px(o, 4, 4) & 0x00FFFFFFu, 0x0000FFu); // the closing diagonal has no line
}

TEST(DisplayObjectDraw, BitmapChildrenAndBitmapFills) {
    auto pattern = qdr::make<BitmapData>(2, 1, true, static_cast<std::int32_t>(0xFFFF0000u));
    pattern->setPixel32(1, 0, static_cast<std::int32_t>(0xFF0000FFu));

    auto root = qdr::make<Sprite>();
    auto bm = qdr::make<platform::Bitmap>(pattern);
    bm->set_y(1);
    root->addChild(bm);
    auto filled = qdr::make<Shape>();
    filled->get_graphics()->beginBitmapFill(pattern); // repeats
    filled->get_graphics()->drawRect(0, 0, 5, 1);
    root->addChild(filled);
    auto b = canvas(5, 2);
    b->draw(*root);
    const std::uint32_t row0[] = {0xFFFF0000u, 0xFF0000FFu, 0xFFFF0000u, 0xFF0000FFu, 0xFFFF0000u};
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(px(b, x, 0), row0[x]) << x;
    }
    EXPECT_EQ(px(b, 0, 1), 0xFFFF0000u);
    EXPECT_EQ(px(b, 1, 1), 0xFF0000FFu);
    // The bitmap child is 2 pixels wide and, unlike the fill above it, does not repeat.
    EXPECT_EQ(px(b, 2, 1), 0u);

    // Without repeat the edge pixels extend.
    auto edge = qdr::make<Shape>();
    // The shift puts the pattern's red pixel at x 1 and its blue one at x 2, so red extends left
    // to x 0 and blue extends right over x 3 and 4.
    Matrix at(1, 0, 0, 1, 1, 0);
    edge->get_graphics()->beginBitmapFill(pattern, &at, false);
    edge->get_graphics()->drawRect(0, 0, 5, 1);
    auto e = canvas(5, 1);
    e->draw(*edge);
    const std::uint32_t extended[] = {0xFFFF0000u, 0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu};
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(px(e, x, 0), extended[x]) << x;
    }
}

TEST(DisplayObjectDraw, BlendAndColourTransformApplyToTheWholeSource) {
    auto s = qdr::make<Sprite>();
    s->get_graphics()->beginFill(0x808080);
    s->get_graphics()->drawRect(0, 0, 2, 1);
    s->get_graphics()->beginFill(0x808080);
    s->get_graphics()->drawRect(1, 0, 2, 1); // overlaps pixel 1
    auto b = canvas(4, 1, 0xFF101010u);
    b->draw(*s, nullptr, nullptr, BlendMode::ADD);
    EXPECT_EQ(px(b, 0, 0), 0xFF909090u);
    // The source is flattened first and then blended, so 0x80 plus 0x10 gives 0x90 here too.
    // Adding each rectangle separately would overflow the channel and end at 0xFF.
    EXPECT_EQ(px(b, 1, 0), 0xFF909090u); // added once, not twice
    EXPECT_EQ(px(b, 3, 0), 0xFF101010u);

    auto c = canvas(4, 1, 0);
    ColorTransform half(1, 1, 1, 0.5);
    c->draw(*s, nullptr, &half);
    // Halving each rectangle on its own would build up about 0.75 alpha in the overlap instead of
    // 0.5.
    EXPECT_EQ(px(c, 1, 0), 0x80808080u); // the overlap is not darker than the rest
    EXPECT_EQ(px(c, 0, 0), 0x80808080u);
}

TEST(DisplayObjectDraw, ClipRectAndScrollRect) {
    auto s = qdr::make<Sprite>();
    s->get_graphics()->beginFill(0xFFFFFF);
    s->get_graphics()->drawRect(0, 0, 8, 8);
    auto b = canvas(8, 8);
    Rectangle clip(2, 2, 3, 3);
    b->draw(*s, nullptr, nullptr, BlendMode::NORMAL, &clip);
    expectRegion(
        b, [](int x, int y) { return x >= 2 && x < 5 && y >= 2 && y < 5; }, 0xFFFFFFFFu, 0);

    // A child with a scroll rectangle shows only that part of itself, moved to its origin.
    auto root = qdr::make<Sprite>();
    auto child = qdr::make<Sprite>();
    child->get_graphics()->beginFill(0x00FF00);
    child->get_graphics()->drawRect(0, 0, 8, 8);
    // The window covers x 4 to 6 and y 4 to 7 of the child. Its corner lands on the child's
    // position (1, 0), so the visible part fills x 1 to 3 and y 0 to 3.
    child->set_scrollRect(Rectangle(4, 4, 2, 3));
    child->set_x(1);
    root->addChild(child);
    auto d = canvas(8, 8);
    d->draw(*root);
    expectRegion(
        d, [](int x, int y) { return x >= 1 && x < 3 && y < 3; }, 0xFF00FF00u, 0);
}

TEST(DisplayObjectDraw, CirclesAreAntialiasedDiscs) {
    auto s = qdr::make<Shape>();
    s->get_graphics()->beginFill(0xFFFFFF);
    s->get_graphics()->drawCircle(8, 8, 6);
    auto b = canvas(16, 16);
    b->draw(*s);
    double area = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Alpha over 255 is the covered share of a white pixel, so the sum estimates the
            // disc's area, about 113.1 for a radius of 6. The tolerance of 0.6 is roughly half a
            // percent.
            area += (px(b, x, y) >> 24) / 255.0;
        }
    }
    EXPECT_NEAR(area, std::numbers::pi * 36, 0.6);
    EXPECT_EQ(px(b, 8, 8), 0xFFFFFFFFu);
    EXPECT_EQ(px(b, 0, 0), 0u);
    const std::uint32_t edge = px(b, 2, 8) >> 24; // x 2..3 holds the boundary at 2
    EXPECT_GT(edge, 0u);
}
