/*
 * Checks text layout from font bytes to drawn pixels, using a real font. The fixture registers
 * that font under its names, lays out strings through one format, and compares glyph positions
 * with widths summed from single glyph advances. The drawing tests then pass the layout, together
 * with the formats it was made from, to the rasteriser and measure the spans it reports. Other
 * tests feed damaged font bytes to the loader, check what is freed first at process exit, and pin
 * how broken UTF-8 decodes.
 */
#include "platform/text/TextLayout.h"
#include "platform/geom/Matrix.h"
#include "platform/text/Font.h"
#include "platform/text/FreeTypeLibrary.h"
#include "platform/text/GlyphRasterizer.h"
#include "platform/text/Utf8.h"
#include "tests/support/DecodeErrorText.h"
#include "tests/support/ReadFile.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include <limits>

#include <cmath>
#include <fstream>
#include <iterator>
#include <random>

namespace {

using platform::DecodeError;
using platform::Font;
using platform::ResolvedFormat;
using platform::TextFormat;
using platform::TextLayout;

// A free font from a Debian package, used only by tests.
const char* kTestFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The font registry is shared by the whole process, so SetUp fills it and TearDown empties it.
// Without the clearing, a face registered by one test, such as the bold one, would still answer
// lookups in the next.
class TextLayoutTest : public testing::Test {
protected:
    void SetUp() override {
        std::optional<DecodeError> error;
        font = Font::fromBytes(readFile(kTestFont), &error);
        // A fatal failure in SetUp keeps the test body from running, so tests can use font without
        // a null check.
        ASSERT_TRUE(font) << error;
        Font::registerFont(font);
    }
    void TearDown() override { Font::clearRegistry(); }

    // Lays out text with one format: the vector of zeros gives the format index for each decoded
    // code point, not for each byte. Every call replaces the formats member, so a layout that is
    // to be drawn must be drawn before lay() runs again with other settings.
    TextLayout lay(const std::string& text, double width, bool wrap, const char* align = "left",
                   double size = 16) {
        TextFormat f;
        f.font = "DejaVu Sans";
        f.size = size;
        f.align = align;
        formats = {ResolvedFormat::from(f, nullptr)};
        std::u32string t = platform::Utf8::decode(text);
        return TextLayout::layout(t, std::vector<int>(t.size(), 0), formats, width, wrap);
    }
    // Adds up single glyph advances without going through TextLayout, which gives the tests an
    // expected width that the layout code did not compute itself. Field edges are not included, so
    // callers add 4 for them.
    double advanceOf(const std::string& text, double size = 16) {
        double w = 0;
        for (char32_t c : platform::Utf8::decode(text)) {
            w += font->glyph(c, size).advance;
        }
        return w;
    }

