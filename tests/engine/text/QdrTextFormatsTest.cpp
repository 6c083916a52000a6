// The text sprite's properties and when they mark the graphic stale, format ranges and markup as the text
// field receives them, the border passes, translucent borders, and use after destroy.
#include "engine/QdrG.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/text/QdrText.h"
#include "engine/text/QdrTextAlign.h"
#include "engine/text/QdrTextFormat.h"
#include "engine/text/QdrTextFormatMarkerPair.h"
#include "engine/util/PropertyAccess.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/assets/Assets.h"
#include "platform/text/TextFieldAutoSize.h"
#include "tests/support/TextFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using QdrTextFormatsTest = TextFixture;

qdr::Ref<QdrText> makeText(const std::string& s, std::int32_t size = 16) {
    return qdr::make<QdrText>(0, 0, 0, s, size);
}

// The colour the text field gives character i.
std::uint32_t charColor(QdrText& t, int i) {
    return t.textField->getTextFormat(i, i + 1).color.value_or(0xDEAD);
}

std::vector<std::uint32_t> charColors(QdrText& t) {
    t.get_width(); // renders, leaving the field in the text's own formats
    std::vector<std::uint32_t> out;
    for (int i = 0; i < t.textField->get_length(); ++i) {
        out.push_back(charColor(t, i));
    }
    return out;
}

std::vector<std::pair<std::int32_t, std::int32_t>> ranges(const QdrText& t) {
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    for (const qdr::Ref<QdrTextFormatRange>& r : t.get_formatRanges()) {
        out.emplace_back(r->get_start(), r->get_end());
    }
    return out;
}

