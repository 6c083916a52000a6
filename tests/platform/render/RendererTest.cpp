// Real rendering through an offscreen GL context: draw, read the pixels back, probe them.
// Long: the read-back cases share one GL window and its probes.
#include "platform/render/Renderer.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/ImageCodec.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Tilesheet.h"
#include "platform/filters/ShaderFilter.h"
#include "platform/render/DrawList.h"
#include "platform/render/DrawListBuilder.h"
#include "platform/render/GLApi.h"
#include "platform/render/GLBackend.h"
#include "platform/render/GlslDialect.h"
#include "platform/render/TexturePixels.h"
#include "platform/render/VectorCache.h"
#include "platform/system/Application.h"
#include "platform/system/Lib.h"
#include "platform/text/Font.h"
#include "platform/text/TextField.h"
#include "tests/support/TestWindow.h"
#include "tests/support/TraceCapture.h"

#include "core/QdrAssert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace platform;

namespace {

Application& app() {
    return testWindow(256, 256);
}

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        Lib::current()->removeChildren();
        Lib::current()->get_graphics()->clear();
        root = qdr::make<Sprite>();
        Lib::current()->addChild(root);
    }
    void TearDown() override {
        Lib::current()->removeChildren();
        app().renderer()->set_scissorClipping(true);
    }

    // Draws the stage and returns the whole frame.
    void frame() {
        app().renderStage();
        w = app().stage().get_stageWidth();
        h = app().stage().get_stageHeight();
        pixels = app().readPixels(0, 0, w, h);
    }
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                      static_cast<std::size_t>(x)] &
               0xFFFFFF;
    }
    static qdr::Ref<BitmapData> solid(int bw, int bh, std::uint32_t argb) {
        return qdr::make<BitmapData>(bw, bh, true, static_cast<std::int32_t>(argb));
    }
    // One tile record [tx, ty, rect, a, b, c, d, alpha] of a whole sheet.
    static std::vector<double> record(double tx, double ty, double rw, double rh, double a, double b,
                                      double c, double d, double alpha) {
        return {tx, ty, 0, 0, rw, rh, a, b, c, d, alpha};
    }
    static constexpr int kFlags = Tilesheet::TILE_TRANS_2x2 | Tilesheet::TILE_RECT | Tilesheet::TILE_ALPHA;

    qdr::Ref<Sprite> root;
    std::vector<std::uint32_t> pixels;
    // The last draw's vertices, as floats.
    std::vector<float> vertices;
    int w = 0;
    int h = 0;
};

