// Shapes painted into a sprite's own bitmap and read back, the canvas commands behind them, fills, alpha
// masks, screen wrap and bounds, spacing, and alpha fades.
#include "engine/util/QdrSpriteUtil.h"
#include "engine/QdrG.h"
#include "engine/QdrSprite.h"
#include "engine/tweens/QdrTween.h"
#include "engine/tweens/QdrTweenManager.h"
#include "engine/util/QdrTimer.h"
#include "engine/util/QdrTimerManager.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using LineStyle = QdrSpriteUtil::LineStyle;
using platform::GraphicsOp;

// The engine globals and the tween manager are static, so they are set up and torn down around
// each test. The 1280 by 720 size is what the wrap and bound cases below are worked out from.
class QdrSpriteUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        QdrG::staticInit();
        QdrG::width = 1280;
        QdrG::height = 720;
        QdrTween::globalManager() = qdr::make<QdrTweenManager>();
    }
    void TearDown() override {
        // The manager is destroyed before its reference is cleared, and both happen before the
        // engine shuts down.
        QdrTween::globalManager()->destroy();
        QdrTween::globalManager() = nullptr;
        QdrG::shutdown();
    }

    // A sprite with a graphic of its own, fully transparent.
    static qdr::Ref<QdrSprite> blank(int w, int h, double x = 0, double y = 0) {
        qdr::Ref<QdrSprite> s = qdr::make<QdrSprite>(x, y);
        s->makeGraphic(w, h, 0, true);
        return s;
    }
    static std::uint32_t px(QdrSprite& s, int x, int y) {
        // getPixel32 gives a signed value; the cast lets opaque colours compare with unsigned
        // constants.
        return static_cast<std::uint32_t>(s.get_pixels()->getPixel32(x, y));
    }
    // The canvas is shared by the drawing helpers and holds the commands of the latest draw, so
    // this must be read before another shape is drawn.
    static std::vector<GraphicsOp> ops() {
        std::vector<GraphicsOp> out;
        for (const platform::GraphicsCommand& c : QdrSpriteUtil::flashGfx().get_commands()) {
            out.push_back(c.op);
        }
        return out;
    }
    // Returns the first command of the given kind. If there is none, it records a failure and
    // returns a static default, so the reference stays valid and the test can go on.
    static const platform::GraphicsCommand& command(GraphicsOp op) {
        for (const platform::GraphicsCommand& c : QdrSpriteUtil::flashGfx().get_commands()) {
            if (c.op == op) {
                return c;
            }
        }
        static const platform::GraphicsCommand none;
        ADD_FAILURE() << "no such command";
        return none;
    }
};

TEST_F(QdrSpriteUtilTest, DrawCircleWithTheDefaultsPaintsAWhiteDiscInTheFrame) {
    qdr::Ref<QdrSprite> s = blank(40, 20, 100, 50);
    // Cleared first, so that a true afterwards can only come from the draw.
    s->dirty = false;
    QdrSpriteUtil::drawCircle(*s);
    EXPECT_TRUE(s->dirty);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            // Measures from the pixel's centre to the middle of the 40 by 20 frame, (20, 10). The
            // default radius is 10, and pixels between 9.3 and 10.7 are left unchecked because the
            // edge may cover them only partly. The sprite's own position, 100 and 50, plays no
            // part.
            const double d = std::hypot(x + 0.5 - 20, y + 0.5 - 10);
            if (d < 9.3) {
                EXPECT_EQ(px(*s, x, y), 0xFFFFFFFFu) << x << ", " << y;
            } else if (d > 10.7) {
                EXPECT_EQ(px(*s, x, y), 0u) << x << ", " << y;
            }
        }
    }

    // Only x from the frame when y is given; a radius below 1 is replaced too.
    qdr::Ref<QdrSprite> t = blank(40, 20);
    // The x of -1 becomes 20, half the width, while 5 is kept as y, and the radius of 0.5 becomes
    // 10. Pixel row 13 has its centre 8.5 below the circle's centre and is painted; row 16 is 11.5
    // below and is not.
    QdrSpriteUtil::drawCircle(*t, -1, 5, 0.5, 0xFFFF0000u);
    const platform::GraphicsCommand& c = command(GraphicsOp::DrawCircle);
    EXPECT_EQ(c.args[0], 20);
    EXPECT_EQ(c.args[1], 5);
    EXPECT_EQ(c.args[2], 10);
    EXPECT_EQ(px(*t, 20, 13), 0xFFFF0000u);
    EXPECT_EQ(px(*t, 20, 16), 0u);
}

