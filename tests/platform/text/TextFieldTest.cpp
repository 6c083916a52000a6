#include "platform/text/TextField.h"
#include "platform/text/Font.h"
#include "platform/text/GlyphRasterizer.h"
#include "platform/text/TextFieldAutoSize.h"
#include "tests/support/ReadFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::Font;
using platform::TextField;
using platform::TextFormat;

// Ink per target column and the colours seen, from a rasterisation of the whole field.
struct Ink {
    std::map<int, int> columns;
    std::map<std::uint32_t, int> colours;
    int leftmost() const { return columns.empty() ? -1 : columns.begin()->first; }
    int rightmost() const { return columns.empty() ? -1 : columns.rbegin()->first; }
};

Ink inkOf(const TextField& tf, const platform::Matrix& m = platform::Matrix()) {
    Ink ink;
    tf.rasterize(m, 0, 0, 2000, 2000, [&](int, int x, int len, std::uint8_t cov, std::uint32_t color) {
        if (cov < 128) {
            return;
        }
        for (int k = 0; k < len; ++k) {
            ink.columns[x + k] += 1;
        }
        ink.colours[color] += len;
    });
    return ink;
}

class TextFieldTest : public testing::Test {
protected:
    void SetUp() override {
        font = Font::fromBytes(readFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        ASSERT_TRUE(font);
        Font::registerFont(font);
        tf = qdr::make<TextField>();
        TextFormat f;
        f.font = "DejaVu Sans";
        f.size = 16;
        f.color = 0xFFFFFF;
        tf->set_defaultTextFormat(f);
    }
    void TearDown() override { Font::clearRegistry(); }

    qdr::Ref<Font> font;
    qdr::Ref<TextField> tf;
};

TEST_F(TextFieldTest, BeginAlignsLeftCentreAndRight) {
    tf->set_width(300);
    tf->set_wordWrap(true);
    tf->set_text("Begin");
    const Ink left = inkOf(*tf);
    const int inkWidth = left.rightmost() - left.leftmost();
    ASSERT_GT(inkWidth, 20);
    EXPECT_NEAR(left.leftmost(), 2 + 1, 2); // gutter plus the B's side bearing

    for (const char* align : {"center", "right"}) {
        TextFormat a;
        a.align = align;
        tf->setTextFormat(a);
        const Ink ink = inkOf(*tf);
        EXPECT_NEAR(ink.rightmost() - ink.leftmost(), inkWidth, 1) << align;
        const double textW = tf->get_textWidth();
        const double expectedShift = std::string(align) == "center" ? (300 - 4 - textW) / 2 : 300 - 4 - textW;
        EXPECT_NEAR(ink.leftmost() - left.leftmost(), expectedShift, 1.0) << align;
    }
}

TEST_F(TextFieldTest, AutoSizeLeftWidensWithTheText) {
    tf->set_autoSize(platform::TextFieldAutoSize::LEFT);
    tf->set_text("a");
    const double one = tf->get_fieldWidth();
    EXPECT_NEAR(one, tf->get_textWidth() + 4, 1e-9);
    tf->set_text("aaaa");
    EXPECT_GT(tf->get_fieldWidth(), one * 2);
    EXPECT_NEAR(tf->get_fieldHeight(), tf->get_textHeight() + 4, 1e-9);
    tf->set_scaleX(2);
    EXPECT_NEAR(tf->get_width(), 2 * tf->get_fieldWidth(), 1e-9);

    tf->set_autoSize(platform::TextFieldAutoSize::NONE);
    tf->set_width(50);
    EXPECT_EQ(tf->get_fieldWidth(), 50);
    EXPECT_EQ(tf->get_fieldHeight(), 100);
}

TEST_F(TextFieldTest, EmptyTextHasNoHeight) {
    tf->set_text("");
    EXPECT_EQ(tf->get_textHeight(), 0);
    tf->set_text("x");
    EXPECT_GT(tf->get_textHeight(), 0);
}

TEST_F(TextFieldTest, ARangeColoursOnlyItsCharacters) {
    tf->set_width(400);
    tf->set_text("IIIIII");
    TextFormat red;
    red.color = 0xFF0000;
    tf->setTextFormat(red, 2, 4);
    const auto& glyphs = tf->layout().glyphs();
    ASSERT_EQ(glyphs.size(), 6u);
    for (const auto& g : glyphs) {
        const std::uint32_t c = tf->resolvedFormats()[static_cast<std::size_t>(g.format)].color;
        EXPECT_EQ(c, g.charIndex >= 2 && g.charIndex < 4 ? 0xFF0000u : 0xFFFFFFu) << g.charIndex;
    }
    const Ink ink = inkOf(*tf);
    ASSERT_EQ(ink.colours.size(), 2u);
    EXPECT_NEAR(ink.colours.at(0xFF0000), ink.colours.at(0xFFFFFF) / 2, ink.colours.at(0xFFFFFF) / 8 + 1);

    // Setting the text again drops the ranges; textColor colours everything.
    tf->set_text("IIIIII");
    EXPECT_EQ(inkOf(*tf).colours.size(), 1u);
    tf->setTextFormat(red, 0, 1);
    tf->set_textColor(0x00FF00);
    const Ink green = inkOf(*tf);
    ASSERT_EQ(green.colours.size(), 1u);
    EXPECT_EQ(green.colours.begin()->first, 0x00FF00u);
}

TEST_F(TextFieldTest, SetTextFormatClampsRanges) {
    tf->set_text("abcdef");
    TextFormat big;
    big.size = 30;
    struct Case {
        int begin, end;
        int firstBig, endBig; // expected range of characters with size 30
    } cases[] = {
        {-1, -1, 0, 6}, // whole text
        {4, -1, 4, 6},  // to the end
        {4, 99, 4, 6},  // end past the text
        {5, 2, 0, 0},   // reversed: nothing
        {9, 12, 0, 0},  // past the end: nothing
        {3, 3, 0, 0},   // empty
        {-1, 2, 0, 6},  // begin -1 means the whole text
    };
    for (const Case& c : cases) {
        tf->set_text("abcdef");
        tf->setTextFormat(big, c.begin, c.end);
        for (int i = 0; i < 6; ++i) {
            const bool isBig = tf->getTextFormat(i, i + 1).size == 30.0;
            EXPECT_EQ(isBig, i >= c.firstBig && i < c.endBig) << c.begin << "," << c.end << " at " << i;
        }
    }
}

TEST_F(TextFieldTest, MatrixOffsetMovesTheGlyphs) {
    tf->set_text("I");
    double x0 = 0, x1 = 0, w0 = 0, w1 = 0;
    auto sum = [&](const platform::Matrix& m, double& acc, double& weight) {
        tf->rasterize(m, 0, 0, 200, 200, [&](int, int x, int len, std::uint8_t cov, std::uint32_t) {
            for (int k = 0; k < len; ++k) {
                acc += (x + k + 0.5) * cov;
                weight += cov;
            }
        });
    };
    sum(platform::Matrix(), x0, w0);
    sum(platform::Matrix(1, 0, 0, 1, 1.25, 1.25), x1, w1);
    ASSERT_GT(w0, 0);
    // Coverage is quantised at the stem's edges, so a fractional shift moves the ink centre only nearly
    // by the offset; a whole-pixel shift is exact.
    EXPECT_NEAR(x1 / w1 - x0 / w0, 1.25, 0.1);
    double x2 = 0, w2 = 0;
    sum(platform::Matrix(1, 0, 0, 1, 3, 0), x2, w2);
    EXPECT_NEAR(x2 / w2 - x0 / w0, 3, 1e-9);
}

} // namespace