TEST_F(QdrTextFormatsTest, SettersMarkTheGraphicStaleOnlyWhenTheRenderingChanges) {
    qdr::Ref<QdrText> t = makeText("Hello");
    struct Case {
        const char* what;
        std::function<void(QdrText&)> change;
        bool stale;
    };
    const Case cases[] = {
        {"same size", [](QdrText& s) { s.set_size(16); }, true},
        // Bold and italic start unset: the first false is a change.
        {"first bold", [](QdrText& s) { s.set_bold(false); }, true},
        {"same bold", [](QdrText& s) { s.set_bold(false); }, false},
        {"new bold", [](QdrText& s) { s.set_bold(true); }, true},
        {"first italic", [](QdrText& s) { s.set_italic(false); }, true},
        {"same italic", [](QdrText& s) { s.set_italic(false); }, false},
        {"same word wrap", [](QdrText& s) { s.set_wordWrap(false); }, false},
        {"same text", [](QdrText& s) { s.set_text("Hello"); }, false},
        {"colour with only another alpha", [](QdrText& s) { s.set_color(0x12FFFFFF); }, false},
        {"border colour without a style", [](QdrText& s) { s.set_borderColor(0xFF00FF00u); }, false},
        {"border size without a style", [](QdrText& s) { s.set_borderSize(3); }, false},
        {"border quality without a style", [](QdrText& s) { s.set_borderQuality(0.5); }, false},
        {"same style", [](QdrText& s) { s.set_borderStyle(QdrTextBorderStyle::NONE); }, false},
        {"another style", [](QdrText& s) { s.set_borderStyle(QdrTextBorderStyle::SHADOW); }, true},
        {"border colour with a style", [](QdrText& s) { s.set_borderColor(0xFF0000FFu); }, true},
        {"same border colour", [](QdrText& s) { s.set_borderColor(0xFF0000FFu); }, false},
        {"border size with a style", [](QdrText& s) { s.set_borderSize(2); }, true},
        {"same border quality", [](QdrText& s) { s.set_borderQuality(0.5); }, false},
        {"alignment", [](QdrText& s) { s.set_alignment(std::string(QdrTextAlign::CENTER)); }, true},
        {"field width", [](QdrText& s) { s.set_fieldWidth(200); }, true},
        {"remove a format never added", [](QdrText& s) { s.removeFormat(qdr::make<QdrTextFormat>()); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t->get_width();
        ASSERT_FALSE(t->get_regen());
        c.change(*t);
        EXPECT_EQ(t->get_regen(), c.stale);
    }
}

TEST_F(QdrTextFormatsTest, PropertiesReadBackAsStored) {
    qdr::Ref<QdrText> t = makeText("Hi");
    EXPECT_EQ(t->set_borderQuality(2), 1);
    EXPECT_EQ(t->get_borderQuality(), 1);
    EXPECT_EQ(t->set_borderQuality(-1), 0);
    EXPECT_EQ(t->get_borderQuality(), 0);

    // The colour's alpha never reaches the text; the sprite keeps the whole value it was given.
    t->set_color(0x80FF0000);
    EXPECT_EQ(t->get_color(), 0x80FF0000);
    EXPECT_EQ(charColor(*t, 0), 0xFF0000u);
    t->set_color(0x10FF0000);
    EXPECT_EQ(t->get_color(), 0x80FF0000);

    EXPECT_TRUE(t->get_autoSize());
    EXPECT_FALSE(t->get_wordWrap());
    EXPECT_EQ(t->textField->get_autoSize(), platform::TextFieldAutoSize::LEFT);
    t->set_fieldWidth(120);
    EXPECT_FALSE(t->get_autoSize());
    EXPECT_TRUE(t->get_wordWrap());
    EXPECT_EQ(t->get_fieldWidth(), 120);
    EXPECT_EQ(t->get_width(), 120);
    t->set_fieldWidth(0);
    EXPECT_TRUE(t->get_autoSize());
    EXPECT_LT(t->get_width(), 120);

    for (const auto& [given, read] :
         std::vector<std::pair<std::optional<std::string>, std::string>>{{"center", "center"},
                                                                         {"right", "right"},
                                                                         {"justify", "justify"},
                                                                         {"middle", "left"},
                                                                         {{}, "left"}}) {
        t->set_alignment(given);
        EXPECT_EQ(t->get_alignment(), read);
    }

    // A system font switches off embedded fonts until `embedded` is read; `font` keeps the last embedded
    // name.
    t->set_font(std::string("Debug Sans"));
    t->set_systemFont(std::string("Arial"));
    EXPECT_FALSE(t->textField->get_embedFonts());
    EXPECT_EQ(t->get_systemFont(), "Arial");
    EXPECT_EQ(t->get_font(), "Debug Sans");
    EXPECT_TRUE(t->get_embedded());
    EXPECT_TRUE(t->textField->get_embedFonts());
    EXPECT_EQ(t->set_font(std::nullopt), "Pixel Small");

    // setFormat resets the border's size and quality and reads a missing style as none.
    t->setBorderStyle(QdrTextBorderStyle::OUTLINE, 0xFF808080u, 4, 0.5);
    t->setFormat(std::nullopt, 20, 0xFF00FF00u);
    EXPECT_EQ(t->get_borderStyle(), QdrTextBorderStyle::NONE);
    EXPECT_EQ(t->get_borderSize(), 1);
    EXPECT_EQ(t->get_borderQuality(), 1);
    EXPECT_EQ(t->get_borderColor(), 0);
    EXPECT_EQ(t->get_size(), 20);
    EXPECT_EQ(charColor(*t, 1), 0x00FF00u);

    // Tweens reach the text's alpha by name.
    qdr::PropertyAccess::setProperty(qdr::Ref<QdrRefCounted>(t), "alpha", 0.25);
    EXPECT_EQ(t->get_alpha(), 0.25);
    EXPECT_TRUE(t->useColorTransform);
    EXPECT_EQ(t->colorTransform.alphaMultiplier, 0.25);
    EXPECT_EQ(t->colorTransform.redMultiplier, 1); // the text colour is not applied twice
}

// An asset library with one font asset, to check that font ids resolve to the font's name.
class OneFontLibrary : public platform::AssetLibrary {
public:
    bool exists(const std::string& id, std::optional<platform::AssetType> type) override {
        return id == "fonts/debug.ttf" && type == platform::AssetType::FONT;
    }
    qdr::Ref<platform::Font> getFont(const std::string& id) override {
        return id == "fonts/debug.ttf" ? platform::Font::find("Debug Sans") : nullptr;
    }
};

TEST_F(QdrTextFormatsTest, FontIdsResolveThroughTheAssetLayer) {
    platform::Assets::registerLibrary("default", qdr::make<OneFontLibrary>());
    qdr::Ref<QdrText> t = makeText("Hi");
    EXPECT_EQ(t->set_font(std::string("fonts/debug.ttf")), "Debug Sans");
    EXPECT_EQ(t->textField->getTextFormat().font, "Debug Sans");
    EXPECT_EQ(t->set_font(std::string("No Such Font")), "No Such Font");
    platform::Assets::unloadLibrary("default");
}

TEST_F(QdrTextFormatsTest, RangesApplyInStartOrderAndLaterOnesWin) {
    qdr::Ref<QdrText> t = makeText("abcdef");
    t->set_color(0x000001);
    qdr::Ref<QdrTextFormat> red = qdr::make<QdrTextFormat>(QdrColor(0xFF0000u));
    qdr::Ref<QdrTextFormat> blue = qdr::make<QdrTextFormat>(QdrColor(0x0000FFu), true);
    qdr::Ref<QdrTextFormat> green = qdr::make<QdrTextFormat>(QdrColor(0x00FF00u));
    t->addFormat(blue, 2, 4);
    t->addFormat(red, 0, 3);
    t->addFormat(green, 2, 3); // same start as blue, added later: wins on 2
    EXPECT_EQ(ranges(*t), (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 3}, {2, 4}, {2, 3}}));
    EXPECT_EQ(charColors(*t), (std::vector<std::uint32_t>{0xFF0000, 0xFF0000, 0x00FF00, 0x0000FF, 1, 1}));
    EXPECT_TRUE(t->textField->getTextFormat(3, 4).bold.value_or(false));
    EXPECT_FALSE(t->textField->getTextFormat(0, 1).bold.value_or(true));

    // A range past the end of the text waits, and so does every range after it.
    t->addFormat(red, 9, 12);
    t->set_text("ab");
    EXPECT_EQ(charColors(*t), (std::vector<std::uint32_t>{0xFF0000, 0xFF0000}));
    t->set_text("abcdefghijkl");
    EXPECT_EQ(charColors(*t)[10], 0xFF0000u);

    // Default ends cover the whole text.
    t->clearFormats();
    EXPECT_TRUE(t->get_formatRanges().empty());
    t->addFormat(blue);
    EXPECT_EQ(ranges(*t), (std::vector<std::pair<std::int32_t, std::int32_t>>{{-1, -1}}));
    for (std::uint32_t c : charColors(*t)) {
        EXPECT_EQ(c, 0x0000FFu);
    }
}