// Channel within `tol` of the expected value.
::testing::AssertionResult near(std::uint32_t got, std::uint32_t want, int tol = 2) {
    for (int shift : {16, 8, 0}) {
        const int g = static_cast<int>((got >> shift) & 0xFF);
        const int e = static_cast<int>((want >> shift) & 0xFF);
        if (std::abs(g - e) > tol) {
            return ::testing::AssertionFailure() << std::hex << "got 0x" << got << ", want 0x" << want;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(RendererTest, ClearsToTheStageColour) {
    app().stage().set_color(0x336699);
    frame();
    EXPECT_TRUE(near(at(10, 10), 0x336699));
    app().stage().set_color(0);
}

TEST_F(RendererTest, TilesLandOnTheirPixelsRotatedScaledTintedFadedAndAdded) {
    auto sheet = qdr::make<Tilesheet>(solid(10, 10, 0xFFFF0000));
    // Plain: 10x10 at (20, 20).
    std::vector<double> data = record(20, 20, 10, 10, 1, 0, 0, 1, 1);
    // Scaled x3 horizontally at (40, 20): covers x 40..70.
    auto more = record(40, 20, 10, 10, 3, 0, 0, 1, 1);
    data.insert(data.end(), more.begin(), more.end());
    // Quarter turn about its origin at (100, 20): covers x 90..100, y 20..30.
    more = record(100, 20, 10, 10, 0, 1, -1, 0, 1);
    data.insert(data.end(), more.begin(), more.end());
    // Faded to half at (120, 20) over black: 0x80 red.
    more = record(120, 20, 10, 10, 1, 0, 0, 1, 0.5);
    data.insert(data.end(), more.begin(), more.end());
    root->get_graphics()->drawTiles(sheet, data, false, kFlags, static_cast<int>(data.size()));
    frame();
    EXPECT_TRUE(near(at(20, 20), 0xFF0000));
    EXPECT_TRUE(near(at(29, 29), 0xFF0000));
    EXPECT_TRUE(near(at(30, 25), 0x000000));
    EXPECT_TRUE(near(at(69, 25), 0xFF0000));
    EXPECT_TRUE(near(at(70, 25), 0x000000));
    EXPECT_TRUE(near(at(90, 20), 0xFF0000));
    EXPECT_TRUE(near(at(99, 29), 0xFF0000));
    EXPECT_TRUE(near(at(100, 25), 0x000000));
    EXPECT_TRUE(near(at(89, 25), 0x000000));
    EXPECT_TRUE(near(at(125, 25), 0x800000));
}

TEST_F(RendererTest, RotationByFortyFiveDegreesCoversTheDiamond) {
    auto sheet = qdr::make<Tilesheet>(solid(20, 20, 0xFF00FF00));
    const double k = std::sqrt(0.5);
    // Square of side 20 rotated 45 degrees about its top-left corner at (100, 100).
    auto data = record(100, 100, 20, 20, k, k, -k, k, 1);
    root->get_graphics()->drawTiles(sheet, data, false, kFlags);
    frame();
    EXPECT_TRUE(near(at(100, 110), 0x00FF00)); // centre line
    EXPECT_TRUE(near(at(100, 125), 0x00FF00)); // middle of the diamond
    EXPECT_TRUE(near(at(114, 112), 0x000000)); // outside its right edge
    EXPECT_TRUE(near(at(86, 112), 0x000000));  // outside its left edge
    EXPECT_TRUE(near(at(100, 98), 0x000000));  // above the top corner
}

TEST_F(RendererTest, TintsMultiplyPerTileAndAddBlendsOnWhatIsBelow) {
    auto sheet = qdr::make<Tilesheet>(solid(10, 10, 0xFFFFFFFF));
    // Coloured records: [tx, ty, rect, a, b, c, d, r, g, b, alpha].
    std::vector<double> tinted = {10, 60, 0, 0, 10, 10, 1, 0, 0, 1, 0.5, 1, 0.25, 1};
    root->get_graphics()->drawTiles(sheet, tinted, false, kFlags | Tilesheet::TILE_RGB);
    // Red below, then green ADDed over half of it: yellow where they overlap.
    auto red = qdr::make<Tilesheet>(solid(10, 10, 0xFFFF0000));
    auto green = qdr::make<Tilesheet>(solid(10, 10, 0xFF00FF00));
    root->get_graphics()->drawTiles(red, record(40, 60, 10, 10, 1, 0, 0, 1, 1), false, kFlags);
    root->get_graphics()->drawTiles(green, record(45, 60, 10, 10, 1, 0, 0, 1, 1), false,
                                    kFlags | Tilesheet::TILE_BLEND_ADD);
    frame();
    EXPECT_TRUE(near(at(15, 65), 0x80FF40));
    EXPECT_TRUE(near(at(42, 65), 0xFF0000));
    EXPECT_TRUE(near(at(47, 65), 0xFFFF00));
    EXPECT_TRUE(near(at(52, 65), 0x00FF00));
}

TEST_F(RendererTest, MultiplyScreenAndSubtractBlends) {
    auto grey = qdr::make<Tilesheet>(solid(10, 10, 0xFF808080));
    auto base = qdr::make<Tilesheet>(solid(30, 10, 0xFFC04020));
    root->get_graphics()->drawTiles(base, record(10, 100, 30, 10, 1, 0, 0, 1, 1), false, kFlags);
    root->get_graphics()->drawTiles(grey, record(10, 100, 10, 10, 1, 0, 0, 1, 1), false,
                                    kFlags | Tilesheet::TILE_BLEND_MULTIPLY);
    root->get_graphics()->drawTiles(grey, record(20, 100, 10, 10, 1, 0, 0, 1, 1), false,
                                    kFlags | Tilesheet::TILE_BLEND_SCREEN);
    root->get_graphics()->drawTiles(grey, record(30, 100, 10, 10, 1, 0, 0, 1, 1), false,
                                    kFlags | Tilesheet::TILE_BLEND_SUBTRACT);
    frame();
    EXPECT_TRUE(near(at(15, 105), 0x602010, 3));
    EXPECT_TRUE(near(at(25, 105), 0xE0A090, 3));
    EXPECT_TRUE(near(at(35, 105), 0x400000, 3));
}

TEST_F(RendererTest, DisplayObjectTransformAlphaAndColourTransformCompose) {
    auto child = qdr::make<Sprite>();
    child->set_x(50);
    child->set_y(150);
    child->set_scaleX(2);
    child->set_alpha(0.5);
    ColorTransform ct;
    ct.greenMultiplier = 0;
    child->setColorTransform(ct);
    root->addChild(child);
    auto sheet = qdr::make<Tilesheet>(solid(10, 10, 0xFFFFFFFF));
    child->get_graphics()->drawTiles(sheet, record(0, 0, 10, 10, 1, 0, 0, 1, 1), false, kFlags);
    frame();
    EXPECT_TRUE(near(at(51, 151), 0x800080));
    EXPECT_TRUE(near(at(69, 159), 0x800080));
    EXPECT_TRUE(near(at(71, 155), 0x000000));
    // Alpha is unclamped: twice the parent's 0.5 gives full strength.
    child->set_alpha(2);
    root->set_alpha(0.5);
    frame();
    EXPECT_TRUE(near(at(55, 155), 0xFF00FF));
    root->set_alpha(1);
    child->set_visible(false);
    frame();
    EXPECT_TRUE(near(at(55, 155), 0x000000));
}

TEST_F(RendererTest, RotatedScrollRectClipsExactly) {
    // A 40x20 window onto a larger red field, rotated a quarter turn: it covers x 60..80, y 200..240.
    auto view = qdr::make<Sprite>();
    view->set_x(80);
    view->set_y(200);
    view->set_rotation(90);
    view->set_scrollRect(Rectangle(10, 10, 40, 20));
    root->addChild(view);
    auto sheet = qdr::make<Tilesheet>(solid(100, 100, 0xFFFF0000));
    view->get_graphics()->drawTiles(sheet, record(0, 0, 100, 100, 1, 0, 0, 1, 1), false, kFlags);
    frame();
    EXPECT_TRUE(near(at(60, 200), 0xFF0000));
    EXPECT_TRUE(near(at(79, 239), 0xFF0000));
    EXPECT_TRUE(near(at(59, 220), 0x000000));
    EXPECT_TRUE(near(at(80, 220), 0x000000));
    EXPECT_TRUE(near(at(70, 199), 0x000000));
    EXPECT_TRUE(near(at(70, 240), 0x000000));
}

// A scale tween gives the scrolled view a new surface size every frame: the pool keeps a few and lets the
// rest go, and a view that stops drawing leaves nothing behind.
TEST_F(RendererTest, OffscreenSurfacePoolStaysSmallAndEmptiesWhenIdle) {
    auto view = qdr::make<Sprite>();
    view->set_scrollRect(Rectangle(0, 0, 40, 20));
    root->addChild(view);
    auto sheet = qdr::make<Tilesheet>(solid(100, 100, 0xFFFF0000));
    view->get_graphics()->drawTiles(sheet, record(0, 0, 100, 100, 1, 0, 0, 1, 1), false, kFlags);
    Renderer& renderer = *app().renderer();
    std::size_t most = 0;
    for (int i = 0; i < 40; ++i) {
        view->set_scaleX(1 + i * 0.1);
        frame();
        most = std::max(most, renderer.offscreenSurfaceSizes().size());
    }
    EXPECT_LE(most, 8u);
    EXPECT_TRUE(near(at(2, 2), 0xFF0000));
    root->removeChild(view);
    for (int i = 0; i < 31; ++i) {
        frame();
    }
    EXPECT_TRUE(renderer.offscreenSurfaceSizes().empty());
}

// The surface of a scroll rectangle may be as large as the context allows, not a fixed 4096.
TEST_F(RendererTest, OffscreenSurfaceSizeIsBoundByTheContext) {
    Renderer& renderer = *app().renderer();
    GLint maxTexture = 0;
    GLApi::get().GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    EXPECT_LE(Renderer::surfaceSizeLimit(), maxTexture);
    if (Renderer::surfaceSizeLimit() < 4800) {
        GTEST_SKIP() << "this context's surfaces are smaller than the case needs";
    }
    // An axis-aligned view clips with a scissor and needs no surface: the surface path is the one tested.
    renderer.set_scissorClipping(false);
    // Scaled 8 times on y, so the surface takes 8 pixels per unit on both axes: 600 units are 4800.
    auto view = qdr::make<Sprite>();
    view->set_scaleY(8);
    view->set_scrollRect(Rectangle(0, 0, 600, 10));
    root->addChild(view);
    auto sheet = qdr::make<Tilesheet>(solid(100, 100, 0xFF00FF00));
    view->get_graphics()->drawTiles(sheet, record(0, 0, 100, 100, 1, 0, 0, 1, 1), false, kFlags);
    frame();
    ASSERT_EQ(renderer.offscreenSurfaceSizes().size(), 1u);
    EXPECT_EQ(renderer.offscreenSurfaceSizes()[0], std::make_pair(4800, 80));
    EXPECT_TRUE(near(at(50, 40), 0x00FF00));
    EXPECT_TRUE(near(at(150, 40), 0x000000));
}

TEST_F(RendererTest, ShaderFailuresCarryTheirLog) {
    const char* vs = "#version 330 core\nout vec2 vMissing; void main() { vMissing = vec2(0); "
                     "gl_Position = vec4(0); }";
    // Compiles, but a program needs a main in every stage.
    const char* fsWithoutMain = "#version 330 core\nout vec4 o; vec4 shade() { return vec4(1); }";
    const char* fsBroken = "#version 330 core\nout vec4 o; void main() { o = nothing; }";
    const struct {
        const char* fragment;
        const char* what;
    } cases[] = {{fsWithoutMain, "Renderer: shader program does not link: "},
                 {fsBroken, "Renderer: shader does not compile: "}};
    for (const auto& c : cases) {
        try {
            Renderer::linkProgram(vs, c.fragment);
            ADD_FAILURE() << c.what;
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind(c.what, 0), 0u) << message;
            EXPECT_GT(message.size(), std::string(c.what).size()) << "no log in: " << message;
        }
    }
}

TEST_F(RendererTest, ScrollRectOffsetsItsContent) {
    // A green 10x10 square at (30, 30) inside a window starting at (25, 25): it shows at (5, 5).
    auto view = qdr::make<Sprite>();
    view->set_x(100);
    view->set_y(100);
    view->set_scrollRect(Rectangle(25, 25, 20, 20));
    root->addChild(view);
    view->get_graphics()->beginFill(0x00FF00);
    view->get_graphics()->drawRect(30, 30, 10, 10);
    view->get_graphics()->endFill();
    frame();
    EXPECT_TRUE(near(at(105, 105), 0x00FF00));
    EXPECT_TRUE(near(at(114, 114), 0x00FF00));
    EXPECT_TRUE(near(at(104, 104), 0x000000));
    EXPECT_TRUE(near(at(116, 116), 0x000000));
}

TEST_F(RendererTest, HugeInfiniteAndNaNSizesAreHeldWithinTheSurfaceLimits) {
    // Sizes from game code reach the offscreen surface and the vector cache; out-of-range values are held
    // at the limits (or skipped) instead of being cast to int.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double side : {1e12, inf}) {
        auto view = qdr::make<Sprite>();
        view->set_scrollRect(Rectangle(0, 0, side, side));
        view->get_graphics()->beginFill(0x00FF00);
        view->get_graphics()->drawRect(0, 0, 10, 10);
        root->addChild(view);
    }
    auto scaled = qdr::make<Sprite>();
    scaled->set_scrollRect(Rectangle(0, 0, 10, 10));
    scaled->set_scaleX(nan);
    root->addChild(scaled);
    for (double side : {1e12, inf}) {
        auto shape = qdr::make<Shape>();
        shape->get_graphics()->beginFill(0xFF0000);
        shape->get_graphics()->drawCircle(0, 0, side);
        root->addChild(shape);
    }
    auto marker = qdr::make<Shape>();
    marker->get_graphics()->beginFill(0x0000FF);
    marker->get_graphics()->drawCircle(200, 200, 5);
    root->addChild(marker);
    frame();
    EXPECT_TRUE(near(at(200, 200), 0x0000FF));
}

TEST_F(RendererTest, BitmapChangedInPlaceShowsInTheNextFrame) {
    auto data = solid(8, 8, 0xFF0000FF);
    auto bmp = qdr::make<Bitmap>(data);
    bmp->set_x(200);
    bmp->set_y(200);
    root->addChild(bmp);
    frame();
    EXPECT_TRUE(near(at(203, 203), 0x0000FF));
    data->setPixel32(3, 3, static_cast<std::int32_t>(0xFFFFFF00u));
    frame();
    EXPECT_TRUE(near(at(203, 203), 0xFFFF00));
    EXPECT_TRUE(near(at(204, 204), 0x0000FF));
    // Also through a tile sheet over the same bitmap.
    root->removeChild(bmp);
    auto sheet = qdr::make<Tilesheet>(data);
    root->get_graphics()->drawTiles(sheet, record(200, 200, 8, 8, 1, 0, 0, 1, 1), false, kFlags);
    data->fillRect(Rectangle(0, 0, 8, 8), static_cast<std::int32_t>(0xFF00FF00u));
    frame();
    EXPECT_TRUE(near(at(203, 203), 0x00FF00));
}

TEST_F(RendererTest, FilledTriangleAndRectCoverWhatTheyShould) {
    auto g = root->get_graphics();
    g->beginFill(0xFFFFFF);
    g->drawRect(10, 180, 30, 20);
    g->endFill();
    // Right triangle (50,180) (90,180) (50,220).
    const double v[] = {50, 180, 90, 180, 50, 220};
    const int idx[] = {0, 1, 2};
    g->beginFill(0x00FFFF);
    g->drawTriangles(v, idx);
    g->endFill();
    frame();
    EXPECT_TRUE(near(at(10, 180), 0xFFFFFF));
    EXPECT_TRUE(near(at(39, 199), 0xFFFFFF));
    EXPECT_TRUE(near(at(40, 190), 0x000000));
    EXPECT_TRUE(near(at(25, 200), 0x000000));
    EXPECT_TRUE(near(at(55, 185), 0x00FFFF));
    EXPECT_TRUE(near(at(60, 200), 0x00FFFF));
    EXPECT_TRUE(near(at(75, 205), 0x000000)); // beyond the hypotenuse
}

// Triangles leave a vertex count that is no whole number of quads; quads after them, quads batched with
// them and a batch larger than any before must all still land where they belong.
TEST_F(RendererTest, TrianglesAndQuadsMixInAnyOrder) {
    auto g = root->get_graphics();
    const int idx[] = {0, 1, 2};
    const double left[] = {50, 180, 90, 180, 50, 220};
    g->beginFill(0x00FFFF);
    g->drawTriangles(left, idx);
    g->endFill();
    g->drawTiles(qdr::make<Tilesheet>(solid(10, 10, 0xFFFF0000)), record(100, 100, 10, 10, 1, 0, 0, 1, 1),
                 false, kFlags);
    std::vector<double> many;
    for (int i = 0; i < 3000; ++i) {
        auto r = record(120 + i % 2 * 10, 100, 10, 10, 1, 0, 0, 1, 1);
        many.insert(many.end(), r.begin(), r.end());
    }
    g->drawTiles(qdr::make<Tilesheet>(solid(10, 10, 0xFF00FF00)), many, false, kFlags);
    g->beginFill(0xFFFFFF);
    g->drawRect(10, 10, 20, 20);
    g->endFill();
    const double right[] = {150, 180, 190, 180, 150, 220};
    g->beginFill(0xFFFF00);
    g->drawTriangles(right, idx);
    g->endFill();
    g->beginFill(0xFF00FF);
    g->drawRect(200, 10, 20, 20);
    g->endFill();
    frame();
    const std::pair<std::pair<int, int>, std::uint32_t> probes[] = {
        {{55, 185}, 0x00FFFF},  {{75, 205}, 0x000000},  {{105, 105}, 0xFF0000}, {{125, 105}, 0x00FF00},
        {{135, 105}, 0x00FF00}, {{145, 105}, 0x000000}, {{15, 15}, 0xFFFFFF},   {{40, 15}, 0x000000},
        {{155, 185}, 0xFFFF00}, {{185, 215}, 0x000000}, {{205, 15}, 0xFF00FF},  {{225, 15}, 0x000000},
    };
    for (const auto& [p, rgb] : probes) {
        EXPECT_TRUE(near(at(p.first, p.second), rgb)) << p.first << "," << p.second;
    }
    EXPECT_EQ(app().renderer()->get_drawCalls(), 4);
    // The next frame, with the buffers already grown, is the same.
    frame();
    for (const auto& [p, rgb] : probes) {
        EXPECT_TRUE(near(at(p.first, p.second), rgb)) << p.first << "," << p.second;
    }
}

TEST_F(RendererTest, VectorShapesAreRasterised) {
    auto shape = qdr::make<Shape>();
    root->addChild(shape);
    auto g = shape->get_graphics();
    g->beginFill(0xFF00FF);
    g->drawCircle(150, 150, 20);
    g->endFill();
    g->beginFill(0xFFFF00);
    g->moveTo(200, 130);
    g->lineTo(240, 130);
    g->lineTo(220, 170);
    g->endFill();
    frame();
    EXPECT_TRUE(near(at(150, 150), 0xFF00FF));
    EXPECT_TRUE(near(at(150, 133), 0xFF00FF));
    EXPECT_TRUE(near(at(134, 134), 0x000000));
    EXPECT_TRUE(near(at(220, 140), 0xFFFF00));
    EXPECT_TRUE(near(at(205, 160), 0x000000));
    // A changed list draws anew.
    g->clear();
    g->beginFill(0x00FF00);
    g->drawEllipse(130, 140, 40, 20);
    frame();
    EXPECT_TRUE(near(at(150, 150), 0x00FF00));
    EXPECT_TRUE(near(at(150, 133), 0x000000));
}

// A Graphics made where a freed one lived, with as many edits, is a different drawing: the cache must
// not hand back the old raster (a blue circle drawn red).
TEST_F(RendererTest, VectorCacheTellsANewGraphicsAtAFreedOnesAddressFromTheOld) {
    VectorCache cache;
    // The concrete class qdr::make allocates, held in place so that the second lands where the first was.
    std::optional<qdr::detail::Shared<Graphics>> slot(std::in_place);
    const Graphics* first = &*slot;
    slot->beginFill(0x0000FF);
    slot->drawCircle(8, 8, 6);
    const VectorCache::Entry* e = cache.get(*slot, 0, 2, Matrix(), 1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(static_cast<std::uint32_t>(e->raster->getPixel32(8, 8)), 0xFF0000FFu);
    const std::uint64_t oldVersion = slot->get_version();

    slot.reset();
    slot.emplace();
    ASSERT_EQ(&*slot, first);
    slot->beginFill(0xFF0000);
    slot->drawCircle(8, 8, 6);
    EXPECT_NE(slot->get_version(), oldVersion);
    e = cache.get(*slot, 0, 2, Matrix(), 2);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(static_cast<std::uint32_t>(e->raster->getPixel32(8, 8)), 0xFFFF0000u);
}

// One replay of the command list: a display object gives the same pixels on screen as drawn into a bitmap
// (antialiased edges, strokes from the pen, strokes over their fill, bitmap fills inside their path).
TEST_F(RendererTest, VectorDrawingLooksTheSameOnScreenAndInABitmap) {
    auto shape = qdr::make<Shape>();
    shape->set_x(10);
    shape->set_y(20);
    root->addChild(shape);
    auto g = shape->get_graphics();
    g->beginFill(0x2040FF);
    g->drawCircle(40, 40, 25.5);
    g->lineStyle(3, 0xFF2020);
    g->lineTo(90, 70);
    g->lineTo(30, 95);
    g->endFill();
    g->lineStyle();
    auto checker = solid(4, 4, 0xFF00FF00);
    checker->fillRect(Rectangle(0, 0, 2, 2), static_cast<std::int32_t>(0xFFFFFF00u));
    g->beginBitmapFill(checker);
    g->drawEllipse(100, 10, 60, 35);
    g->endFill();
    g->lineStyle(2, 0xFFFFFF, 0.5);
    g->moveTo(110, 90);
    g->curveTo(150, 60, 170, 110);
    frame();

    auto bitmap = solid(w, h, 0xFF000000);
    bitmap->draw(*root);
    int differing = 0;
    for (int y = 0; y < 140; ++y) {
        for (int x = 0; x < 200; ++x) {
            const std::uint32_t want = static_cast<std::uint32_t>(bitmap->getPixel32(x, y)) & 0xFFFFFF;
            if (!near(at(x, y), want)) {
                if (++differing <= 5) {
                    ADD_FAILURE() << "(" << x << ", " << y << ") " << near(at(x, y), want).message();
                }
            }
        }
    }
    EXPECT_EQ(differing, 0);
    // The drawing is there at all: inside the circle, on the stroke, and off the ellipse's corner.
    EXPECT_TRUE(near(at(50, 60), 0x2040FF));
    EXPECT_TRUE(near(at(111, 14), 0x000000));
}

TEST_F(RendererTest, SmoothingIsChosenPerCall) {
    // A 2 x 1 sheet, black then white, stretched ten times: nearest keeps a hard edge, linear blends.
    auto data = qdr::make<BitmapData>(2, 1, true, static_cast<std::int32_t>(0xFF000000u));
    data->setPixel32(1, 0, static_cast<std::int32_t>(0xFFFFFFFFu));
    auto sheet = qdr::make<Tilesheet>(data);
    root->get_graphics()->drawTiles(sheet, record(0, 230, 2, 1, 10, 0, 0, 10, 1), false, kFlags);
    root->get_graphics()->drawTiles(sheet, record(40, 230, 2, 1, 10, 0, 0, 10, 1), true, kFlags);
    frame();
    EXPECT_TRUE(near(at(9, 235), 0x000000));
    EXPECT_TRUE(near(at(10, 235), 0xFFFFFF));
    const std::uint32_t mid = at(50, 235) & 0xFF;
    EXPECT_GT(mid, 0x40u);
    EXPECT_LT(mid, 0xC0u);
}

TEST_F(RendererTest, ColourOffsetsAndDisposedBitmaps) {
    auto data = solid(10, 10, 0xFF204080);
    auto bmp = qdr::make<Bitmap>(data);
    bmp->set_x(150);
    bmp->set_y(230);
    ColorTransform ct;
    ct.redOffset = 64;
    ct.blueMultiplier = 0.5;
    bmp->get_transform()->set_colorTransform(ct);
    root->addChild(bmp);
    frame();
    EXPECT_TRUE(near(at(155, 235), 0x604040));
    data->dispose();
    frame();
    EXPECT_TRUE(near(at(155, 235), 0x000000));
}

TEST_F(RendererTest, BatchesDrawsOfOneSheetIntoOneCall) {
    auto sheet = qdr::make<Tilesheet>(solid(4, 4, 0xFFFFFFFF));
    std::vector<double> data;
    for (int i = 0; i < 100; ++i) {
        auto r = record(i % 10 * 5, i / 10 * 5, 4, 4, 1, 0, 0, 1, 1);
        data.insert(data.end(), r.begin(), r.end());
    }
    root->get_graphics()->drawTiles(sheet, data, false, kFlags);
    root->get_graphics()->drawTiles(sheet, data, false, kFlags);
    frame();
    EXPECT_EQ(app().renderer()->get_drawCalls(), 1);
}

// Multipliers above 1 brighten the straight colour up to full, with or without an offset, whether they
// come from the object's colour transform or from the tile records.
TEST_F(RendererTest, MultipliersAboveOneBrightenTheStraightColour) {
    auto data = solid(10, 10, 0xFF604020);
    auto bmp = qdr::make<Bitmap>(data);
    bmp->set_x(10);
    bmp->set_y(200);
    bmp->get_transform()->set_colorTransform(ColorTransform(2, 0.5, 4, 1));
    root->addChild(bmp);
    auto faded = qdr::make<Bitmap>(data);
    faded->set_x(30);
    faded->set_y(200);
    faded->get_transform()->set_colorTransform(ColorTransform(2, 0.5, 4, 0.5));
    root->addChild(faded);
    auto sheet = qdr::make<Tilesheet>(data);
    const std::vector<double> tinted = {50, 200, 0, 0, 10, 10, 1, 0, 0, 1, 2, 0.5, 4, 1};
    root->get_graphics()->drawTiles(sheet, tinted, false, kFlags | Tilesheet::TILE_RGB);
    frame();
    EXPECT_TRUE(near(at(15, 205), 0xC02080));
    EXPECT_TRUE(near(at(35, 205), 0x601040));
    EXPECT_TRUE(near(at(55, 205), 0xC02080));
}

// A camera as the engine builds one: a sprite placed on the stage, a child holding the scroll rectangle
// centred on it, and under that the canvas, zoomed about the centre.
struct TestCamera {
    qdr::Ref<Sprite> flash = qdr::make<Sprite>();
    qdr::Ref<Sprite> view = qdr::make<Sprite>();
    qdr::Ref<Sprite> canvas = qdr::make<Sprite>();
    TestCamera(Sprite& parent, double x, double y, double width, double height, double zoom) {
        flash->set_x(x + width / 2);
        flash->set_y(y + height / 2);
        view->set_x(-width / 2);
        view->set_y(-height / 2);
        view->set_scrollRect(Rectangle(0, 0, width, height));
        canvas->set_x((zoom - 1) * width * -0.5);
        canvas->set_y((zoom - 1) * height * -0.5);
        canvas->set_scaleX(zoom);
        canvas->set_scaleY(zoom);
        parent.addChild(flash);
        flash->addChild(view);
        view->addChild(canvas);
    }
};

bool hasSurface(const Renderer& r, int width, int height) {
    const auto sizes = r.offscreenSurfaceSizes();
    return std::find(sizes.begin(), sizes.end(), std::make_pair(width, height)) != sizes.end();
}

// The scissor and the offscreen surface give the same pixels for a camera with a scroll, a zoom and
// bounds: a background, opaque, faded, tinted and added tiles partly outside the view, and a nested view
// that reaches past the camera's edge.
TEST_F(RendererTest, ScissorAndSurfaceClipsGiveTheSamePixels) {
    TestCamera cam(*root, 30, 40, 122, 78, 2);
    auto g = cam.canvas->get_graphics();
    g->beginFill(0x203040);
    g->drawRect(0, 0, 122, 78);
    g->endFill();
    auto pattern = solid(8, 8, 0xFFFF8000);
    pattern->fillRect(Rectangle(0, 0, 4, 4), static_cast<std::int32_t>(0x80FFFFFFu));
    pattern->fillRect(Rectangle(4, 4, 4, 4), static_cast<std::int32_t>(0xFF0040FFu));
    auto sheet = qdr::make<Tilesheet>(pattern);
    // The scroll: the world moved by (-14.3, -6) in canvas units (no pixel centre on a texel edge).
    std::vector<double> data;
    auto tile = [&](double x, double y, double alpha) {
        auto r = record(x - 14.3, y - 6, 8, 8, 1.5, 0, 0, 1.5, alpha);
        data.insert(data.end(), r.begin(), r.end());
    };
    for (int i = 0; i < 12; ++i) {
        tile(-8 + i * 12, -4 + i * 7, i % 3 == 0 ? 0.5 : 1);
    }
    g->drawTiles(sheet, data, false, kFlags);
    const std::vector<double> tinted = {40, 30, 0, 0, 8, 8, 2, 0, 0, 2, 0.25, 1, 0.5, 0.75};
    g->drawTiles(sheet, tinted, false, kFlags | Tilesheet::TILE_RGB);
    g->drawTiles(sheet, record(60, 20, 8, 8, 3, 0, 0, 3, 1), false, kFlags | Tilesheet::TILE_BLEND_ADD);
    auto inner = qdr::make<Sprite>();
    inner->set_x(85);
    inner->set_y(45);
    inner->set_scrollRect(Rectangle(2, 2, 40, 20));
    inner->get_graphics()->beginFill(0x00FF00);
    inner->get_graphics()->drawRect(0, 0, 30, 30);
    cam.canvas->addChild(inner);

    Renderer& renderer = *app().renderer();
    frame();
    const std::vector<std::uint32_t> scissored = pixels;
    EXPECT_FALSE(hasSurface(renderer, 122, 78));
    renderer.set_scissorClipping(false);
    frame();
    renderer.set_scissorClipping(true);
    EXPECT_TRUE(hasSurface(renderer, 122, 78));
    int differing = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint32_t a = scissored[static_cast<std::size_t>(y * w + x)] & 0xFFFFFF;
            if (!near(a, at(x, y), 1) && ++differing <= 5) {
                ADD_FAILURE() << "(" << x << ", " << y << ") " << near(a, at(x, y), 1).message();
            }
        }
    }
    EXPECT_EQ(differing, 0);
    // It drew at all, inside the bounds only.
    EXPECT_TRUE(near(at(31, 117), 0x203040));
    EXPECT_TRUE(near(at(151, 41), 0x203040));
    EXPECT_TRUE(near(at(29, 60), 0x000000));
    EXPECT_TRUE(near(at(152, 60), 0x000000));
    EXPECT_TRUE(near(at(90, 39), 0x000000));
    EXPECT_TRUE(near(at(90, 118), 0x000000));
    EXPECT_TRUE(near(at(150, 100), 0x00FF00)); // the nested view, cut by the camera's right edge
    EXPECT_TRUE(near(at(152, 100), 0x000000));
}

