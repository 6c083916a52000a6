/*
 * Checks how the scale modes turn a window size into a game size, a scale and an offset, using a
 * 1280 x 720 game. onMeasure() does the whole calculation, and the alignment setters redo only the
 * offset from its results.
 */
#include "engine/QdrG.h"
#include "engine/system/scaleModes/BaseScaleMode.h"
#include "engine/system/scaleModes/RatioScaleMode.h"

#include <gtest/gtest.h>

namespace {

class ScaleModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        QdrG::staticInit();
        QdrG::initialWidth = 1280;
        QdrG::initialHeight = 720;
        QdrG::initialZoom = 1;
    }
    void TearDown() override { QdrG::shutdown(); }
};

struct Case {
    bool ratio;
    bool fill;
    int w, h;
    double gw, gh, sx, sy, ox, oy;
};

} // namespace

TEST_F(ScaleModeTest, MeasuresGameSizeScaleAndOffset) {
    // Sizes are cut to whole pixels before the scale is taken. At 1000 x 1000 the ratio gives a
    // height of 562.5, cut to 562, which leaves (1000 - 562) / 2 = 219 above. With fill the width
    // becomes 1777, and half of 1000 - 1777 is -388.5, expected as -388. An empty window gives
    // zeros throughout.
    const Case cases[] = {
        {true, false, 1920, 1080, 1920, 1080, 1.5, 1.5, 0, 0},
        {true, false, 1000, 1000, 1000, 562, 0.78125, 562.0 / 720, 0, 219},
        {true, true, 1000, 1000, 1777, 1000, 1777.0 / 1280, 1000.0 / 720, -388, 0},
        // Equal ratios fit the height (strict comparison).
        {true, false, 640, 360, 640, 360, 0.5, 0.5, 0, 0},
        {false, false, 1000, 1000, 1000, 1000, 0.78125, 1000.0 / 720, 0, 0},
        {true, false, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        qdr::Ref<qdr::BaseScaleMode> mode =
            c.ratio ? qdr::Ref<qdr::BaseScaleMode>(qdr::make<qdr::RatioScaleMode>(c.fill))
                    : qdr::make<qdr::BaseScaleMode>();
        QdrG::width = 5; // a measurement restores the logical size
        mode->onMeasure(c.w, c.h);
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " fill " << c.fill);
        EXPECT_EQ(QdrG::width, 1280);
        EXPECT_EQ(mode->gameSize->get_x(), c.gw);
        EXPECT_EQ(mode->gameSize->get_y(), c.gh);
        EXPECT_DOUBLE_EQ(mode->scale->get_x(), c.sx);
        EXPECT_DOUBLE_EQ(mode->scale->get_y(), c.sy);
        EXPECT_EQ(mode->offset->get_x(), c.ox);
        EXPECT_EQ(mode->offset->get_y(), c.oy);
    }
}

TEST_F(ScaleModeTest, AlignmentSetterMovesOnlyTheOffset) {
    qdr::Ref<qdr::RatioScaleMode> mode = qdr::make<qdr::RatioScaleMode>();
    mode->onMeasure(1000, 1000);
    mode->set_verticalAlign(QdrVerticalAlign::TOP);
    EXPECT_EQ(mode->offset->get_y(), 0);
    // All the spare height goes above the game: 1000 - 562 = 438.
    mode->set_verticalAlign(QdrVerticalAlign::BOTTOM);
    EXPECT_EQ(mode->offset->get_y(), 438);
    EXPECT_EQ(mode->gameSize->get_y(), 562);
}
