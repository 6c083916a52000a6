// A confetti burst drawn by the default camera into a real offscreen window and read back.
#include "engine/effects/particles/QdrTypedEmitter.h"
#include "platform/display/BitmapData.h"
#include "tests/support/WindowGameFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace {

class ConfettiRenderTest : public WindowGameFixture<160, 120> {
protected:
    // Lit pixels in each half of the window: {upper left, lower right}.
    std::pair<int, int> lit() const {
        int upperLeft = 0;
        int lowerRight = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                if (rgb(x, y) != 0) {
                    (x + y < (kW + kH) / 2 ? upperLeft : lowerRight) += 1;
                }
            }
        }
        return {upperLeft, lowerRight};
    }
};

TEST_F(ConfettiRenderTest, BurstFromTheTopLeftCornerReachesTheLowerRight) {
    qdr::Ref<platform::BitmapData> strip =
        qdr::make<platform::BitmapData>(24, 4, true, static_cast<std::int32_t>(0xFFFFFFFFu));
    qdr::Ref<QdrTypedEmitter<>> e = qdr::make<QdrTypedEmitter<>>();
    e->loadParticles(strip, 100, 16, true, true);
    e->setPosition(-2, -2);
    e->speed->set(400.0, 600.0);
    e->launchAngle->set(10.0, 80.0);
    e->lifespan->set(100.0);
    e->alpha->set(1.0, 1.0, 0.0, 0.0);
    game->get_state()->add(e);
    frame();
    EXPECT_EQ(lit(), (std::pair<int, int>{0, 0})); // nothing before the burst

    e->start(true, 0, 0);
    frame();
    frame();
    const auto early = lit();
    EXPECT_GT(early.first, 50);
    EXPECT_EQ(early.second, 0);
    frames(10);
    // 0.2 s at 400-600 px/s: the pieces have crossed into the lower right half.
    EXPECT_GT(lit().second, 20);
}

} // namespace