// A camera's opaque background, cleared rather than drawn, leaves the same pixels as drawn, in any colour,
// over what was drawn before it in the view and under what comes after.
TEST_F(RendererTest, ClearedBackgroundsGiveTheSamePixelsAsDrawnOnes) {
    Renderer& renderer = *app().renderer();
    for (const std::uint32_t colour : {0x000000u, 0xFFFFFFu, 0x7F8081u, 0x01FE02u, 0x203040u}) {
        SCOPED_TRACE(colour);
        root->removeChildren();
        TestCamera cam(*root, 30, 40, 122, 78, 2);
        auto g = cam.canvas->get_graphics();
        g->drawTiles(qdr::make<Tilesheet>(solid(8, 8, 0xFFFF0000)), record(0, 0, 8, 8, 20, 0, 0, 20, 1),
                     false, kFlags);
        g->beginFill(colour);
        g->drawRect(-1, -1, 124, 80);
        g->endFill();
        g->drawTiles(qdr::make<Tilesheet>(solid(8, 8, 0x8000FF00)), record(10, 10, 8, 8, 1, 0, 0, 1, 1),
                     false, kFlags);
        frame();
        const std::vector<std::uint32_t> cleared = pixels;
        const auto& cmds = renderer.drawList().commands();
        EXPECT_TRUE(
            std::any_of(cmds.begin(), cmds.end(), [](const DrawList::Command& c) { return c.cover; }));
        renderer.set_coverClears(false);
        frame();
        renderer.set_coverClears(true);
        EXPECT_EQ(cleared, pixels);
        EXPECT_TRUE(near(at(31, 41), colour, 0));
        EXPECT_TRUE(near(at(29, 41), 0x000000, 0));
    }
}

