// The text sprite rendered into its own bitmap and read back: the score text with its outline against a
// picture kept in the test data, bitmap reuse and replacement, construction defaults.
#include "engine/text/QdrText.h"
#include "engine/QdrG.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "tests/support/TextFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using QdrTextTest = TextFixture;

// Renders score text into its own bitmap and checks the pixels, the cached graphic behind them and
// the values a new text starts with. Drawing is deferred: a setter only marks the text, and
// reading its width or height brings the bitmap up to date, so the tests read a size before they
// take the graphic or its pixels. The rows returned here, from the directory named by
// QDR_TEST_DATA, are compared with samples of that bitmap. The other rendering tests change colour
// or length and watch whether the graphic is kept or replaced.
std::vector<std::string> readPicture(const std::string& name) {
    std::ifstream in(std::string(std::getenv("QDR_TEST_DATA")) + "/text/" + name);
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') {
            rows.push_back(line);
        }
    }
    return rows;
}

// The game's score text: "00000000" at 48 in the default font, white, grey outline of 4.
qdr::Ref<QdrText> scoreText() {
    qdr::Ref<QdrText> t = qdr::make<QdrText>(0, 0, 0, std::string("00000000"), 48);
    t->set_color(static_cast<std::int32_t>(0xFFFFFFFFu));
    t->set_borderStyle(QdrTextBorderStyle::OUTLINE);
    t->set_borderColor(0xFF808080u);
    t->set_borderSize(4);
    return t;
}

TEST_F(QdrTextTest, ScoreTextMatchesTheExpectedPicture) {
    qdr::Ref<QdrText> t = scoreText();
    EXPECT_EQ(t->get_font(), "Pixel Small");
    // Reading the width also finishes the drawing that the setters in scoreText left pending.
    ASSERT_GT(t->get_width(), 0);
    qdr::Ref<platform::BitmapData> b = t->get_pixels();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->get_width(), t->get_width());
    EXPECT_EQ(b->get_height(), t->get_height());

    const std::vector<std::string> want = readPicture("score-outline.txt");
    const std::vector<std::string> got = samplePicture(*b, 2);
    // An unreadable picture gives no rows; stopping here keeps the comparison from running over
    // nothing.
    ASSERT_FALSE(want.empty());
    // Loosely: glyph edges may move by a sample between rasterisers, the picture may not.
    ASSERT_NEAR(static_cast<double>(got.size()), static_cast<double>(want.size()), 1);
    int cells = 0;
    int wrong = 0;
    // Sizes may differ slightly, so only the area both pictures share is compared; surplus rows
    // and columns are not counted as wrong.
    for (std::size_t y = 0; y < std::min(got.size(), want.size()); ++y) {
        ASSERT_NEAR(static_cast<double>(got[y].size()), static_cast<double>(want[y].size()), 2)
            << "row " << y;
        for (std::size_t x = 0; x < std::min(got[y].size(), want[y].size()); ++x) {
            ++cells;
            wrong += got[y][x] != want[y][x] ? 1 : 0;
        }
    }
    // Integer division sets the limit at about 2 percent: with 1000 samples it is 20, so 19
    // differences pass and 20 fail.
    EXPECT_LT(wrong, cells / 50) << "picture differs in " << wrong << " of " << cells << " samples";

    // Inside a stroke the text is exactly white, around it the border exactly grey.
    EXPECT_EQ(static_cast<std::uint32_t>(b->getPixel32(8, 8)), 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<std::uint32_t>(b->getPixel32(4, 4)), 0xFF808080u);
    EXPECT_EQ(static_cast<std::uint32_t>(b->getPixel32(b->get_width() - 1, b->get_height() - 1)), 0u);
}

