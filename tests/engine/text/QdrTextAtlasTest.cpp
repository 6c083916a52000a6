// A text sprite packed into a run-time atlas: the packed copy is what it shows, read back.
#include "engine/QdrG.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/atlas/QdrAtlas.h"
#include "engine/graphics/frames/QdrFrame.h"
#include "engine/math/QdrPoint.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/text/QdrText.h"
#include "tests/support/TextFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Checks that stamping a text sprite on an atlas moves its display to the packed copy, that a
// failed stamp leaves its frame alone, and that later redraws don't reach the atlas. The tests
// build outlined text through one helper and compare bitmaps as flat pixel lists from the other.
class QdrTextAtlasTest : public TextFixture {
protected:
    void TearDown() override {
        QdrG::bitmap->reset();
        TextFixture::TearDown();
    }
    // Row by row, so pixel (x, y) sits at y * width + x. Equal lists mean equal pixel counts and
    // colours, not equal dimensions: 2 by 3 and 3 by 2 can match.
    static std::vector<std::int32_t> pixels(const platform::BitmapData& b) {
        std::vector<std::int32_t> out;
        for (int y = 0; y < b.get_height(); ++y) {
            for (int x = 0; x < b.get_width(); ++x) {
                out.push_back(b.getPixel32(x, y));
            }
        }
        return out;
    }
    static qdr::Ref<QdrText> outlined(const std::string& text) {
        qdr::Ref<QdrText> t = qdr::make<QdrText>(0, 0, 0, text, 16);
        t->set_borderStyle(QdrTextBorderStyle::OUTLINE);
        t->set_borderColor(0xFF808080u);
        t->set_borderSize(2);
        return t;
    }
};

TEST_F(QdrTextAtlasTest, StampShowsThePackedCopyOfTheRenderedText) {
    qdr::Ref<QdrText> t = outlined("Score 42");
    t->set_text("Score 43"); // stale: the stamp renders it first
    ASSERT_TRUE(t->get_regen());
    qdr::Ref<QdrAtlas> atlas = qdr::make<QdrAtlas>("texts");
    ASSERT_TRUE(t->stampOnAtlas(*atlas));
    EXPECT_FALSE(t->get_regen());
    ASSERT_EQ(atlas->nodeList.size(), 1u);
    ASSERT_TRUE(t->get_frame());
    EXPECT_EQ(t->get_frame()->parent, atlas->get_graphic().get());

    // Never stamped, so its bitmap is a rendering independent of the atlas.
    qdr::Ref<QdrText> reference = outlined("Score 43");
    reference->drawFrame();
    const std::vector<std::int32_t> want = pixels(*reference->get_graphic()->bitmap);
    EXPECT_EQ(pixels(*t->get_frame()->paint()), want);
    // Two blank bitmaps would also compare equal; this makes sure something was drawn.
    EXPECT_NE(std::count_if(want.begin(), want.end(), [](std::int32_t p) { return p != 0; }), 0);
}

TEST_F(QdrTextAtlasTest, NoRoomKeepsTheFrames) {
    qdr::Ref<QdrText> t = outlined("Hello");
    t->drawFrame();
    qdr::Ref<QdrFrame> before = t->get_frame();
    qdr::Ref<QdrAtlas> full = qdr::make<QdrAtlas>("full");
    // A destroyed atlas stands in for one with no room: the stamp has to report failure.
    full->destroy();
    EXPECT_FALSE(t->stampOnAtlas(*full));
    EXPECT_EQ(t->get_frame(), before);
}

TEST_F(QdrTextAtlasTest, RedrawingAfterAStampLeavesTheAtlasAlone) {
    qdr::Ref<QdrText> t = outlined("00");
    t->drawFrame();
    const std::int32_t w = t->get_graphic()->width;
    const std::int32_t h = t->get_graphic()->height;
    // An atlas exactly the text's size: the packed copy's graphic measures like the text's own.
    qdr::Ref<QdrPoint> tiny = QdrPoint::get(1, 1);
    qdr::Ref<QdrAtlas> atlas = qdr::make<QdrAtlas>("exact", false, 0, false, tiny.get(), nullptr);
    ASSERT_TRUE(t->stampOnAtlas(*atlas));
    // The equal size is what gives this test its force: a redraw that judged its graphic by
    // measurements alone would take the atlas for its own and paint over it.
    ASSERT_EQ(atlas->get_graphic()->width, w);
    ASSERT_EQ(atlas->get_graphic()->height, h);
    const std::vector<std::int32_t> packed = pixels(*atlas->bitmapData);

    // A new colour changes the pixels but not the measurements.
    t->set_borderColor(0xFFFF0000u);
    t->drawFrame();
    EXPECT_EQ(pixels(*atlas->bitmapData), packed);
    EXPECT_NE(t->get_graphic(), atlas->get_graphic());
    // Proves the redraw took effect, so the unchanged atlas above means something.
    EXPECT_NE(pixels(*t->get_graphic()->bitmap), packed);
}

} // namespace