// Untinted quads show the texture alone: premultiplied texels over what is below (here an opaque sheet,
// drawn without blending), in every alpha, and a faded quad in the same batch still fades.
TEST_F(RendererTest, UntintedQuadsShowTheirTexelsOverWhatIsBelow) {
    root->get_graphics()->drawTiles(qdr::make<Tilesheet>(solid(64, 64, 0xFF204060)),
                                    record(0, 0, 64, 64, 4, 0, 0, 4, 1), false, kFlags);
    const std::uint32_t texels[] = {0xFFFF0000u, 0x80FF0000u, 0x4000FF80u,
                                    0x01FFFFFFu, 0x00FFFFFFu, 0xC0102030u};
    auto picture = qdr::make<BitmapData>(6, 1, true, 0);
    for (int i = 0; i < 6; ++i) {
        picture->setPixel32(i, 0, static_cast<std::int32_t>(texels[i]));
    }
    auto sheet = qdr::make<Tilesheet>(picture);
    std::vector<double> data = record(10, 10, 6, 1, 4, 0, 0, 4, 1);
    auto faded = record(10, 20, 6, 1, 4, 0, 0, 4, 0.5);
    data.insert(data.end(), faded.begin(), faded.end());
    root->get_graphics()->drawTiles(sheet, data, false, kFlags);
    auto plainOnly = qdr::make<Sprite>();
    plainOnly->get_graphics()->drawTiles(sheet, record(10, 30, 6, 1, 4, 0, 0, 4, 1), false, kFlags);
    root->addChild(plainOnly);
    frame();
    const std::uint32_t below = 0x204060;
    auto over = [&](std::uint32_t argb, double fade) {
        const double a = ((argb >> 24) & 0xFF) / 255.0 * fade;
        std::uint32_t out = 0;
        for (int shift : {16, 8, 0}) {
            const double c = ((argb >> shift) & 0xFF) / 255.0;
            const double d = ((below >> shift) & 0xFF) / 255.0;
            out |= static_cast<std::uint32_t>(std::lround((c * a + d * (1 - a)) * 255)) << shift;
        }
        return out;
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(near(at(11 + 4 * i, 11), over(texels[i], 1), 1));
        EXPECT_TRUE(near(at(11 + 4 * i, 31), over(texels[i], 1), 1));
        EXPECT_TRUE(near(at(11 + 4 * i, 21), over(texels[i], 0.5), 1));
    }
}