    qdr::Ref<Font> font;
    std::vector<ResolvedFormat> formats;
};

TEST_F(TextLayoutTest, FontNamesAndRegistry) {
    EXPECT_EQ(font->get_fontName(), "DejaVu Sans");
    EXPECT_EQ(font->get_fullName(), "DejaVu Sans");
    EXPECT_EQ(font->get_fontStyle(), "regular");
    EXPECT_EQ(Font::find("DejaVu Sans"), font);
    // Lookup is case-sensitive.
    EXPECT_FALSE(Font::find("dejavu sans"));
    qdr::Ref<Font> bold = Font::fromBytes(readFile("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"));
    ASSERT_TRUE(bold);
    Font::registerFont(bold);
    // The family keeps answering with its regular face; the full name finds the bold one.
    EXPECT_EQ(Font::find("DejaVu Sans"), font);
    EXPECT_EQ(Font::find("DejaVu Sans Bold"), bold);
    // With the first flag set, the family name leads to the bold face, so one family name has to
    // hold several faces side by side.
    EXPECT_EQ(Font::find("DejaVu Sans", true, false), bold);
}

TEST_F(TextLayoutTest, BadFontBytesGiveNullAndAMessage) {
    std::vector<std::uint8_t> good = readFile(kTestFont);
    std::optional<DecodeError> error;
    EXPECT_FALSE(Font::fromBytes({}, &error));
    EXPECT_TRUE(error);
    // The first 100 bytes still start like a valid font, so this refusal has to come from the
    // missing rest and not from a wrong signature.
    EXPECT_FALSE(Font::fromBytes(std::vector<std::uint8_t>(good.begin(), good.begin() + 100), &error));
    std::vector<std::uint8_t> junk(5000, 0xAB);
    EXPECT_FALSE(Font::fromBytes(junk, &error));

    // Seeded mutations of a real font: loading and using it never crashes.
    std::mt19937 rng(7);
    for (int round = 0; round < 60; ++round) {
        std::vector<std::uint8_t> bytes = good;
        if (round % 3 == 0) {
            bytes.resize(rng() % bytes.size());
        }
        for (int k = 0; k < 20; ++k) {
            bytes[rng() % bytes.size()] = static_cast<std::uint8_t>(rng());
        }
        qdr::Ref<Font> f = Font::fromBytes(std::move(bytes));
        // Refusing the bytes is an accepted result here. A font that does load must survive having
        // a glyph and its ascent read.
        if (f) {
            f->glyph(U'B', 16);
            f->ascent(16);
        }
    }
}

TEST_F(TextLayoutTest, AlignmentPlacesTheLine) {
    // The expected positions assume 2 units kept free at either side. For a field of 300 that
    // leaves 296: a text 40 wide would start at 2 when left-aligned, at 2 + 256 / 2 = 130 when
    // centred, and at 258 when right-aligned.
    const double w = advanceOf("Begin");
    const double field = 300;
    struct Case {
        const char* align;
        double x;
    } cases[] = {
        {"left", 2},
        {"center", 2 + (field - 4 - w) / 2},
        {"right", 2 + field - 4 - w},
    };
    for (const Case& c : cases) {
        TextLayout l = lay("Begin", field, true, c.align);
        ASSERT_EQ(l.lines().size(), 1u);
        ASSERT_FALSE(l.glyphs().empty());
        EXPECT_NEAR(l.glyphs().front().x, c.x, 1e-9) << c.align;
        // The text width must not depend on the alignment or include the free edges.
        EXPECT_NEAR(l.textWidth(), w, 1e-9);
    }
}

TEST_F(TextLayoutTest, HeightsAndEmptyText) {
    EXPECT_EQ(lay("", 100, true).textHeight(), 0);
    EXPECT_TRUE(lay("", 100, true).lines().empty());
    const double one = font->ascent(16) + font->descent(16);
    EXPECT_NEAR(lay("Begin", 300, true).textHeight(), one, 1e-9);
    EXPECT_NEAR(lay("a\nb", 300, true).textHeight(), 2 * one, 1e-9);
    // A carriage return followed by a line feed is one break. Counted as two, it would give three
    // lines and a height of 3 * one.
    EXPECT_NEAR(lay("a\r\nb", 300, true).textHeight(), 2 * one, 1e-9);
    // A trailing break opens an empty last line.
    EXPECT_EQ(lay("a\n", 300, true).lines().size(), 2u);
}

TEST_F(TextLayoutTest, WrapsAtBlanksAndBreaksLongWords) {
    const double aaa = advanceOf("aaa ");
    // Leaves room for "aaa " plus the two edges and 1 unit to spare, which is too little for a
    // "b". The blank stays on the first line, so the second begins at code point 4.
    TextLayout l = lay("aaa bbb", aaa + 4 + 1, true);
    ASSERT_EQ(l.lines().size(), 2u);
    EXPECT_EQ(l.lines()[1].begin, 4);
    // Index 3 and not 4, because the blank takes up a code point but produces no glyph.
    EXPECT_NEAR(l.glyphs()[3].x, 2, 1e-9); // 'b' starts the second line

    TextLayout unwrapped = lay("aaa bbb", aaa + 4 + 1, false);
    EXPECT_EQ(unwrapped.lines().size(), 1u);

    // A word wider than the field breaks between characters, at least one per line.
    TextLayout narrow = lay("abcdef", 4 + advanceOf("ab") + 0.5, true);
    EXPECT_EQ(narrow.lines().size(), 3u);
    // With no width at all, a line still takes one character; otherwise the breaking would never
    // advance.
    TextLayout none = lay("abc", 0, true);
    EXPECT_EQ(none.lines().size(), 3u);
}

TEST_F(TextLayoutTest, JustifyStretchesAllButTheLastLine) {
    // Wide enough for "aa bb " but not for "cc". The blank at the break must not count as line
    // width, so the gap between "aa" and "bb" grows by that blank's advance plus the 2 spare
    // units.
    const double field = 4 + advanceOf("aa bb ") + 2;
    TextLayout l = lay("aa bb cc", field, true, "justify");
    ASSERT_EQ(l.lines().size(), 2u);
    // First line: "bb" ends at the right edge.
    const auto& g = l.glyphs();
    // Blanks have no glyphs, so index 3 is the second "b" and index 4 the first "c".
    EXPECT_NEAR(g[3].x + font->glyph(U'b', 16).advance, field - 2, 1e-6);
    EXPECT_NEAR(g[4].x, 2, 1e-9); // last line stays left
}

TEST_F(TextLayoutTest, GlyphsMoveWithFractionalOffsets) {
    TextLayout l = lay("I", 100, false, "left", 20);
    // Returns the coverage-weighted mean of the pixel centres, which shows shifts smaller than a
    // pixel. If glyphs snapped to whole pixels, an offset of 1.25 would move the mean by a whole
    // number and miss the 0.05 tolerance.
    auto centroid = [&](double ox, double oy) {
        platform::Matrix m(1, 0, 0, 1, ox, oy);
        double sx = 0, sy = 0, total = 0;
        platform::GlyphRasterizer::draw(l, formats, m, 0, 0, 64, 64,
                                        [&](int y, int x, int len, std::uint8_t cov, std::uint32_t) {
                                            for (int k = 0; k < len; ++k) {
                                                // A span is a run of len pixels with the same
                                                // coverage: x = 10 and len = 2 adds the centres 10.5
                                                // and 11.5.
                                                sx += (x + k + 0.5) * cov;
                                                sy += (y + 0.5) * cov;
                                                total += cov;
                                            }
                                        });
        EXPECT_GT(total, 0);
        return std::pair{sx / total, sy / total};
    };
    auto [x0, y0] = centroid(0, 0);
    auto [x1, y1] = centroid(1.25, 1.25);
    EXPECT_NEAR(x1 - x0, 1.25, 0.05);
    EXPECT_NEAR(y1 - y0, 1.25, 0.05);
    // The stem of an "I" lies at its pen position plus the side bearing, on the baseline row range.
    EXPECT_GT(x0, 2);
    // Rows grow downwards, so top plus ascent is the baseline, and the middle of the letter has to
    // lie above it.
    EXPECT_LT(y0, l.lines()[0].top + l.lines()[0].ascent);
}

TEST_F(TextLayoutTest, NonFiniteSizesAndSpacingFallBackToTheDefaults) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TextFormat plain;
    plain.font = "DejaVu Sans";
    const ResolvedFormat defaults = ResolvedFormat::from(plain, nullptr);
    // NaN needs its own round because it fails ordinary range comparisons in either direction. It
    // also never equals itself, so one left in a field would fail the EXPECT_EQ checks below.
    for (double bad : {inf, -inf, nan}) {
        SCOPED_TRACE(bad);
        TextFormat f = plain;
        f.size = bad;
        f.letterSpacing = bad;
        f.leading = bad;
        f.leftMargin = bad;
        f.rightMargin = bad;
        f.indent = bad;
        formats = {ResolvedFormat::from(f, nullptr)};
        EXPECT_EQ(formats[0].size, defaults.size);
        EXPECT_EQ(formats[0].letterSpacing, defaults.letterSpacing);
        EXPECT_EQ(formats[0].leading, defaults.leading);
        EXPECT_EQ(formats[0].leftMargin, defaults.leftMargin);
        EXPECT_EQ(formats[0].rightMargin, defaults.rightMargin);
        EXPECT_EQ(formats[0].indent, defaults.indent);
        // Laid out and rasterised like the default format.
        std::u32string t = platform::Utf8::decode("Hi there");
        TextLayout l = TextLayout::layout(t, std::vector<int>(t.size(), 0), formats, 100, true);
        // Counts touched pixels. Matching fields alone would not show that the text still ends up
        // inside the 64 by 64 area.
        int covered = 0;
        platform::GlyphRasterizer::draw(
            l, formats, platform::Matrix(), 0, 0, 64, 64,
            [&](int, int, int len, std::uint8_t, std::uint32_t) { covered += len; });
        EXPECT_GT(covered, 0);
    }
}