namespace {

// Matrices that are not finite, or whose finite parts overflow on the glyphs' points, place no glyph:
// nothing is drawn, and no coordinate that is not a number reaches a fixed-point cast.
TEST_F(TextFieldTest, ANonFiniteMatrixDrawsNothing) {
    std::ifstream in(std::string(std::getenv("QDR_TEST_DATA")) + "/text/nonfinite-matrices.txt");
    std::vector<platform::Matrix> matrices;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        double v[6];
        for (double& x : v) {
            std::string word;
            fields >> word;
            x = std::strtod(word.c_str(), nullptr);
        }
        matrices.emplace_back(v[0], v[1], v[2], v[3], v[4], v[5]);
    }
    ASSERT_EQ(matrices.size(), 11u);
    for (const char* autoSize : {platform::TextFieldAutoSize::NONE, platform::TextFieldAutoSize::CENTER}) {
        tf->set_autoSize(autoSize);
        tf->set_width(120);
        tf->set_text("Wii");
        for (const platform::Matrix& m : matrices) {
            SCOPED_TRACE(std::to_string(m.a) + " " + std::to_string(m.b) + " " + std::to_string(m.c) + " " +
                         std::to_string(m.d) + " " + std::to_string(m.tx) + " " + std::to_string(m.ty));
            int spans = 0;
            tf->rasterize(m, 0, 0, 200, 200, [&](int, int, int, std::uint8_t, std::uint32_t) { ++spans; });
            EXPECT_EQ(spans, 0);
            auto bmp = qdr::make<platform::BitmapData>(40, 20, true, 0);
            bmp->draw(*tf, &m);
            EXPECT_EQ(bmp->getPixel32(10, 10), 0);
            platform::GlyphRasterizer::draw(tf->layout(), tf->resolvedFormats(), m, 0, 0, 200, 200,
                                            [&](int, int, int, std::uint8_t, std::uint32_t) { ++spans; });
            EXPECT_EQ(spans, 0);
        }
    }
}