// Pixels of two frames of the window whose colour differs by more than one level, the first few reported.
int differingPixels(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    int differing = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const auto same = near(a[i] & 0xFFFFFF, b[i] & 0xFFFFFF, 1);
        if (!same && ++differing <= 5) {
            ADD_FAILURE() << i % 256 << "," << i / 256 << ": " << same.message();
        }
    }
    return differing + static_cast<int>(std::max(a.size(), b.size()) - std::min(a.size(), b.size()));
}

// A 40 x 30 sheet showing in two overlapping blocks and one faint texel, transparent elsewhere.
qdr::Ref<BitmapData> partlyShowingSheet() {
    auto picture = qdr::make<BitmapData>(40, 30, true, 0);
    picture->fillRect(Rectangle(12, 9, 10, 8), static_cast<std::int32_t>(0xFFFF8000u));
    picture->fillRect(Rectangle(14, 11, 4, 3), static_cast<std::int32_t>(0x8000FFFFu));
    picture->setPixel32(25, 20, static_cast<std::int32_t>(0x40FFFFFFu));
    return picture;
}

// A 40 x 30 sheet without transparency, with a block of another colour.
qdr::Ref<BitmapData> opaqueSheet() {
    auto opaque = qdr::make<BitmapData>(40, 30, false, static_cast<std::int32_t>(0xFF3060C0u));
    opaque->fillRect(Rectangle(5, 5, 10, 10), static_cast<std::int32_t>(0xFFC08040u));
    return opaque;
}

// Vertex positions alone (x, y of each vertex's eight floats).
std::vector<float> positions(const std::vector<float>& vertexFloats) {
    std::vector<float> out;
    for (std::size_t i = 0; i + 1 < vertexFloats.size(); i += 8) {
        out.push_back(vertexFloats[i]);
        out.push_back(vertexFloats[i + 1]);
    }
    return out;
}

