// Property tweens on sprites drawn into a real offscreen window and read back.
#include "engine/QdrSprite.h"
#include "engine/tweens/QdrTween.h"
#include "engine/tweens/misc/VarTween.h"
#include "engine/util/QdrRecord.h"
#include "tests/support/WindowGameFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

class SpriteTweenRenderTest : public WindowGameFixture<64, 48> {
protected:
    int red(int x, int y) const { return static_cast<int>((rgb(x, y) >> 16) & 0xFF); }
};

TEST_F(SpriteTweenRenderTest, AlphaTweenFadesASpriteOnScreenAndEndsAtExactlyZero) {
    qdr::Ref<QdrSprite> s = qdr::make<QdrSprite>(10, 10);
    s->makeGraphic(20, 20, static_cast<std::int32_t>(0xFFFFFFFFu), true);
    game->get_state()->add(s);
    frame();
    EXPECT_GT(red(20, 20), 250);

    std::vector<double> seen;
    qdr::TweenOptions o;
    o.onUpdate = [&seen, s](QdrTween&) { seen.push_back(s->get_alpha()); };
    qdr::Ref<qdr::VarTween> t = QdrTween::tween(s, QdrRecord::of({{"alpha", 0.0}}), 1, o);
    frames(30);
    // Half way: about half grey, and every step has lowered it.
    EXPECT_NEAR(red(20, 20), 128, 12);
    for (std::size_t i = 1; i < seen.size(); ++i) {
        EXPECT_LE(seen[i], seen[i - 1]);
    }
    frames(40);
    EXPECT_EQ(s->get_alpha(), 0.0);
    EXPECT_TRUE(t->finished || !t->get_active());
    EXPECT_EQ(rgb(20, 20), 0x000000u);
}

TEST_F(SpriteTweenRenderTest, AlphaAndColourTweenTogetherAndTheScreenShowsTheEndColour) {
    qdr::Ref<QdrSprite> s = qdr::make<QdrSprite>(0, 0);
    s->makeGraphic(30, 30, static_cast<std::int32_t>(0xFFFFFFFFu), true);
    s->set_alpha(0);
    game->get_state()->add(s);
    // The colour moves as a number between the two tints; 0xFF0000 to 0xFF00FF touches only blue.
    s->set_color(0xFF0000);
    QdrTween::tween(s, QdrRecord::of({{"alpha", 1.0}, {"color", static_cast<double>(0xFF00FF)}}), 0.5);
    frames(40);
    EXPECT_EQ(s->get_alpha(), 1.0);
    EXPECT_EQ(s->get_color(), 0xFF00FF);
    const std::uint32_t c = rgb(15, 15);
    EXPECT_GT((c >> 16) & 0xFF, 250u);
    EXPECT_LT((c >> 8) & 0xFF, 5u);
    EXPECT_GT(c & 0xFF, 250u);
}

} // namespace