TEST_F(QdrTextFormatsTest, RemoveFormatTakesEveryRangeOfTheFormatOrOnlyOverlappingOnes) {
    qdr::Ref<QdrText> t = makeText("abcdefghij");
    qdr::Ref<QdrTextFormat> f = qdr::make<QdrTextFormat>(QdrColor(0xFF0000u));
    qdr::Ref<QdrTextFormat> other = qdr::make<QdrTextFormat>(QdrColor(0x00FF00u));
    auto fill = [&] {
        t->clearFormats();
        t->addFormat(f, 0, 2).addFormat(f, 2, 4).addFormat(other, 4, 6).addFormat(f, 7, 9);
    };
    fill();
    t->removeFormat(f);
    EXPECT_EQ(ranges(*t), (std::vector<std::pair<std::int32_t, std::int32_t>>{{4, 6}}));
    fill();
    t->removeFormat(f, 3, 7);
    EXPECT_EQ(ranges(*t), (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 2}, {4, 6}}));
    EXPECT_TRUE(t->get_regen());
}

TEST_F(QdrTextFormatsTest, MarkupTurnsMarkedBlocksIntoRanges) {
    qdr::Ref<QdrTextFormat> red = qdr::make<QdrTextFormat>(QdrColor(0xFF0000u));
    qdr::Ref<QdrTextFormat> blue = qdr::make<QdrTextFormat>(QdrColor(0x0000FFu));
    using Ranges = std::vector<std::pair<std::int32_t, std::int32_t>>;
    struct Case {
        const char* input;
        std::vector<qdr::Ref<QdrTextFormatMarkerPair>> rules;
        const char* text;
        Ranges ranges;
    };
    const Case cases[] = {
        {"a$bc$d", {qdr::make<QdrTextFormatMarkerPair>(red, std::string("$"))}, "abcd", {{1, 3}}},
        // An odd marker leaves the last block open to the end.
        {"$a$b$cd", {qdr::make<QdrTextFormatMarkerPair>(red, std::string("$"))}, "abcd", {{0, 1}, {2, -1}}},
        {"a$bc", {qdr::make<QdrTextFormatMarkerPair>(red, std::string("$"))}, "abc", {{1, -1}}},
        // Two rules: their indices are moved by each other's markers.
        {"*a* <b<",
         {qdr::make<QdrTextFormatMarkerPair>(red, std::string("*")),
          qdr::make<QdrTextFormatMarkerPair>(blue, std::string("<"))},
         "a b",
         {{0, 1}, {2, 3}}},
        {"x##yy##z", {qdr::make<QdrTextFormatMarkerPair>(blue, std::string("##"))}, "xyyz", {{1, 3}}},
        // A rule without a format is skipped, but its markers still go, and the block still covers c.
        {"a|b$c$",
         {qdr::make<QdrTextFormatMarkerPair>(nullptr, std::string("|")),
          qdr::make<QdrTextFormatMarkerPair>(red, std::string("$"))},
         "abc",
         {{2, 3}}},
        // Markers of a rule without a format between two blocks: each block keeps its own characters.
        {"$a|$$|b$",
         {qdr::make<QdrTextFormatMarkerPair>(nullptr, std::string("|")),
          qdr::make<QdrTextFormatMarkerPair>(red, std::string("$"))},
         "ab",
         {{0, 1}, {1, 2}}},
        {"plain", {qdr::make<QdrTextFormatMarkerPair>(red, std::string("$"))}, "plain", {}},
        // Positions count characters, not bytes.
        {"\xC3\xA9$x$y", {qdr::make<QdrTextFormatMarkerPair>(red, std::string("$"))}, "\xC3\xA9xy", {{1, 2}}},
        // Overlapping matches shift an end below its start: the range comes out empty, not "to the end".
        {"***", {qdr::make<QdrTextFormatMarkerPair>(red, std::string("**"))}, "*", {{0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        qdr::Ref<QdrText> t = makeText("old");
        t->applyMarkup(c.input, c.rules);
        EXPECT_EQ(t->get_text(), c.text);
        EXPECT_EQ(t->textField->get_text(), c.text);
        EXPECT_EQ(ranges(*t), c.ranges);
    }

    qdr::Ref<QdrText> t = makeText("abcd");
    t->set_color(0x000001);
    t->applyMarkup("a$bc$d", {qdr::make<QdrTextFormatMarkerPair>(red, std::string("$"))});
    EXPECT_EQ(charColors(*t), (std::vector<std::uint32_t>{1, 0xFF0000, 0xFF0000, 1}));
    // No rules: text and ranges stay.
    t->applyMarkup("zz$z$", {});
    EXPECT_EQ(t->get_text(), "abcd");
    EXPECT_EQ(t->get_formatRanges().size(), 1u);
}

// The lines of a file from the test data (the markup fixture keeps its text and markers one a line).
std::vector<std::string> dataLines(const std::string& name) {
    std::ifstream in(std::string(std::getenv("QDR_TEST_DATA")) + "/" + name, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Every range lies inside the shown text (an open block ends at -1, "to the end").
void expectRangesInside(QdrText& t) {
    const std::int32_t length = t.textField->get_length();
    for (const qdr::Ref<QdrTextFormatRange>& r : t.get_formatRanges()) {
        EXPECT_GE(r->get_start(), 0);
        EXPECT_LE(r->get_start(), length);
        if (r->get_end() != -1) {
            EXPECT_GE(r->get_end(), r->get_start());
            EXPECT_LE(r->get_end(), length);
        }
    }
}

TEST_F(QdrTextFormatsTest, MarkupRangesStayInsideTheShownTextAndCoverTheMarkedCharacters) {
    // Invalid UTF-8 with a formatless rule whose markers take the text before the bold block's.
    const std::vector<std::string> fixture = dataLines("text/markup-invalid-utf8.bin");
    ASSERT_EQ(fixture.size(), 3u);
    qdr::Ref<QdrTextFormat> bold = qdr::make<QdrTextFormat>(std::nullopt, true);
    qdr::Ref<QdrText> t = makeText("old", 16);
    t->applyMarkup(fixture[0], {qdr::make<QdrTextFormatMarkerPair>(nullptr, fixture[1]),
                                qdr::make<QdrTextFormatMarkerPair>(bold, fixture[2])});
    EXPECT_EQ(t->get_text(), "");
    EXPECT_EQ(ranges(*t), (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, -1}}));
    expectRangesInside(*t);
    t->get_width();

    // The characters styled are those between the markers, whatever the other rules took out.
    qdr::Ref<QdrTextFormat> red = qdr::make<QdrTextFormat>(QdrColor(0xFF0000u));
    qdr::Ref<QdrText> u = makeText("old", 16);
    u->set_color(0x000001);
    u->applyMarkup("||a|$b$|c||$d", {qdr::make<QdrTextFormatMarkerPair>(nullptr, std::string("||")),
                                     qdr::make<QdrTextFormatMarkerPair>(red, std::string("$")),
                                     qdr::make<QdrTextFormatMarkerPair>(nullptr, std::string("|"))});
    EXPECT_EQ(u->get_text(), "abcd");
    expectRangesInside(*u);
    EXPECT_EQ(charColors(*u), (std::vector<std::uint32_t>{1, 0xFF0000, 1, 0xFF0000}));
}

// Records where each draw of the text field lands.
class RecordingText : public QdrText {
public:
    void drawTextFieldTo(platform::BitmapData& bitmap) override {
        draws.emplace_back(_matrix->tx, _matrix->ty);
        QdrText::drawTextFieldTo(bitmap);
    }
    std::vector<std::pair<double, double>> draws;
};

TEST_F(QdrTextFormatsTest, BorderPassesDrawCopiesAtTheStepsOfTheStyle) {
    using Points = std::vector<std::pair<double, double>>;
    auto ring8 = [](double c) {
        return Points{{-c, -c}, {0, -c}, {c, -c}, {c, 0}, {c, c}, {0, c}, {-c, c}, {-c, 0}};
    };
    auto concat = [](Points a, const Points& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* what;
        QdrTextBorderStyle style;
        double size;
        double quality;
        std::pair<double, double> shadowOffset;
        Points copies; // the border copies, then the text itself last
    };
    const Case cases[] = {
        {"outline 1", QdrTextBorderStyle::OUTLINE, 1, 1, {1, 1}, concat(ring8(1), {{0, 0}})},
        {"outline 3 at half quality: one ring",
         QdrTextBorderStyle::OUTLINE,
         3,
         0.5,
         {1, 1},
         concat(ring8(3), {{0, 0}})},
        {"outline 2.5",
         QdrTextBorderStyle::OUTLINE,
         2.5,
         1,
         {1, 1},
         concat(concat(ring8(1.25), ring8(2.5)), {{0, 0}})},
        {"outline at quality 0: one ring",
         QdrTextBorderStyle::OUTLINE,
         2,
         0,
         {1, 1},
         concat(ring8(2), {{0, 0}})},
        {"fast outline 2",
         QdrTextBorderStyle::OUTLINE_FAST,
         2,
         1,
         {1, 1},
         {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-2, -2}, {2, -2}, {2, 2}, {-2, 2}, {0, 0}}},
        {"shadow 2", QdrTextBorderStyle::SHADOW, 2, 1, {1, 1}, {{1, 1}, {2, 2}, {0, 0}}},
        {"shadow 2 offset (2, 2)", QdrTextBorderStyle::SHADOW, 2, 1, {2, 2}, {{1, 1}, {2, 2}, {-2, -2}}},
        {"none", QdrTextBorderStyle::NONE, 3, 1, {1, 1}, {{0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qdr::Ref<RecordingText> t = qdr::make<RecordingText>(0, 0, 0, std::string("Ab"), 16);
        t->shadowOffset->set(c.shadowOffset.first, c.shadowOffset.second);
        t->setBorderStyle(c.style, 0xFF808080u, c.size, c.quality);
        t->draws.clear();
        t->drawFrame(true);
        ASSERT_EQ(t->draws.size(), c.copies.size());
        for (std::size_t i = 0; i < c.copies.size(); ++i) {
            EXPECT_NEAR(t->draws[i].first, c.copies[i].first, 1e-9) << i;
            EXPECT_NEAR(t->draws[i].second, c.copies[i].second, 1e-9) << i;
        }
    }
}

TEST_F(QdrTextFormatsTest, BordersTakeTheBorderColoursOfTheTextAndItsRanges) {
    qdr::Ref<QdrText> t = qdr::make<QdrText>(0, 0, 0, std::string("00"), 48);
    t->setBorderStyle(QdrTextBorderStyle::SHADOW, 0xFF808080u, 4);
    t->get_width();
    qdr::Ref<platform::BitmapData> b = t->get_pixels();
    // The shadow lies below and right of the first stroke (which starts at about (2, 8)).
    EXPECT_EQ(pixelClass(static_cast<std::uint32_t>(b->getPixel32(8, 8))), 'W');
    EXPECT_EQ(pixelClass(static_cast<std::uint32_t>(b->getPixel32(4, 4))), '.');

    // A range with its own border colour: the second zero's shadow turns red.
    qdr::Ref<QdrTextFormat> redBorder =
        qdr::make<QdrTextFormat>(std::nullopt, std::nullopt, std::nullopt, QdrColor(0xFFFF0000u));
    t->addFormat(redBorder, 1, 2);
    t->get_width();
    const std::vector<std::string> rows = samplePicture(*b, 1);
    bool greyLeft = false;
    bool redRight = false;
    const std::size_t half = rows[0].size() / 2;
    for (const std::string& row : rows) {
        greyLeft = greyLeft || row.substr(0, half).find('g') != std::string::npos;
        redRight = redRight || row.substr(half).find('r') != std::string::npos;
        EXPECT_EQ(row.substr(half).find('g'), std::string::npos);
    }
    EXPECT_TRUE(greyLeft);
    EXPECT_TRUE(redRight);
}

TEST_F(QdrTextFormatsTest, ATranslucentBorderFadesAsAWhole) {
    qdr::Ref<QdrText> t = qdr::make<QdrText>(0, 0, 0, std::string("00"), 48);
    t->setBorderStyle(QdrTextBorderStyle::OUTLINE, 0x80FF0000u, 4);
    t->get_width();
    qdr::Ref<platform::BitmapData> b = t->get_pixels();
    ASSERT_TRUE(t->get_borderPixels());
    // (4, 4) is covered by many of the 32 copies; it still has only the border's alpha.
    const auto border = static_cast<std::uint32_t>(b->getPixel32(4, 4));
    EXPECT_NEAR(static_cast<double>(border >> 24), 128, 2) << std::hex << border;
    EXPECT_NEAR(static_cast<double>((border >> 16) & 0xFF), 255, 2) << std::hex << border;
    EXPECT_EQ(static_cast<std::uint32_t>(b->getPixel32(8, 8)), 0xFFFFFFFFu);

    // Redrawn in place, the border is not drawn twice over.
    t->set_color(0xFFFFFE);
    t->get_width();
    EXPECT_EQ(static_cast<std::uint32_t>(b->getPixel32(4, 4)), border);
}

// The first and last columns holding an opaque pixel (-1 when none).
std::pair<int, int> inkColumns(const platform::BitmapData& b) {
    int first = -1;
    int last = -1;
    for (int x = 0; x < b.get_width(); ++x) {
        for (int y = 0; y < b.get_height(); ++y) {
            if ((static_cast<std::uint32_t>(b.getPixel32(x, y)) >> 24) > 128) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

TEST_F(QdrTextFormatsTest, AFixedWidthFieldAlignsAndWrapsItsText) {
    qdr::Ref<QdrText> t = qdr::make<QdrText>(0, 0, 200, std::string("Hi"), 16);
    EXPECT_EQ(t->get_width(), 200);
    const double oneLine = t->get_height();
    const auto [leftFirst, leftLast] = inkColumns(*t->get_pixels());
    EXPECT_LT(leftFirst, 10);

    t->set_alignment(std::string(QdrTextAlign::RIGHT));
    t->get_width();
    const auto [rightFirst, rightLast] = inkColumns(*t->get_pixels());
    EXPECT_GT(rightLast, 185);
    EXPECT_NEAR(rightLast - rightFirst, leftLast - leftFirst, 1);

    t->set_alignment(std::string(QdrTextAlign::CENTER));
    t->get_width();
    const auto [centreFirst, centreLast] = inkColumns(*t->get_pixels());
    EXPECT_NEAR((centreFirst + centreLast) / 2.0, 100, 3);

    // More words than the width holds wrap onto more lines: a taller graphic.
    const qdr::Ref<QdrGraphic> before = t->get_graphic();
    t->set_text("one two three four five six seven eight nine ten eleven twelve");
    EXPECT_GT(t->get_height(), 2 * oneLine - QdrText::VERTICAL_GUTTER);
    EXPECT_EQ(t->get_width(), 200);
    EXPECT_NE(t->get_graphic(), before);
    EXPECT_GE(t->textField->get_height(), t->get_height()); // the field does not clip the last line

    // The default format as the field holds it, copied.
    std::optional<platform::TextFormat> copy = t->dtfCopy();
    EXPECT_EQ(copy->font, "Pixel Small");
    EXPECT_EQ(copy->size, 16);
    EXPECT_EQ(copy->align, "center");
    EXPECT_FALSE(copy->leading);
}

TEST_F(QdrTextFormatsTest, AnEmptiedTextKeepsItsHeightAndDrawsNothing) {
    qdr::Ref<QdrText> t = makeText("Two\nlines");
    const double h = t->get_height();
    t->set_text("");
    EXPECT_EQ(t->get_height(), h);
    const std::vector<std::string> rows = samplePicture(*t->get_pixels(), 1);
    for (const std::string& row : rows) {
        EXPECT_EQ(row.find_first_not_of('.'), std::string::npos);
    }
}

TEST_F(QdrTextFormatsTest, AfterDestroyTheSettersAreHarmless) {
    qdr::Ref<QdrText> t = makeText("Bye");
    t->setBorderStyle(QdrTextBorderStyle::OUTLINE, 0x80FFFFFFu, 2);
    t->get_width();
    t->destroy();
    EXPECT_FALSE(t->textField);
    EXPECT_FALSE(t->get_font());
    EXPECT_FALSE(t->get_borderPixels());
    EXPECT_EQ(t->get_fieldWidth(), 0);
    EXPECT_FALSE(t->get_autoSize());
    t->set_text("still here");
    EXPECT_EQ(t->get_text(), "still here");
    t->set_size(30);
    t->set_font(std::string("Debug Sans"));
    t->set_color(0x123456);
    t->set_bold(true);
    t->set_alignment(std::string("center"));
    t->set_fieldWidth(50);
    t->set_autoSize(true);
    t->addFormat(qdr::make<QdrTextFormat>());
    t->applyMarkup("a$b$",
                   {qdr::make<QdrTextFormatMarkerPair>(qdr::make<QdrTextFormat>(), std::string("$"))});
    t->drawFrame(true);
    t->calcFrame(true);
    EXPECT_EQ(t->get_size(), 0);
    EXPECT_FALSE(t->get_graphic());
    t->destroy();
}

} // namespace