#if defined(__SANITIZE_ADDRESS__)
// Made before the FreeType library, so ended after it: finds the library's memory freed if the library
// went first (FreeType itself is not instrumented, so a face released into a freed library is not seen).
struct LibraryProbe {
    FT_Library lib = nullptr;
    ~LibraryProbe() {
        if (lib && __asan_address_is_poisoned(lib)) {
            // Ends the process at once with a code other than the expected 0. The destructor
            // already runs during exit, where calling std::exit again is undefined.
            std::_Exit(3);
        }
    }
};

TEST(FontLifetime, TheFreeTypeLibraryOutlivesFontsHeldAtExit) {
    // The threadsafe style runs the test binary afresh for the child. Statics made by earlier
    // tests are then absent, and the construction order in the block below really is the one being
    // tested.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static LibraryProbe probe;
            Font::find("nothing yet"); // the registry, too, is made before the library
            probe.lib = platform::FreeTypeLibrary::get();
            std::optional<DecodeError> error;
            Font::registerFont(Font::fromBytes(readFile(kTestFont), &error));
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}
#endif

// Seeded damage to a real font: table directory and headers hit most. FreeType may refuse the bytes
// or read a damaged font; either way no crash, and a font read is usable for layout and drawing.
TEST(FontFuzz, DamagedFontsAreRefusedOrUsable) {
    const std::vector<std::uint8_t> seed = readFile(kTestFont);
    ASSERT_FALSE(seed.empty());
    std::mt19937 rng(20261215);
    int read = 0;
    for (int run = 0; run < 300; ++run) {
        std::vector<std::uint8_t> bytes = seed;
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            // About half of the edits fall in the first 4096 bytes, the rest anywhere in the file.
            const std::size_t span = rng() % 2 ? 4096 : bytes.size();
            const std::size_t at = rng() % std::min(span, bytes.size());
            // A third of the edits write 0xFF, which tends to turn counts, lengths and offsets
            // into very large values.
            bytes[at] = rng() % 3 == 0 ? 0xFF : static_cast<std::uint8_t>(rng());
        }
        // Cutting comes after the edits because the new size can be 0, which would leave the
        // modulus above with a zero divisor.
        if (rng() % 8 == 0) {
            bytes.resize(rng() % bytes.size());
        }
        std::optional<DecodeError> error;
        qdr::Ref<Font> font = Font::fromBytes(bytes, &error);
        if (!font) {
            // The error is declared anew in each run, so a message here belongs to this refusal.
            ASSERT_TRUE(error);
            continue;
        }
        ++read;
        TextFormat f;
        f.size = 16;
        // The font is handed over directly, so this test needs neither the fixture nor the
        // registry.
        std::vector<ResolvedFormat> formats = {ResolvedFormat::from(f, font)};
        // "AV" and "fi" are pairs that fonts often kern or join, so damaged tables for them have a
        // chance of being used.
        std::u32string t = platform::Utf8::decode("Hi AV fi");
        TextLayout l = TextLayout::layout(t, std::vector<int>(t.size(), 0), formats, 64, true);
        platform::GlyphRasterizer::draw(l, formats, platform::Matrix(), 0, 0, 64, 64,
                                        [](int, int, int, std::uint8_t, std::uint32_t) {});
    }
    // If every run were refused, the layout and drawing above would never have been exercised.
    EXPECT_GT(read, 0);
}

TEST(Utf8, RoundTripAndInvalidBytes) {
    // Holds sequences of two, three and four bytes besides plain ASCII.
    const std::string s = "Zumbri\xC3\xA9l \xE2\x82\xAC \xF0\x9F\x8E\xB5";
    EXPECT_EQ(platform::Utf8::encode(platform::Utf8::decode(s)), s);
    // The literal is split because A is a hex digit and would otherwise become part of the escape.
    // The lead byte lacks its continuation bytes, so it alone is replaced and the A survives.
    EXPECT_EQ(platform::Utf8::decode("\xE2"
                                     "A"),
              (std::u32string{U'\uFFFD', U'A'}));
    // An overlong form of NUL must not decode to NUL. Both bytes are replaced one by one, as are
    // the two bytes of the cut-off sequence below.
    EXPECT_EQ(platform::Utf8::decode("\xC0\x80"), (std::u32string{U'\uFFFD', U'\uFFFD'}));
    EXPECT_EQ(platform::Utf8::decode("\xF0\x9F"), (std::u32string{U'\uFFFD', U'\uFFFD'}));
}

} // namespace