// Tiles cut to the texels that show give the pixels of the whole picture drawn as a bitmap (never cut), at
// its place, scaled and smoothed, and turned.
TEST_F(RendererTest, TilesCutToTheirShowingTexelsGiveTheSamePixels) {
    qdr::Ref<BitmapData> picture = partlyShowingSheet();
    struct Case {
        const char* name;
        double x, y, scaleX, scaleY, rotation;
        bool smooth;
    };
    const Case cases[] = {
        {"in place", 20, 30, 1, 1, 0, false},
        {"scaled, smooth", 10.3, 20.6, 2.5, 1.75, 0, true},
        {"turned, smooth", 100.2, 10.7, 2, 2, 30, true},
        {"turned, nearest", 60.5, 120.5, 3, 3, -50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root->removeChildren();
        auto whole = qdr::make<Bitmap>(picture);
        whole->set_smoothing(c.smooth);
        whole->set_x(c.x);
        whole->set_y(c.y);
        whole->set_scaleX(c.scaleX);
        whole->set_scaleY(c.scaleY);
        whole->set_rotation(c.rotation);
        const Matrix m = whole->get_localMatrix();
        root->get_graphics()->clear();
        root->get_graphics()->drawTiles(qdr::make<Tilesheet>(picture),
                                        record(m.tx, m.ty, 40, 30, m.a, m.b, m.c, m.d, 1), c.smooth, kFlags);
        frame();
        const std::vector<std::uint32_t> cut = pixels;
        const DrawList::Vertex* v = app().renderer()->drawList().vertices().data();
        EXPECT_LT(std::hypot(v[1].x - v[0].x, v[1].y - v[0].y), 40 * std::hypot(m.a, m.b) / 2) << "cut";
        root->get_graphics()->clear();
        root->addChild(whole);
        frame();
        EXPECT_EQ(differingPixels(cut, pixels), 0);
        const int lit = static_cast<int>(
            std::count_if(pixels.begin(), pixels.end(), [](std::uint32_t p) { return (p & 0xFFFFFF) != 0; }));
        EXPECT_GT(lit, static_cast<int>(60 * c.scaleX * c.scaleY)) << "drawn at all";
    }
}

// Texture pixels made ahead on another thread upload the texels an upload at the draw gives, cut to the
// same showing texels; made for another bitmap, or for an older version of this one, they give way to the
// bitmap's pixels now.
TEST_F(RendererTest, TexturePixelsMadeAheadGiveThePixelsOfAnUploadAtTheDraw) {
    qdr::Ref<BitmapData> picture = partlyShowingSheet();
    qdr::Ref<BitmapData> opaque = opaqueSheet();
    // As a tile scaled by 3 (cut to its showing texels) and as a bitmap scaled by 2 beside it.
    auto draw = [&](const qdr::Ref<BitmapData>& bitmap) {
        root->removeChildren();
        root->get_graphics()->clear();
        root->get_graphics()->drawTiles(qdr::make<Tilesheet>(bitmap), record(4, 4, 40, 30, 3, 0, 0, 3, 1),
                                        false, kFlags);
        auto whole = qdr::make<Bitmap>(bitmap);
        whole->set_x(140);
        whole->set_y(10);
        whole->set_scaleX(2);
        whole->set_scaleY(2);
        root->addChild(whole);
        frame();
        return pixels;
    };
    for (const qdr::Ref<BitmapData>& source : {picture, opaque}) {
        SCOPED_TRACE(source->get_transparent() ? "transparent" : "opaque");
        const std::vector<std::uint32_t> want = draw(source->clone());
        // The 10 x 8 block at least, 3 x 3 and 2 x 2 texels a texel.
        EXPECT_GE(
            std::count_if(want.begin(), want.end(), [](std::uint32_t p) { return (p & 0xFFFFFF) != 0; }),
            80 * 13)
            << "drawn at all";

        qdr::Ref<BitmapData> ahead = source->clone();
        TexturePixels ready;
        std::thread([&] { ready = TexturePixels::of(*ahead); }).join();
        app().uploadTexture(*ahead, std::move(ready));
        EXPECT_EQ(differingPixels(want, draw(ahead)), 0) << "made ahead";

        qdr::Ref<BitmapData> changed =
            qdr::make<BitmapData>(40, 30, source->get_transparent(), static_cast<std::int32_t>(0x80FF00FFu));
        TexturePixels old = TexturePixels::of(*changed);
        changed->copyPixels(*source, source->get_rect(), Point(0, 0));
        app().uploadTexture(*changed, std::move(old));
        EXPECT_EQ(differingPixels(want, draw(changed)), 0) << "made before a change";

        qdr::Ref<BitmapData> mine = source->clone();
        auto other = qdr::make<BitmapData>(40, 30, true, static_cast<std::int32_t>(0x80FF00FFu));
        app().uploadTexture(*mine, TexturePixels::of(*other));
        EXPECT_EQ(differingPixels(want, draw(mine)), 0) << "made for another bitmap";

        // A texture already there takes pixels made ahead for a later version of its bitmap.
        ahead->copyPixels(*other, Rectangle(0, 0, 20, 30), Point(0, 0));
        const std::vector<std::uint32_t> wantAfter = draw(ahead->clone());
        app().uploadTexture(*ahead, TexturePixels::of(*ahead));
        EXPECT_EQ(differingPixels(wantAfter, draw(ahead)), 0) << "re-uploaded";
    }
}

// A picture decoded from bytes that outlive it frees its CPU pixels once its texture is uploaded, and
// draws as one that keeps them: whole, as tiles cut to their showing texels (found without the pixels),
// after any read of its pixels, and after an edit, which uploads again and keeps the pixels.
TEST_F(RendererTest, PicturesFromKeptBytesFreeTheirPixelsOnceUploadedAndDrawTheSame) {
    qdr::Ref<BitmapData> picture = partlyShowingSheet();
    picture->fillRect(Rectangle(30, 2, 6, 20), static_cast<std::int32_t>(0xC04080FFu));
    qdr::Ref<BitmapData> opaque = opaqueSheet();
    // As tiles of parts of the sheet (each cut to what shows of its part), scaled by 2, and whole.
    auto draw = [&](const qdr::Ref<BitmapData>& bitmap) {
        root->removeChildren();
        root->get_graphics()->clear();
        const std::vector<double> tiles = {
            4,   4,  0,  0,  20, 15, 2, 0, 0, 2, 1, // top-left quarter
            50,  4,  20, 0,  20, 30, 2, 0, 0, 2, 1, // right half
            4,   70, 10, 16, 30, 14, 2, 0, 0, 2, 1, // a strip across the bottom
            100, 70, 36, 24, 4,  6,  2, 0, 0, 2, 1, // an empty corner
        };
        root->get_graphics()->drawTiles(qdr::make<Tilesheet>(bitmap), tiles, true, kFlags);
        auto whole = qdr::make<Bitmap>(bitmap);
        whole->set_x(140);
        whole->set_y(10);
        whole->set_scaleX(2);
        whole->set_scaleY(2);
        root->addChild(whole);
        frame();
        const auto& v = app().renderer()->drawList().vertices();
        vertices.assign(reinterpret_cast<const float*>(v.data()),
                        reinterpret_cast<const float*>(v.data() + v.size()));
        return pixels;
    };
    for (const qdr::Ref<BitmapData>& image : {picture, opaque}) {
        SCOPED_TRACE(image->get_transparent() ? "transparent" : "opaque");
        const std::vector<std::uint8_t> bytes = ImageCodec::encodePNG(*image);
        qdr::Ref<BitmapData> kept = BitmapData::fromBytes(bytes);
        const std::vector<std::uint32_t> want = draw(kept);
        const std::vector<float> wantVertices = vertices;
        EXPECT_TRUE(kept->hasResidentPixels()) << "bytes without the promise";
        EXPECT_GE(
            std::count_if(want.begin(), want.end(), [](std::uint32_t p) { return (p & 0xFFFFFF) != 0; }),
            80 * 8)
            << "drawn at all";

        qdr::Ref<BitmapData> freed = BitmapData::fromKeptBytes(bytes);
        ASSERT_TRUE(freed);
        EXPECT_TRUE(freed->hasResidentPixels());
        EXPECT_EQ(differingPixels(want, draw(freed)), 0) << "the frame that uploads";
        EXPECT_FALSE(freed->hasResidentPixels());
        EXPECT_EQ(positions(vertices), positions(wantVertices));
        EXPECT_EQ(differingPixels(want, draw(freed)), 0) << "a frame after";
        EXPECT_FALSE(freed->hasResidentPixels());
        EXPECT_EQ(positions(vertices), positions(wantVertices));

        // A read decodes the pixels again; the texture stays as it is.
        EXPECT_EQ(freed->getPixel32(13, 10), kept->getPixel32(13, 10));
        EXPECT_TRUE(freed->hasResidentPixels());
        EXPECT_EQ(differingPixels(want, draw(freed)), 0) << "after a read";
        // Dumped, it draws and uploads again (as after a lost context) and frees them again.
        freed->dumpBits();
        EXPECT_FALSE(freed->hasResidentPixels());
        freed->set_textureSlot(nullptr);
        EXPECT_EQ(differingPixels(want, draw(freed)), 0) << "uploaded again";
        EXPECT_FALSE(freed->hasResidentPixels());

        // An edit shows in the next frame, and the edited pixels stay.
        for (const qdr::Ref<BitmapData>& b : {kept, freed}) {
            b->fillRect(Rectangle(0, 0, 8, 6), static_cast<std::int32_t>(0xFF20E040u));
        }
        const std::vector<std::uint32_t> edited = draw(kept);
        EXPECT_NE(edited, want);
        EXPECT_EQ(differingPixels(edited, draw(freed)), 0) << "edited";
        EXPECT_TRUE(freed->hasResidentPixels());
        EXPECT_FALSE(freed->canReleasePixels());
        EXPECT_EQ(differingPixels(edited, draw(freed)), 0) << "a frame after the edit";
        EXPECT_TRUE(freed->hasResidentPixels());
    }
}

// A picture as decoded keeps in its texture only the part around the texels that show, and draws as one
// uploaded whole however it is drawn: turned or scaled, with colour offsets that paint its transparent
// texels too, as tiles, as triangles, and wrapped (which takes the whole picture after all).
TEST_F(RendererTest, PicturesKeptToTheirShowingPartDrawAsWholeOnes) {
    auto inner = qdr::make<BitmapData>(64, 48, true, 0);
    inner->fillRect(Rectangle(20, 10, 18, 16), static_cast<std::int32_t>(0xC0FF8000u));
    inner->fillRect(Rectangle(24, 14, 6, 4), static_cast<std::int32_t>(0xFF00FFFFu));
    inner->setPixel32(37, 25, static_cast<std::int32_t>(0x40FFFFFFu));
    // Showing up to its left and bottom edges, which the part keeps.
    auto corner = qdr::make<BitmapData>(64, 48, true, 0);
    corner->fillRect(Rectangle(0, 30, 12, 18), static_cast<std::int32_t>(0xFF40C080u));
    corner->setPixel32(11, 30, static_cast<std::int32_t>(0x80FFFFFFu));
    struct Picture {
        const char* name;
        qdr::Ref<BitmapData> image;
        TextureSource::TexelFrame part;
    };
    const Picture pictures[] = {{"inner", inner, {19, 9, 20, 18}}, {"corner", corner, {0, 29, 13, 19}}};

    auto bitmap = [&](const qdr::Ref<BitmapData>& b, bool smooth, double scale, double rotation) {
        auto bmp = qdr::make<Bitmap>(b);
        bmp->set_smoothing(smooth);
        bmp->set_x(70.3);
        bmp->set_y(20.6);
        bmp->set_scaleX(scale);
        bmp->set_scaleY(scale * 0.8);
        bmp->set_rotation(rotation);
        root->addChild(bmp);
        return bmp;
    };
    auto tiles = [&](const qdr::Ref<BitmapData>& b) {
        const std::vector<double> records = {
            4,   4,   0,  0,  64, 48, 2,   0,   0,    2,   1,   // whole
            140, 110, 16, 8,  30, 24, 1.7, 1.0, -1.0, 1.7, 1,   // a part, turned
            10,  150, 0,  28, 20, 20, 3,   0,   0,    3,   0.5, // the bottom-left corner, faded
        };
        root->get_graphics()->drawTiles(qdr::make<Tilesheet>(b), records, true, kFlags);
    };
    auto triangles = [&](const qdr::Ref<BitmapData>& b, bool repeat, double uvScale, double x = 0) {
        const double corners[] = {x + 10, 10, x + 230, 30, x + 200, 240, x + 20, 200};
        const int indices[] = {0, 1, 2, 2, 3, 0};
        const double uv[] = {0, 0, uvScale, 0, uvScale, uvScale, 0, uvScale};
        root->get_graphics()->beginBitmapFill(b, nullptr, repeat, true);
        root->get_graphics()->drawTriangles(corners, indices, uv);
        root->get_graphics()->endFill();
    };
    struct Case {
        const char* name;
        std::function<void(const qdr::Ref<BitmapData>&)> draw;
        bool keptWhole;
    };
    const Case cases[] = {
        {"turned, smoothed", [&](const qdr::Ref<BitmapData>& b) { bitmap(b, true, 2.3, 30); }, false},
        {"scaled, nearest", [&](const qdr::Ref<BitmapData>& b) { bitmap(b, false, 3, 0); }, false},
        {"colour offsets",
         [&](const qdr::Ref<BitmapData>& b) {
             ColorTransform ct;
             ct.redOffset = 200;
             ct.alphaOffset = 96;
             bitmap(b, true, 2.5, -20)->get_transform()->set_colorTransform(ct);
         },
         false},
        {"tiles", tiles, false},
        {"tiles under colour offsets",
         [&](const qdr::Ref<BitmapData>& b) {
             ColorTransform ct;
             ct.greenOffset = 120;
             ct.alphaOffset = 64;
             root->get_transform()->set_colorTransform(ct);
             tiles(b);
         },
         false},
        {"triangles", [&](const qdr::Ref<BitmapData>& b) { triangles(b, false, 1); }, false},
        {"triangles, wrapped", [&](const qdr::Ref<BitmapData>& b) { triangles(b, true, 2.5); }, true},
        {"triangles, then wrapped in the same frame",
         [&](const qdr::Ref<BitmapData>& b) {
             triangles(b, false, 1, -120);
             triangles(b, true, 2, 120);
         },
         true},
    };
    auto draw = [&](const Case& c, const qdr::Ref<BitmapData>& b) {
        root->removeChildren();
        root->get_graphics()->clear();
        root->get_transform()->set_colorTransform(ColorTransform());
        c.draw(b);
        frame();
        return pixels;
    };
    GLApi& gl = GLApi::get();
    for (const Picture& p : pictures) {
        const std::vector<std::uint8_t> bytes = ImageCodec::encodePNG(*p.image);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(p.name) + ", " + c.name);
            qdr::Ref<BitmapData> whole = BitmapData::fromBytes(bytes);
            qdr::Ref<BitmapData> kept = BitmapData::fromKeptBytes(bytes);
            ASSERT_TRUE(whole && kept);
            const std::vector<std::uint32_t> want = draw(c, whole);
            EXPECT_GE(std::count_if(want.begin(), want.end(),
                                    [](std::uint32_t px) { return (px & 0xFFFFFF) != 0; }),
                      200)
                << "drawn at all";
            EXPECT_EQ(differingPixels(want, draw(c, kept)), 0);
            EXPECT_EQ(differingPixels(want, draw(c, kept)), 0) << "a frame after";

            // What the driver holds: the part, or the whole picture once wrapped.
            const TextureSource::TexelFrame part =
                c.keptWhole ? TextureSource::TexelFrame{0, 0, 64, 48} : p.part;
            GLint size[2] = {0, 0};
            gl.BindTexture(GL_TEXTURE_2D, app().renderer()->textureOf(*kept));
            gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &size[0]);
            gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &size[1]);
            EXPECT_EQ(size[0], part.width);
            EXPECT_EQ(size[1], part.height);
            gl.BindTexture(GL_TEXTURE_2D, app().renderer()->textureOf(*whole));
            gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &size[0]);
            EXPECT_EQ(size[0], 64) << "an edited or undecodable picture stays whole";
        }
    }
}

