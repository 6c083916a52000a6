/*
 * Checks the tweens that write an angle or a colour to a sprite, reading both the tween's own
 * number and what the sprite reports. The two can differ: the angle tween keeps its raw angle
 * while the sprite wraps it, and the colour tween also drives the sprite's alpha. Both kinds
 * accept a null sprite and then move only their own number. They differ at creation, where an
 * angle is applied at once and a colour waits for the first update.
 */
#include "engine/QdrSprite.h"
#include "engine/tweens/QdrEase.h"
#include "engine/tweens/misc/AngleTween.h"
#include "engine/tweens/misc/ColorTween.h"
#include "tests/support/TweenTestSupport.h"

#include <cstdint>
#include <vector>

namespace {

class AngleColorTweenTest : public TweenFixture {
protected:
    qdr::Ref<QdrSprite> sprite = qdr::make<QdrSprite>();
};

TEST_F(AngleColorTweenTest, AngleEndsUnwrappedWhileTheSpriteShowsItWithinOneTurn) {
    struct Case {
        double from, to, angle, shown;
    };
    // The shown angle is the remainder after whole turns and keeps its sign: 370 - 360 = 10, -400
    // + 360 = -40 and -450 + 360 = -90.
    const Case cases[] = {
        {350, 370, 370, 10}, {0, -400, -400, -40}, {0, 720, 720, 0}, {-10, -450, -450, -90}};
    for (const Case& c : cases) {
        qdr::Ref<qdr::AngleTween> t = QdrTween::angle(sprite, c.from, c.to, 1);
        step(0.25, 5);
        EXPECT_EQ(t->angle, c.angle) << c.from << " to " << c.to;
        EXPECT_EQ(sprite->get_angle(), c.shown) << c.from << " to " << c.to;
    }
}

TEST_F(AngleColorTweenTest, AngleSetsTheSpriteAtOnceAndFollowsInTheDelay) {
    sprite->set_angle(5);
    qdr::TweenOptions o;
    o.startDelay = 1;
    qdr::Ref<qdr::AngleTween> t = QdrTween::angle(sprite, 370, 0, 1, o);
    EXPECT_EQ(sprite->get_angle(), 10);
    sprite->set_angle(33);
    step(0.5); // within the delay, still written from the unmoved scale
    EXPECT_EQ(sprite->get_angle(), 10);
    step(0.5, 2);
    // 1.5 s have passed, one of them in the delay, so the tween is half way from 370 to 0.
    EXPECT_NEAR(t->angle, 185, 1e-9);
    // Without a sprite only the number moves.
    qdr::Ref<qdr::AngleTween> bare = QdrTween::angle(nullptr, 0, 90, 1);
    step(1);
    EXPECT_EQ(bare->angle, 90);
}

TEST_F(AngleColorTweenTest, ColourMovesEachChannelTruncatedAndTheSpriteTakesAlphaToo) {
    qdr::Ref<qdr::ColorTween> t = QdrTween::color(sprite, 1, QdrColor(0xFF000000u), QdrColor(0x00FFFFFFu));
    // Untouched until the first update.
    EXPECT_EQ(sprite->get_alpha(), 1);
    step(0.5);
    // Half way each channel stands at 127.5 and is cut to 127, or 0x7F, whether it rises or falls.
    // The sprite's colour keeps the alpha byte too.
    EXPECT_EQ(static_cast<std::uint32_t>(t->color.get_value()), 0x7F7F7F7Fu);
    EXPECT_EQ(sprite->get_color(), t->color.get_value());
    EXPECT_DOUBLE_EQ(sprite->get_alpha(), 127 / 255.0);
    step(0.5);
    EXPECT_EQ(static_cast<std::uint32_t>(t->color.get_value()), 0x00FFFFFFu);
    EXPECT_EQ(sprite->get_alpha(), 0);
    EXPECT_EQ(static_cast<std::uint32_t>(t->startColor.get_value()), 0xFF000000u);
    EXPECT_EQ(static_cast<std::uint32_t>(t->endColor.get_value()), 0x00FFFFFFu);
}

TEST_F(AngleColorTweenTest, ColourTakesTheStartAtTheFirstUpdateOfADelay) {
    qdr::TweenOptions o;
    o.startDelay = 1;
    QdrTween::color(sprite, 1, QdrColor(0x80FF0000u), QdrColor(0xFF0000FFu), o);
    step(0.25);
    EXPECT_EQ(static_cast<std::uint32_t>(sprite->get_color()), 0x80FF0000u);
    EXPECT_DOUBLE_EQ(sprite->get_alpha(), 128 / 255.0);
}

TEST_F(AngleColorTweenTest, OvershootingEaseStopsChannelsAtTheirEnds) {
    qdr::TweenOptions o;
    o.ease = QdrEase::backInOut;
    qdr::Ref<qdr::ColorTween> t =
        QdrTween::color(nullptr, 1, QdrColor(0xFF202020u), QdrColor(0x00E0E0E0u), o);
    std::vector<std::uint32_t> seen;
    for (int i = 0; i < 20; ++i) {
        step(0.05);
        seen.push_back(static_cast<std::uint32_t>(t->color.get_value()));
    }
    // backInOut dips below 0 early and rises past 1 late: alpha clamps at 255 and then at 0, while blue
    // moves past its ends.
    EXPECT_EQ(seen[1] >> 24, 0xFFu);
    EXPECT_LT(seen[1] & 0xFF, 0x20u);
    EXPECT_EQ(seen[18] >> 24, 0u);
    EXPECT_GT(seen[18] & 0xFF, 0xE0u);
    EXPECT_EQ(seen.back(), 0x00E0E0E0u);
}

TEST_F(AngleColorTweenTest, DestroyDropsTheSprite) {
    qdr::Ref<qdr::AngleTween> a = QdrTween::angle(sprite, 0, 10, 1);
    qdr::Ref<qdr::ColorTween> c = QdrTween::color(sprite, 1, QdrColor(0u), QdrColor(0xFFFFFFFFu));
    a->destroy();
    c->destroy();
    EXPECT_FALSE(a->sprite);
    EXPECT_FALSE(c->sprite);
    // Updating after destroy() has to work without a sprite, as the reference is gone by then.
    a->update(0.5);
    c->update(0.5);
}

} // namespace