TEST_F(QdrTextTest, ChangingOnlyColoursRedrawsTheSameBitmap) {
    qdr::Ref<QdrText> t = scoreText();
    // Read for its side effect: the pending drawing must be done before the graphic, key and
    // version below are taken as the starting state.
    t->get_width();
    const qdr::Ref<QdrGraphic> graphic = t->get_graphic();
    const qdr::Ref<platform::BitmapData> bitmap = t->get_pixels();
    const std::optional<std::string> key = graphic->key;
    // The same bitmap object is expected afterwards, so only a higher version can show that it was
    // drawn again.
    const std::uint64_t version = bitmap->get_version();

    t->set_color(0xFF0000);
    EXPECT_TRUE(t->get_regen());
    t->set_borderColor(0xFFFFFFFFu);
    // Clears the pending regeneration left by the colour changes; without a size read the old
    // pixels would still be there.
    t->get_height();
    EXPECT_FALSE(t->get_regen());
    EXPECT_EQ(t->get_graphic(), graphic);
    EXPECT_EQ(t->get_pixels(), bitmap);
    EXPECT_EQ(graphic->key, key);
    EXPECT_GT(bitmap->get_version(), version);
    // The colour was given without alpha, yet the stroke is drawn fully opaque, while get_color
    // below gives back the value without alpha.
    EXPECT_EQ(static_cast<std::uint32_t>(bitmap->getPixel32(8, 8)), 0xFFFF0000u);
    EXPECT_EQ(static_cast<std::uint32_t>(bitmap->getPixel32(4, 4)), 0xFFFFFFFFu);
    EXPECT_EQ(t->get_color(), 0xFF0000);
}

TEST_F(QdrTextTest, ChangingTheLengthMakesANewGraphicAndFreesTheOldOne) {
    qdr::Ref<QdrText> t = scoreText();
    t->get_width();
    // This reference keeps the old graphic object alive after its replacement, so its destroyed
    // state can still be examined at the end.
    const qdr::Ref<QdrGraphic> old = t->get_graphic();
    ASSERT_TRUE(old->key);
    const std::string oldKey = *old->key;
    // rfind with position 0 gives 0 only when the key begins with "text", so this is a prefix
    // test.
    EXPECT_EQ(oldKey.rfind("text", 0), 0u);
    EXPECT_EQ(QdrG::bitmap->get(oldKey), old);
    const double oldWidth = t->get_width();

    t->set_text("000000000");
    // Nine zeros need a wider bitmap than eight, and this read is what swaps the graphic;
    // get_graphic must come after it.
    EXPECT_GT(t->get_width(), oldWidth);
    const qdr::Ref<QdrGraphic> now = t->get_graphic();
    ASSERT_TRUE(now && now->key);
    EXPECT_NE(now, old);
    EXPECT_EQ(now->key->rfind("text", 0), 0u);
    EXPECT_NE(*now->key, oldKey);
    EXPECT_EQ(QdrG::bitmap->get(*now->key), now);
    // References such as now do not count as uses, which is also why old can reach 0 below while
    // it is still held here.
    EXPECT_EQ(now->get_useCount(), 1);
    // The superseded graphic left the cache and let go of its pixels.
    EXPECT_FALSE(QdrG::bitmap->checkCache(oldKey));
    EXPECT_TRUE(old->get_isDestroyed());
    EXPECT_EQ(old->get_useCount(), 0);

    // The same text again changes nothing at all.
    t->set_text("000000000");
    EXPECT_FALSE(t->get_regen());
}

TEST_F(QdrTextTest, StartsFreshWithOneLineForAnEmptyText) {
    // A text that is absent and one that is empty must lead to the same state.
    for (const std::optional<std::string>& initial :
         {std::optional<std::string>(), std::optional<std::string>("")}) {
        qdr::Ref<QdrText> t = qdr::make<QdrText>(5, 6, 0, initial, 16);
        EXPECT_EQ(t->get_text(), "");
        // The field holds one space in place of the empty text, so it still has a line whose
        // height can be measured.
        EXPECT_EQ(t->textField->get_text(), " ");
        EXPECT_FALSE(t->get_regen());
        EXPECT_EQ(t->get_allowCollisions(), QdrObject::NONE);
        EXPECT_FALSE(t->get_moves());
        EXPECT_EQ(t->get_x(), 5);
        EXPECT_EQ(t->get_size(), 16);
        EXPECT_TRUE(t->get_autoSize());
        EXPECT_FALSE(t->get_wordWrap());
        ASSERT_TRUE(t->get_graphic());
        // The bitmap height is a whole number: text height plus gutter, with the fraction cut off.
        const int lineHeight = static_cast<int>(t->textField->get_textHeight() + QdrText::VERTICAL_GUTTER);
        EXPECT_GT(t->textField->get_textHeight(), 0);
        EXPECT_EQ(t->get_graphic()->height, lineHeight);
        EXPECT_EQ(t->frameHeight, lineHeight);
        EXPECT_EQ(t->shadowOffset->get_x(), 1);
        EXPECT_EQ(t->shadowOffset->get_y(), 1);
    }
}

} // namespace