// A frame of an atlas is cut to what shows in it and in the texel around it, so what smoothing reads from
// the frame beside it still shows: the same pixels as the frame drawn whole as triangles (never cut).
TEST_F(RendererTest, AtlasFramesCutToTheirShowingTexelsGiveTheSamePixels) {
    auto atlas = qdr::make<BitmapData>(32, 16, true, 0);
    atlas->fillRect(Rectangle(6, 6, 4, 4), static_cast<std::int32_t>(0xFF00FF00u));
    atlas->fillRect(Rectangle(16, 4, 1, 8), static_cast<std::int32_t>(0xFFFF0000u));
    const double x = 40.5, y = 30.25, scale = 4;
    const std::vector<double> frameRecord = {x, y, 0, 0, 16, 16, scale, 0, 0, scale, 1};
    root->get_graphics()->drawTiles(qdr::make<Tilesheet>(atlas), frameRecord, true, kFlags);
    frame();
    const std::vector<std::uint32_t> cut = pixels;
    const DrawList::Vertex* v = app().renderer()->drawList().vertices().data();
    EXPECT_FLOAT_EQ(v[0].x, static_cast<float>(x + 5 * scale)) << "cut on the left";
    EXPECT_FLOAT_EQ(v[0].y, static_cast<float>(y + 3 * scale)) << "cut at the top, by the frame beside";
    EXPECT_FLOAT_EQ(v[2].x, static_cast<float>(x + 16 * scale)) << "whole on the right";
    EXPECT_FLOAT_EQ(v[2].y, static_cast<float>(y + 13 * scale)) << "cut at the bottom";
    root->get_graphics()->clear();
    const double corners[] = {x, y, x + 16 * scale, y, x + 16 * scale, y + 16 * scale, x, y + 16 * scale};
    const int indices[] = {0, 1, 2, 2, 3, 0};
    const double uv[] = {0, 0, 0.5, 0, 0.5, 1, 0, 1};
    root->get_graphics()->beginBitmapFill(atlas, nullptr, false, true);
    root->get_graphics()->drawTriangles(corners, indices, uv);
    root->get_graphics()->endFill();
    frame();
    EXPECT_EQ(differingPixels(cut, pixels), 0);
    EXPECT_TRUE(near(at(static_cast<int>(x + 8 * scale), static_cast<int>(y + 8 * scale)), 0x00FF00));
    EXPECT_NE(at(static_cast<int>(x + 16 * scale) - 1, static_cast<int>(y + 8 * scale)), 0u) << "the bleed";
}

// A camera turned, faded or filtered still draws through an offscreen surface (a filter takes the
// target-sized one, inside which the camera's view clips directly).
TEST_F(RendererTest, CamerasThatTheScissorCannotClipUseASurface) {
    const std::string passThrough = "varying vec2 vTexCoord;\nuniform sampler2D uImage0;\n"
                                    "void main() { gl_FragColor = texture2D(uImage0, vTexCoord); }\n";
    struct Case {
        const char* name;
        int width;
        std::function<void(Sprite&)> set;
        std::pair<int, int> surface;
        std::uint32_t centre;
    };
    const Case cases[] = {
        {"turned", 50, [](Sprite& s) { s.set_rotation(90); }, {50, 30}, 0x00FF00},
        {"faded", 52, [](Sprite& s) { s.set_alpha(0.5); }, {52, 30}, 0x008000},
        {"filtered",
         54,
         [&](Sprite& s) { s.set_filters({qdr::make<ShaderFilter>(passThrough)}); },
         {256, 256},
         0x00FF00},
    };
    Renderer& renderer = *app().renderer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root->removeChildren();
        TestCamera cam(*root, 100, 100, c.width, 30, 1);
        cam.canvas->get_graphics()->beginFill(0x00FF00);
        cam.canvas->get_graphics()->drawRect(0, 0, 200, 200);
        c.set(*cam.flash);
        frame();
        EXPECT_TRUE(hasSurface(renderer, c.surface.first, c.surface.second));
        EXPECT_EQ(hasSurface(renderer, c.width, 30), c.surface.first == c.width);
        EXPECT_TRUE(near(at(100 + c.width / 2, 115), c.centre));
    }
}

} // namespace