TEST_F(TextFieldTest, DrawsIntoABitmapThroughAMatrix) {
    tf->set_autoSize(platform::TextFieldAutoSize::LEFT);
    tf->set_text("IIII");
    TextFormat red;
    red.color = 0xFF0000;
    tf->setTextFormat(red, 2, 4);
    auto bmp = qdr::make<platform::BitmapData>(80, 40, true, 0);
    platform::Matrix m(1, 0, 0, 1, 10, 5);
    bmp->draw(*tf, &m);
    // Opaque-ish pixels: white ones left of the red ones, and nothing above the offset.
    int whiteMaxX = -1, redMinX = 1000, topInk = 1000;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 80; ++x) {
            const auto p = static_cast<std::uint32_t>(bmp->getPixel32(x, y));
            if ((p >> 24) < 200) {
                continue;
            }
            topInk = std::min(topInk, y);
            if ((p & 0xFFFFFF) == 0xFFFFFF) {
                whiteMaxX = std::max(whiteMaxX, x);
            } else if ((p & 0xFFFFFF) == 0xFF0000) {
                redMinX = std::min(redMinX, x);
            }
        }
    }
    ASSERT_GE(whiteMaxX, 0);
    ASSERT_LT(redMinX, 1000);
    EXPECT_LT(whiteMaxX, redMinX);
    EXPECT_GE(topInk, 5);

    // The field's own bitmap for the display list is cached until something changes.
    qdr::Ref<platform::BitmapData> a = tf->renderedBitmap();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->get_width(), static_cast<int>(std::ceil(tf->get_fieldWidth())));
    const auto v = a->get_version();
    EXPECT_EQ(tf->renderedBitmap()->get_version(), v);
    tf->set_textColor(0x00FF00);
    EXPECT_NE(tf->renderedBitmap()->get_version(), v);
}

// Every pixel of a field drawn through `m` onto a fresh w x h bitmap.
std::vector<std::int32_t> drawn(const TextField& field, const platform::Matrix& m, int w, int h) {
    auto bmp = qdr::make<platform::BitmapData>(w, h, true, 0);
    bmp->draw(field, &m);
    std::vector<std::int32_t> px;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            px.push_back(bmp->getPixel32(x, y));
        }
    }
    return px;
}

// A draw right after one through another matrix (what a text's border does, a few dozen times one pixel
// apart) gives exactly the pixels of a field that never drew before: moved by whole pixels or not, cut by
// the target or moved onto what the earlier draw's target cut, rotated, scaled far past the target.
TEST_F(TextFieldTest, ADrawAfterAnotherGivesTheSamePixelsAsAFirstDraw) {
    struct Case {
        const char* what;
        platform::Matrix before;
        platform::Matrix after;
    };
    const Case cases[] = {
        {"one pixel right and down", {1, 0, 0, 1, 4, 3}, {1, 0, 0, 1, 5, 4}},
        {"four pixels up and left", {1, 0, 0, 1, 8, 8}, {1, 0, 0, 1, 4, 4}},
        {"from half off the target onto it", {1, 0, 0, 1, -30, -10}, {1, 0, 0, 1, 2, 2}},
        {"from on the target to half off it", {1, 0, 0, 1, 2, 2}, {1, 0, 0, 1, 40, 20}},
        {"a fractional start moved by whole pixels", {1, 0, 0, 1, 3.25, 2.5}, {1, 0, 0, 1, 5.25, 1.5}},
        {"by a fraction of a pixel", {1, 0, 0, 1, 3, 2}, {1, 0, 0, 1, 3.5, 2}},
        {"rotated, moved by whole pixels", {0.8, 0.6, -0.6, 0.8, 20, 0}, {0.8, 0.6, -0.6, 0.8, 21, 3}},
        {"scaled and then not", {2, 0, 0, 2, 0, 0}, {1, 0, 0, 1, 0, 0}},
        {"scaled far past the target, moved onto its far part",
         {40, 0, 0, 40, 0, 0},
         {40, 0, 0, 40, -300, -60}},
        {"the same matrix again", {1, 0, 0, 1, 6, 6}, {1, 0, 0, 1, 6, 6}},
    };
    TextFormat f;
    f.font = "DejaVu Sans";
    f.size = 16;
    f.color = 0xFFFFFF;
    TextFormat red;
    red.color = 0xFF0000;
    auto make = [&] {
        auto field = qdr::make<TextField>();
        field->set_defaultTextFormat(f);
        field->set_autoSize(platform::TextFieldAutoSize::CENTER);
        field->set_text("Wave, AVA!");
        field->setTextFormat(red, 2, 6);
        return field;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qdr::Ref<TextField> used = make();
        drawn(*used, c.before, 96, 40);
        EXPECT_EQ(drawn(*used, c.after, 96, 40), drawn(*make(), c.after, 96, 40));
        // A change in between is drawn as it now is.
        used->set_text("Other");
        drawn(*used, c.before, 96, 40);
        used->setTextFormat(red, 0, 2);
        qdr::Ref<TextField> fresh = make();
        fresh->set_text("Other");
        fresh->setTextFormat(red, 0, 2);
        EXPECT_EQ(drawn(*used, c.after, 96, 40), drawn(*fresh, c.after, 96, 40));
    }
}

} // namespace