TEST_F(QdrSpriteUtilTest, LinesDefaultToWhiteAndWriteTheirDefaultsBack) {
    qdr::Ref<QdrSprite> s = blank(10, 10);
    // A line one unit thick at y 5.5 covers 5 to 6, exactly one pixel row.
    QdrSpriteUtil::drawLine(*s, 0, 5.5, 10, 5.5); // centred on row 5
    EXPECT_EQ(px(*s, 5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(px(*s, 5, 2), 0u);
    EXPECT_EQ(command(GraphicsOp::LineStyle).args[0], 1);
    // The line command carries the colour without its alpha byte.
    EXPECT_EQ(command(GraphicsOp::LineStyle).color, 0xFFFFFFu);
    EXPECT_EQ(ops(), (std::vector<GraphicsOp>{GraphicsOp::LineStyle, GraphicsOp::MoveTo, GraphicsOp::LineTo,
                                              GraphicsOp::EndFill}));

    // Fields left unset are filled in on the caller's own record, so a style reused for another
    // draw already carries these values. The scale mode that was set is kept.
    LineStyle style;
    style.scaleMode = "none";
    QdrSpriteUtil::drawLine(*s, 0, 0, 10, 10, &style);
    EXPECT_EQ(style.color, QdrColor(0xFFFFFFFFu));
    EXPECT_EQ(style.thickness, 1);
    EXPECT_EQ(style.pixelHinting, false);
    EXPECT_EQ(style.miterLimit, 3);
    EXPECT_EQ(command(GraphicsOp::LineStyle).scaleMode, "none");

    // The curve ends at the fifth and sixth numbers, bending toward the control point.
    QdrSpriteUtil::drawCurve(*s, 0, 0, 10, 0, 10, 10);
    const platform::GraphicsCommand& curve = command(GraphicsOp::CurveTo);
    // The first pair is the control point (10, 0) and the second the end point (10, 10).
    EXPECT_EQ((std::vector<double>{curve.args[0], curve.args[1], curve.args[2], curve.args[3]}),
              (std::vector<double>{10, 0, 10, 10}));
    EXPECT_EQ(ops().front(), GraphicsOp::LineStyle); // no fill by default
}

TEST_F(QdrSpriteUtilTest, RectanglesFillAndOutlineOnlyWhenAsked) {
    qdr::Ref<QdrSprite> s = blank(20, 20);
    QdrSpriteUtil::drawRect(*s, 2, 2, 10, 10);
    EXPECT_EQ(px(*s, 5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(px(*s, 15, 15), 0u);
    // Without a style there is no line command at all, so the default rectangle is filled but not
    // outlined.
    EXPECT_EQ(ops(),
              (std::vector<GraphicsOp>{GraphicsOp::BeginFill, GraphicsOp::DrawRect, GraphicsOp::EndFill}));

    // A line style without colour outlines in black (and keeps the record without a colour).
    qdr::Ref<QdrSprite> outlined = blank(20, 20);
    // Here the colour stays unset in the record, unlike the line case, where it is written back.
    LineStyle style;
    style.thickness = 2;
    QdrSpriteUtil::drawRect(*outlined, 4, 4, 10, 10, 0, &style);
    EXPECT_FALSE(style.color);
    // An outline 2 thick centred on x 4 covers 3 to 5, so this pixel is wholly inside it. The fill
    // is 0, so the middle of the rectangle stays transparent.
    EXPECT_EQ(px(*outlined, 4, 9), 0xFF000000u);
    EXPECT_EQ(px(*outlined, 9, 9), 0u);

    // Neither fill nor line: nothing shows, the sprite is still marked.
    qdr::Ref<QdrSprite> none = blank(20, 20);
    none->dirty = false;
    QdrSpriteUtil::drawRect(*none, 0, 0, 20, 20, 0);
    EXPECT_TRUE(none->dirty);
    EXPECT_EQ(px(*none, 10, 10), 0u);

    // A colour's top byte is the fill's alpha.
    qdr::Ref<QdrSprite> half = blank(20, 20);
    QdrSpriteUtil::drawRect(*half, 0, 0, 20, 20, 0x80FF0000u);
    // The top byte 0x80 is 128, so the alpha is 128 / 255, about 0.502. The pixel check below
    // allows 1 for rounding.
    EXPECT_NEAR(command(GraphicsOp::BeginFill).alpha, 128.0 / 255, 1e-12);
    EXPECT_NEAR(static_cast<double>(px(*half, 10, 10) >> 24), 128, 1);

    qdr::Ref<QdrSprite> round = blank(20, 20);
    QdrSpriteUtil::drawRoundRect(*round, 0, 0, 20, 20, 10, 10);
    EXPECT_EQ(px(*round, 10, 10), 0xFFFFFFFFu);
    // The corner pixel lies outside the rounding and must stay empty.
    EXPECT_EQ(px(*round, 0, 0), 0u);

    qdr::Ref<QdrSprite> ellipse = blank(20, 20);
    // The box spans x 10 to 20, so the ellipse's centre is (15, 10) and pixel 5 lies outside it.
    QdrSpriteUtil::drawEllipse(*ellipse, 10, 0, 10, 20); // the box's corner, not the centre
    EXPECT_EQ(px(*ellipse, 15, 10), 0xFFFFFFFFu);
    EXPECT_EQ(px(*ellipse, 5, 10), 0u);
}

TEST_F(QdrSpriteUtilTest, TrianglesAndPolygonsTraceTheirPoints) {
    qdr::Ref<QdrSprite> s = blank(20, 20);
    // A height of 10 at (0, 0) gives the tip (5, 0) and a base from (10, 10) to (0, 10). The path
    // returns to the tip, so four points are recorded.
    QdrSpriteUtil::drawTriangle(*s, 0, 0, 10);
    std::vector<std::pair<double, double>> points;
    for (const platform::GraphicsCommand& c : QdrSpriteUtil::flashGfx().get_commands()) {
        if (c.op == GraphicsOp::MoveTo || c.op == GraphicsOp::LineTo) {
            points.emplace_back(c.args[0], c.args[1]);
        }
    }
    EXPECT_EQ(points, (std::vector<std::pair<double, double>>{{5, 0}, {10, 10}, {0, 10}, {5, 0}}));
    EXPECT_EQ(px(*s, 5, 8), 0xFFFFFFFFu);
    EXPECT_EQ(px(*s, 1, 1), 0u);

    qdr::Ref<QdrSprite> p = blank(20, 20);
    std::vector<qdr::Ref<QdrPoint>> vertices = {QdrPoint::get(0, 0), QdrPoint::get(20, 0),
                                                QdrPoint::get(0, 20)};
    // A copy of the references, to show that drawing neither reorders nor replaces the caller's
    // points.
    const std::vector<qdr::Ref<QdrPoint>> before = vertices;
    QdrSpriteUtil::drawPolygon(*p, vertices, 0xFF00FF00u);
    EXPECT_EQ(vertices, before);
    EXPECT_EQ(px(*p, 3, 3), 0xFF00FF00u);
    EXPECT_EQ(px(*p, 17, 17), 0u);
    const std::vector<GraphicsOp> drawn = ops();
    // Three vertices need one move and two lines; the fill itself joins the last point to the
    // first.
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), GraphicsOp::LineTo), 2); // no closing segment

    std::vector<qdr::Ref<QdrPoint>> empty;
    p->dirty = false;
    // An empty list returns the sprite before anything is drawn, so it is not marked dirty either.
    EXPECT_EQ(&QdrSpriteUtil::drawPolygon(*p, empty), p.get());
    EXPECT_FALSE(p->dirty);
}

TEST_F(QdrSpriteUtilTest, FillPaintsTheWholeBitmapAndMarksOnlyASeparateFrameCopy) {
    qdr::Ref<QdrSprite> s = blank(8, 8);
    // When the frame shares the sprite's bitmap, painting already changes what is shown and no
    // refresh is needed. With no frame bitmap, as further down, the sprite has to be marked dirty.
    s->framePixels = s->get_pixels();
    s->dirty = false;
    QdrSpriteUtil::fill(*s, 0x40123456u);
    EXPECT_FALSE(s->dirty);
    EXPECT_EQ(px(*s, 7, 7), 0x40123456u);

    s->framePixels = nullptr;
    QdrSpriteUtil::fill(*s, 0xFF00FF00u);
    EXPECT_TRUE(s->dirty);
    EXPECT_EQ(px(*s, 0, 0), 0xFF00FF00u);
}

TEST_F(QdrSpriteUtilTest, AlphaMasksTakeTheMasksAlpha) {
    qdr::Ref<platform::BitmapData> source =
        qdr::make<platform::BitmapData>(4, 4, true, static_cast<std::int32_t>(0xFFFF0000u));
    // The mask is only two columns wide, so in a source of four columns it reaches columns 0 and
    // 1.
    qdr::Ref<platform::BitmapData> mask = qdr::make<platform::BitmapData>(2, 4, true, 0x40000000);
    qdr::Ref<QdrSprite> out = qdr::make<QdrSprite>();
    EXPECT_EQ(QdrSpriteUtil::alphaMask(*out, source, mask), out.get());
    ASSERT_TRUE(out->get_pixels());
    EXPECT_EQ(px(*out, 1, 1), 0x40FF0000u);
    EXPECT_EQ(px(*out, 3, 1), 0xFFFF0000u); // beyond the mask the source's alpha stays
    // The result is a copy: the source bitmap keeps its full alpha.
    EXPECT_EQ(static_cast<std::uint32_t>(source->getPixel32(1, 1)), 0xFFFF0000u);

    qdr::Ref<QdrSprite> untouched = qdr::make<QdrSprite>();
    // An image that cannot be loaded or an absent source gives null, and the output sprite gets no
    // bitmap.
    EXPECT_EQ(QdrSpriteUtil::alphaMask(*untouched, source, std::string("no/such/image.png")), nullptr);
    EXPECT_EQ(QdrSpriteUtil::alphaMask(*untouched, std::monostate{}, mask), nullptr);
    EXPECT_FALSE(untouched->get_pixels());

    // The sprite version copies over the hitbox, which may be larger than both bitmaps.
    qdr::Ref<QdrSprite> sprite = blank(4, 4);
    QdrSpriteUtil::fill(*sprite, 0xFF0000FFu);
    // The hitbox becomes 50 by 50 over a 4 by 4 bitmap, so the copy must be cut to the pixels that
    // exist. The transparent 2 by 2 mask clears the top left corner and leaves pixel (3, 3)
    // opaque.
    sprite->set_width(50);
    sprite->set_height(50);
    qdr::Ref<QdrSprite> maskSprite = blank(2, 2);
    qdr::Ref<QdrSprite> result = qdr::make<QdrSprite>();
    QdrSpriteUtil::alphaMaskQdrSprite(*sprite, *maskSprite, *result);
    EXPECT_EQ(px(*result, 0, 0) >> 24, 0u);
    EXPECT_EQ(px(*result, 3, 3), 0xFF0000FFu);
}

TEST_F(QdrSpriteUtilTest, WrapBoundAndSpaceKeepObjectsWhereAsked) {
    qdr::Ref<QdrSprite> s = blank(32, 32);
    struct Case {
        double x, y, wantX, wantY;
    };
    // The sprite is 32 wide, so at x -16 its middle sits on the left edge and it wraps to 1280; at
    // -15 it stays. At 1280 it goes back to 0. The vertical cases do the same with 720.
    for (const Case& c : {Case{-16, 100, 1280, 100}, Case{-15, 100, -15, 100}, Case{1280, 100, 0, 100},
                          Case{100, -16, 100, 720}, Case{100, 720, 100, 0}}) {
        s->set_x(c.x);
        s->set_y(c.y);
        QdrSpriteUtil::screenWrap(*s);
        EXPECT_EQ(s->get_x(), c.wantX) << c.x << ", " << c.y;
        EXPECT_EQ(s->get_y(), c.wantY) << c.x << ", " << c.y;
    }
    s->set_x(-16);
    // The first flag turns off wrapping at the left edge, so -16 is left as it is.
    QdrSpriteUtil::screenWrap(*s, false);
    EXPECT_EQ(s->get_x(), -16);

    // The far limits leave room for the sprite: 1280 - 32 = 1248 and 720 - 32 = 688.
    for (const Case& c : {Case{-5, -5, 0, 0}, Case{2000, 2000, 1248, 688}, Case{40, 50, 40, 50}}) {
        s->set_x(c.x);
        s->set_y(c.y);
        QdrSpriteUtil::bound(*s);
        EXPECT_EQ(s->get_x(), c.wantX);
        EXPECT_EQ(s->get_y(), c.wantY);
    }
    // A minimum above its maximum: the maximum wins.
    QdrSpriteUtil::bound(*s, 500, 100, 0, 0);
    EXPECT_EQ(s->get_x(), 100 - 32);

    std::vector<qdr::Ref<QdrObject>> row = {qdr::make<QdrObject>(), nullptr, qdr::make<QdrObject>()};
    // A null entry is skipped but still takes up a place: the third object lands at 10 + 2 * 30 =
    // 70. Without a vertical step both objects keep y 20.
    QdrSpriteUtil::space(row, 10, 20, 30, std::nullopt);
    EXPECT_EQ(row[0]->get_x(), 10);
    EXPECT_EQ(row[2]->get_x(), 70);
    EXPECT_EQ(row[0]->get_y(), 20);
    EXPECT_EQ(row[2]->get_y(), 20);
}

TEST_F(QdrSpriteUtilTest, FlickerForwardsToTheFlickerEffect) {
    // The flicker runs on the global timer manager, so one has to be in place before the effect
    // starts.
    qdr::Ref<QdrTimerManager> timers = qdr::make<QdrTimerManager>();
    QdrTimer::globalManager() = timers;
    qdr::Ref<QdrObject> object = qdr::make<QdrObject>(0, 0, 10, 10);
    int completions = 0;
    qdr::Ref<QdrFlicker> f =
        QdrSpriteUtil::flicker(object, 0.2, 0.04, false, true, [&](QdrFlicker&) { ++completions; });
    ASSERT_TRUE(f);
    EXPECT_EQ(f->object, object);
    EXPECT_TRUE(QdrSpriteUtil::isFlickering(object));
    // Twenty steps of 1/60 second come to about 0.33, well past the duration of 0.2. The surplus
    // steps must not complete the effect again.
    for (int i = 0; i < 20; ++i) {
        timers->update(1.0 / 60);
    }
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(QdrSpriteUtil::isFlickering(object));
    // The fourth argument, false, is the visibility left behind when the effect ends by itself.
    EXPECT_FALSE(object->get_visible());

    QdrSpriteUtil::flicker(object);
    EXPECT_EQ(QdrSpriteUtil::stopFlickering(object), object);
    EXPECT_FALSE(QdrSpriteUtil::isFlickering(object));
    // Stopping early makes the object visible, even though the first flicker had left it hidden.
    EXPECT_TRUE(object->get_visible());
    timers->destroy();
    QdrTimer::globalManager() = nullptr;
}

TEST_F(QdrSpriteUtilTest, FadesTweenAlphaAndCallBackAtTheEnd) {
    qdr::Ref<QdrSprite> s = blank(4, 4);
    s->set_alpha(0.7);
    int done = 0;
    QdrSpriteUtil::fadeIn(*s, 1, true, [&](QdrTween&) { ++done; });
    // The reset sets alpha to 0 at the call itself, before the tween's first update.
    EXPECT_EQ(s->get_alpha(), 0);
    QdrTween::globalManager()->update(0.5);
    EXPECT_NEAR(s->get_alpha(), 0.5, 1e-9);
    // The updates add up to 1.1 seconds for a fade of 1 second; alpha must stop exactly at 1 and
    // the callback run once.
    QdrTween::globalManager()->update(0.6);
    EXPECT_EQ(s->get_alpha(), 1);
    EXPECT_EQ(done, 1);

    s->set_alpha(0.8);
    QdrSpriteUtil::fadeOut(*s, 2);
    // Halfway through 2 seconds, 0.8 has fallen to 0.4, so the fade starts from the current alpha,
    // not from 1.
    QdrTween::globalManager()->update(1);
    EXPECT_NEAR(s->get_alpha(), 0.4, 1e-9);
    QdrTween::globalManager()->update(1.5);
    EXPECT_EQ(s->get_alpha(), 0);

    // Without reset the fade starts where the alpha is.
    s->set_alpha(0.5);
    QdrSpriteUtil::fadeIn(*s, 1);
    // Half of the remaining way from 0.5 to 1 is 0.25, which gives 0.75.
    QdrTween::globalManager()->update(0.5);
    EXPECT_NEAR(s->get_alpha(), 0.75, 1e-9);
}

} // namespace