namespace {

TEST_F(RendererTest, TextFieldsDrawOnTheDisplayListAndFollowChanges) {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    qdr::Ref<Font> font =
        Font::fromBytes({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    ASSERT_TRUE(font);
    Font::registerFont(font);
    auto tf = qdr::make<TextField>();
    TextFormat f;
    f.font = "DejaVu Sans";
    f.size = 60;
    f.color = 0xFF0000;
    tf->set_defaultTextFormat(f);
    tf->set_autoSize("left");
    tf->set_text("II");
    tf->set_x(100);
    tf->set_y(50);
    root->addChild(tf);
    frame();
    int red = 0;
    int stray = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = at(x, y);
            const bool inside = x >= 100 && y >= 50 && x < 100 + tf->get_fieldWidth() + 1 &&
                                y < 50 + tf->get_fieldHeight() + 1;
            if (near(p, 0xFF0000, 8)) {
                ++red;
            }
            if (p != 0 && !inside) {
                ++stray;
            }
        }
    }
    EXPECT_GT(red, 200);
    EXPECT_EQ(stray, 0);

    tf->set_textColor(0x00FF00);
    frame();
    int green = 0;
    for (int y = 50; y < h; ++y) {
        for (int x = 100; x < w; ++x) {
            green += near(at(x, y), 0x00FF00, 8) ? 1 : 0;
        }
    }
    EXPECT_GT(green, 200);
    Font::clearRegistry();
}

// The texture names the replay binds, recorded in place of the GL entry point while `run` runs.
std::vector<GLuint>* boundTextures = nullptr;
PFNGLBINDTEXTUREPROC glBindTextureReal = nullptr;
void recordBind(GLenum target, GLuint texture) {
    boundTextures->push_back(texture);
    glBindTextureReal(target, texture);
}

std::vector<GLuint> texturesBoundBy(const std::function<void()>& run) {
    GLApi& gl = GLApi::get();
    std::vector<GLuint> bound;
    boundTextures = &bound;
    glBindTextureReal = gl.BindTexture;
    gl.BindTexture = &recordBind;
    try {
        run();
    } catch (...) {
        gl.BindTexture = glBindTextureReal;
        throw;
    }
    gl.BindTexture = glBindTextureReal;
    return bound;
}

// The replay takes a list as something to finish: handed one whose updates (a bitmap, a vector raster, a
// filter's program) were never carried out, it carries them out before it draws, and no draw binds texture
// 0. A draw naming an update the list does not have is a fault: asserted (reported where asserts are off),
// never texture 0 in silence.
TEST_F(RendererTest, TheReplayCarriesOutWhatTheListStagedAndAssertsOnAnUnresolvedName) {
    app();
    GLBackend backend;
    DrawListBuilder builder(backend);
    auto scene = qdr::make<Sprite>();
    auto picture = qdr::make<Bitmap>(solid(16, 16, 0xFFFF0000u));
    picture->set_x(10);
    picture->set_y(10);
    scene->addChild(picture);
    auto shape = qdr::make<Shape>();
    shape->get_graphics()->beginFill(0x0000FF);
    shape->get_graphics()->drawCircle(80, 80, 10);
    shape->get_graphics()->endFill();
    scene->addChild(shape);
    auto filtered = qdr::make<Bitmap>(solid(8, 8, 0xFF00FF00u));
    filtered->set_x(120);
    filtered->set_y(10);
    filtered->set_filters({qdr::make<ShaderFilter>(R"(varying vec2 vTexCoord;
uniform sampler2D uImage0;
void main() { gl_FragColor = texture2D(uImage0, vTexCoord); }
)")});
    scene->addChild(filtered);

    DrawList list;
    backend.beginFrame();
    builder.build(*scene, 256, 256, list);
    ASSERT_EQ(list.textureUpdates().size(), 3u);
    ASSERT_EQ(list.programUpdates().size(), 1u);
    EXPECT_FALSE(list.done());
    const std::vector<GLuint> bound = texturesBoundBy([&] { backend.replay(list, 256, 256, 0); });
    EXPECT_TRUE(list.done());
    EXPECT_EQ(std::count(bound.begin(), bound.end(), 0u), 0) << "no draw binds texture 0";
    const std::vector<std::uint32_t> drawn = backend.readPixels(0, 0, 256, 256, 256);
    const auto px = [&](int x, int y) { return drawn[static_cast<std::size_t>(y) * 256 + x] & 0xFFFFFFu; };
    EXPECT_TRUE(near(px(18, 18), 0xFF0000));
    EXPECT_TRUE(near(px(80, 80), 0x0000FF));
    EXPECT_TRUE(near(px(124, 14), 0x00FF00)) << "drawn through its filter";

    DrawList broken;
    DrawList::State state;
    state.texture = DrawList::PENDING_TEXTURE | 0;
    const float white[4] = {1, 1, 1, 1};
    broken.quad(state, Matrix(), 0, 0, 8, 8, 0, 0, 1, 1, white);
    backend.beginFrame();
    if constexpr (qdr::assertsEnabled) {
        EXPECT_THROW(backend.replay(broken, 256, 256, 0), qdr::AssertionFailure);
    } else {
        TraceCapture trace;
        backend.replay(broken, 256, 256, 0);
        EXPECT_EQ(trace.messages.size(), 1u);
    }
}

// A re-upload goes into a new name, so the driver need not wait for draws of the frame before that still read
// the old one; the new pixels draw.
TEST_F(RendererTest, AReuploadTakesANewName) {
    app();
    GLBackend backend;
    DrawListBuilder builder(backend);
    qdr::Ref<BitmapData> bitmap = solid(8, 8, 0xFFFF0000u);
    auto scene = qdr::make<Sprite>();
    scene->addChild(qdr::make<Bitmap>(bitmap));
    const GLuint first = backend.textureOf(*bitmap);
    ASSERT_NE(first, 0u);
    bitmap->fillRect(bitmap->get_rect(), static_cast<std::int32_t>(0xFF00FF00u));
    DrawList list;
    backend.beginFrame();
    builder.build(*scene, 256, 256, list);
    backend.replay(list, 256, 256, 0);
    const GLuint second = backend.textureOf(*bitmap);
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, first);
    const std::vector<std::uint32_t> drawn = backend.readPixels(4, 4, 1, 1, 256);
    EXPECT_TRUE(near(drawn[0] & 0xFFFFFFu, 0x00FF00));
}

} // namespace

// The older dialect's shaders, mapped, compile and link on the core context: a pass's fixed vertex
// shader (CR LF lines, a GL ES precision block) and a fragment shader that inverts its image.
TEST_F(RendererTest, LegacyDialectShadersCompileAndLinkOnTheCoreContext) {
    app();
    GLApi& gl = GLApi::get();
    const std::string vertex =
        "\r\n#ifdef GL_ES\r\nprecision mediump float;\r\n#endif\r\n"
        "attribute vec2 aVertex;\r\nattribute vec2 aTexCoord;\r\nvarying vec2 vTexCoord;\r\n"
        "void main() {\r\n\tvTexCoord = aTexCoord;\r\n\tgl_Position = vec4(aVertex, 0.0, 1.0);\r\n}";
    const std::string fragment = "varying vec2 vTexCoord;\nuniform sampler2D uImage0;\n"
                                 "void main() { vec4 c = texture2D(uImage0, vTexCoord);\n"
                                 "gl_FragColor = vec4(1.0 - c.rgb, c.a); }";
    auto compile = [&gl](const std::string& src, GLenum type) {
        const std::string core = toCoreGlsl(src, type == GL_FRAGMENT_SHADER);
        const char* text = core.c_str();
        GLuint s = gl.CreateShader(type);
        gl.ShaderSource(s, 1, &text, nullptr);
        gl.CompileShader(s);
        GLint ok = 0;
        gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
        char log[512] = {};
        gl.GetShaderInfoLog(s, sizeof log, nullptr, log);
        EXPECT_NE(ok, 0) << log;
        return s;
    };
    GLuint program = gl.CreateProgram();
    GLuint vs = compile(vertex, GL_VERTEX_SHADER);
    GLuint fs = compile(fragment, GL_FRAGMENT_SHADER);
    gl.AttachShader(program, vs);
    gl.AttachShader(program, fs);
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    gl.LinkProgram(program);
    GLint linked = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
    EXPECT_NE(linked, 0);
    EXPECT_GE(gl.GetUniformLocation(program, "uImage0"), 0);
    gl.DeleteProgram(program);
}
