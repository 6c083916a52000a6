/*
 * Checks the mask against a slower reference: each case fills a random picture, builds a TexelMask
 * from it once, then puts the same 400 areas to the mask and to TexturePixels::visibleBox.
 */
#include "platform/render/TexelMask.h"

#include "platform/render/TexturePixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

using platform::TexelMask;
using platform::TexturePixels;

// Any area of sparse, dense and empty pictures (widths across word edges) gives the box a walk over the
// pixels gives.
TEST(TexelMask, AnswersEveryAreaAsTheWalkOverThePixels) {
    // The fixed seed lets a failing area come up again on the next run.
    std::mt19937 rng(7);
    struct Case {
        int width;
        int height;
        unsigned percentShown;
    };
    const Case cases[] = {{1, 1, 100}, {63, 5, 3}, {64, 4, 10}, {65, 9, 1}, {130, 7, 30}, {200, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << ", " << c.percentShown << "%");
        std::vector<std::uint32_t> argb(static_cast<std::size_t>(c.width) *
                                        static_cast<std::size_t>(c.height));
        for (std::uint32_t& p : argb) {
            // A shown pixel gets alpha 1 to 255, never 0; a hidden one keeps random colour under
            // alpha 0, so colour alone must not count as showing.
            p = rng() % 100 < c.percentShown ? (rng() % 255 + 1) << 24 | (rng() & 0xFFFFFFu)
                                             : rng() & 0xFFFFFFu;
        }
        const TexelMask mask = TexelMask::of(argb.data(), c.width, c.height);
        // Holds even for the 0% picture: empty() does not mean that nothing shows.
        ASSERT_FALSE(mask.empty());
        for (int i = 0; i < 400; ++i) {
            // Modulo width + 1 lets a bound reach the exclusive end, 0 to 64 for width 64; equal
            // bounds stay in as areas without pixels.
            int x0 = static_cast<int>(rng() % static_cast<unsigned>(c.width + 1));
            int x1 = static_cast<int>(rng() % static_cast<unsigned>(c.width + 1));
            int y0 = static_cast<int>(rng() % static_cast<unsigned>(c.height + 1));
            int y1 = static_cast<int>(rng() % static_cast<unsigned>(c.height + 1));
            if (x1 < x0) {
                std::swap(x0, x1);
            }
            if (y1 < y0) {
                std::swap(y0, y1);
            }
            if (i == 0) {
                x0 = y0 = 0;
                x1 = c.width;
                y1 = c.height;
            }
            // All four edges must agree, even where nothing shows.
            const auto want = TexturePixels::visibleBox(argb.data(), c.width, x0, y0, x1, y1);
            const auto got = mask.visibleBox(x0, y0, x1, y1);
            EXPECT_EQ(got.x0, want.x0) << x0 << "," << y0 << " - " << x1 << "," << y1;
            EXPECT_EQ(got.y0, want.y0) << x0 << "," << y0 << " - " << x1 << "," << y1;
            EXPECT_EQ(got.x1, want.x1) << x0 << "," << y0 << " - " << x1 << "," << y1;
            EXPECT_EQ(got.y1, want.y1) << x0 << "," << y0 << " - " << x1 << "," << y1;
        }
    }
    EXPECT_TRUE(TexelMask::of(nullptr, 0, 0).empty());
}
