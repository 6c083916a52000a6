/*
 * Builds small vector paths, rasterises them to coverage masks by fill or stroke, and compares the
 * masks with results worked out by geometry. Shapes on the pixel grid are checked pixel by pixel,
 * while curves, caps and joins are checked by summing coverage into an area. Later tests push the
 * same calls to NaN, infinite and very distant coordinates, where the mask has to come back empty
 * or stay inside the clip. One test carries a mask on into a bitmap to check how colour is
 * composited through it. The closing test feeds seeded random paths through both routes and checks
 * only the bounds and buffer size.
 */
#include "platform/display/PathRasterizer.h"
#include "platform/display/BitmapData.h"
#include "platform/display/VectorPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

using platform::BitmapData;
using platform::CoverageMask;
using platform::Matrix;
using platform::PathRasterizer;
using platform::Rectangle;
using platform::VectorPath;

namespace {

const PathRasterizer::Clip kClip{0, 0, 32, 32};

// Full coverage of 255 adds 1 and half coverage about 0.5, so the sum is in square pixels. It
// equals the geometric area only if the whole shape lies inside the clip.
double area(const CoverageMask& m) {
    double sum = 0;
    for (auto c : m.coverage) {
        sum += c / 255.0;
    }
    return sum;
}

// A barely touched pixel counts as much as a full one, so exact counts are expected only where the
// edges lie on pixel borders.
int covered(const CoverageMask& m) {
    int n = 0;
    for (auto c : m.coverage) {
        n += c > 0;
    }
    return n;
}

// Calls within one test share the same rasteriser, so a result must not depend on what was drawn
// before it. The test framework builds a new fixture for each test.
class PathRasterizerTest : public testing::Test {
protected:
    PathRasterizer raster;
    Matrix identity;
};

} // namespace

TEST_F(PathRasterizerTest, RectangleOnThePixelGridIsExact) {
    VectorPath p;
    p.addRect(2, 3, 5, 4);
    // The edges fall on pixel borders, so both modes must give the same values. The loops also ask
    // for pixels beyond the rectangle, where at() is expected to return 0.
    for (bool aa : {true, false}) {
        CoverageMask m = raster.fill(p, identity, PathRasterizer::FillRule::NON_ZERO, kClip, aa);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                bool inside = x >= 2 && x < 7 && y >= 3 && y < 7;
                EXPECT_EQ(m.at(x, y), inside ? 255 : 0) << x << "," << y << " aa " << aa;
            }
        }
    }
}

TEST_F(PathRasterizerTest, HalfCoveredPixelsGetHalfCoverageOrAreDecidedAtHalf) {
    VectorPath p;
    p.addRect(1.5, 0, 2, 1); // pixel 1 half, 2 full, 3 half
    CoverageMask aa = raster.fill(p, identity, PathRasterizer::FillRule::NON_ZERO, kClip, true);
    // Half of 255 is 127.5, so the tolerance of 1 allows for rounding either way.
    EXPECT_NEAR(aa.at(1, 0), 128, 1);
    EXPECT_EQ(aa.at(2, 0), 255);
    EXPECT_NEAR(aa.at(3, 0), 128, 1);
    VectorPath q;
    q.addRect(1.25, 0, 2.5, 1); // pixel 1 three quarters, 3 three quarters
    // Without antialiasing a pixel is all or nothing. Three quarters is over the half, so pixels 1
    // and 3 become 255.
    CoverageMask mono = raster.fill(q, identity, PathRasterizer::FillRule::NON_ZERO, kClip, false);
    EXPECT_EQ(mono.at(0, 0), 0);
    EXPECT_EQ(mono.at(1, 0), 255);
    EXPECT_EQ(mono.at(3, 0), 255);
    EXPECT_EQ(mono.at(4, 0), 0);
}

TEST_F(PathRasterizerTest, CurvedShapesHaveTheirAreas) {
    struct Case {
        const char* name;
        std::function<void(VectorPath&)> build;
        double expectedArea;
    };
    // The last two arguments of addRoundRect are corner diameters, so 8 gives radius 4. The four
    // corners together lose (4 - pi) * 16, about 13.7, from 320.
    const Case cases[] = {
        {"circle r10", [](VectorPath& p) { p.addCircle(16, 16, 10); }, std::numbers::pi * 100},
        {"ellipse 24x10", [](VectorPath& p) { p.addEllipse(4, 11, 24, 10); }, std::numbers::pi * 12 * 5},
        {"round rect 20x16 r4", [](VectorPath& p) { p.addRoundRect(6, 8, 20, 16, 8, 8); },
         20 * 16 - (4 - std::numbers::pi) * 16},
        {"quadratic arch",
         [](VectorPath& p) {
             p.moveTo(4, 30);
             // The curve only goes halfway to its control point: at its middle y is 30/4 + 10/2 +
             // 30/4 = 20. The area under such an arch is two thirds of base times height, about
             // 133.3.
             p.quadTo(14, 10, 24, 30); // rises 10 over a base of 20
         },
         2.0 / 3 * 20 * 10},
    };
    for (const auto& c : cases) {
        VectorPath p;
        c.build(p);
        // The tolerance is 0.4 percent with a floor of 0.8: about 1.26 for the circle, but 0.8 for
        // the arch, whose 0.4 percent would be only 0.53.
        CoverageMask m = raster.fill(p, identity, PathRasterizer::FillRule::NON_ZERO, kClip);
        // Curves are flattened to within a fiftieth of a pixel.
        EXPECT_NEAR(area(m), c.expectedArea, std::max(c.expectedArea * 0.004, 0.8)) << c.name;
    }
    VectorPath circle;
    circle.addCircle(16, 16, 10);
    CoverageMask m = raster.fill(circle, identity, PathRasterizer::FillRule::NON_ZERO, kClip);
    EXPECT_EQ(m.at(16, 16), 255);
    EXPECT_EQ(m.at(16, 5), 0); // centre 16.5, 5.5 lies 10.5 from the centre
    EXPECT_EQ(m.at(4, 4), 0);
    EXPECT_EQ(m.at(7, 16), 255);               // 9.5 from the centre
    // Row 6 spans y 6 to 7 and row 25 spans 25 to 26, which mirror each other about the centre at
    // 16.
    EXPECT_NEAR(m.at(16, 25), m.at(16, 6), 2); // symmetric
}

TEST_F(PathRasterizerTest, FillRulesAndImplicitClosing) {
    VectorPath nested;
    nested.addRect(0, 0, 10, 10);
    nested.addRect(3, 3, 4, 4); // same direction
    // Pixel (5, 5) lies in both rectangles, which wind the same way, so its winding number is 2:
    // filled under non-zero, a hole under even-odd. Pixel (1, 1) has winding 1 and is filled under
    // both.
    CoverageMask nz = raster.fill(nested, identity, PathRasterizer::FillRule::NON_ZERO, kClip);
    CoverageMask eo = raster.fill(nested, identity, PathRasterizer::FillRule::EVEN_ODD, kClip);
    EXPECT_EQ(nz.at(5, 5), 255);
    EXPECT_EQ(eo.at(5, 5), 0);
    EXPECT_EQ(eo.at(1, 1), 255);

    VectorPath open; // a triangle never closed: filled as though it were
    open.moveTo(0, 0);
    open.lineTo(20, 0);
    open.lineTo(0, 20);
    CoverageMask t = raster.fill(open, identity, PathRasterizer::FillRule::NON_ZERO, kClip);
    // The missing edge runs from (0, 20) back to (0, 0), giving 20 * 20 / 2.
    EXPECT_NEAR(area(t), 200, 1);
}

TEST_F(PathRasterizerTest, MatrixAndClipPlaceTheMask) {
    VectorPath p;
    p.addRect(0, 0, 4, 2);
    Matrix m(2, 0, 0, 3, 10, 5); // 8 x 6 at (10, 5)
    CoverageMask mask = raster.fill(p, m, PathRasterizer::FillRule::NON_ZERO, kClip);
    // The mask is cropped to the transformed shape, not sized to the clip, so its origin and size
    // have to be read along with its coverage.
    EXPECT_EQ(mask.x, 10);
    EXPECT_EQ(mask.y, 5);
    EXPECT_EQ(mask.width, 8);
    EXPECT_EQ(mask.height, 6);
    EXPECT_EQ(covered(mask), 48);

    // Clipped to the clip box, including a path far outside it.
    VectorPath big;
    // Spans -1e9 to 1e9 on both axes, so it covers the clip on every side and all 64 pixels must
    // be set.
    big.addRect(-1e9, -1e9, 2e9, 2e9);
    CoverageMask clipped =
        raster.fill(big, identity, PathRasterizer::FillRule::NON_ZERO, PathRasterizer::Clip{4, 4, 8, 8});
    EXPECT_EQ(clipped.x, 4);
    EXPECT_EQ(clipped.width, 8);
    EXPECT_EQ(clipped.height, 8);
    EXPECT_EQ(covered(clipped), 64);
    VectorPath away;
    away.addRect(100, 100, 5, 5);
    EXPECT_TRUE(raster.fill(away, identity, PathRasterizer::FillRule::NON_ZERO, kClip).empty());
}

TEST_F(PathRasterizerTest, NonFiniteAndDegeneratePathsGiveEmptyMasks) {
    VectorPath nan;
    nan.addRect(0, 0, NAN, 4);
    EXPECT_TRUE(raster.fill(nan, identity, PathRasterizer::FillRule::NON_ZERO, kClip).empty());
    VectorPath point;
    point.moveTo(3, 3);
    // Counting covered pixels accepts either an empty mask or one filled with zeros, which is
    // looser than empty().
    EXPECT_EQ(covered(raster.fill(point, identity, PathRasterizer::FillRule::NON_ZERO, kClip)), 0);
    PathRasterizer::Stroke s;
    EXPECT_EQ(covered(raster.stroke(point, identity, s, kClip)), 0);
    EXPECT_TRUE(raster.fill(VectorPath(), identity, PathRasterizer::FillRule::NON_ZERO, kClip).empty());
    Matrix inf(INFINITY, 0, 0, 1, 0, 0);
    VectorPath r;
    r.addRect(0, 0, 2, 2);
    EXPECT_TRUE(raster.fill(r, inf, PathRasterizer::FillRule::NON_ZERO, kClip).empty());
    // The rectangle itself is valid here, so only the thickness can make the result empty.
    s.thickness = NAN;
    EXPECT_TRUE(raster.stroke(r, identity, s, kClip).empty());
}

// Points far off the bitmap, and strokes as wide (their caps and miters reaching further), are held
// within what the rasteriser takes on every target (on wasm32 it never returned from an edge reaching
// 2^15 pixels): the part inside the clip is drawn.
TEST_F(PathRasterizerTest, PathsReachingFarOffTheBitmapAreDrawnInsideTheClip) {
    for (double far : {-33000.0, 40000.0, -1e9}) {
        for (double thickness : {2.0, 1e9}) {
            SCOPED_TRACE(testing::Message() << "to " << far << ", " << thickness << " wide");
            VectorPath p;
            p.moveTo(0, 5);
            p.lineTo(far, 5);
            p.lineTo(far, 7);
            p.lineTo(0, 7);
            const CoverageMask fill = raster.fill(p, identity, PathRasterizer::FillRule::NON_ZERO, kClip);
            // With a negative far the shape only touches the clip along x = 0 and covers no pixel.
            // With 40000 it fills rows 5 and 6 across the full width, 2 * 32 = 64.
            EXPECT_EQ(covered(fill), far < 0 ? 0 : 2 * kClip.width);
            PathRasterizer::Stroke s;
            s.thickness = thickness;
            // Square caps matter for the negative distances: both ends sit at x = 0, and a cap on
            // a stroke 2 wide reaches on to x = 1, putting coverage into column 0.
            s.caps = PathRasterizer::Caps::SQUARE;
            s.joints = PathRasterizer::Joints::MITER;
            s.miterLimit = 1000;
            const CoverageMask stroke = raster.stroke(p, identity, s, kClip);
            EXPECT_GT(covered(stroke), 0);
            EXPECT_LE(stroke.x + stroke.width, kClip.x + kClip.width);
        }
    }
}

TEST_F(PathRasterizerTest, StrokesFollowWidthCapsAndClosing) {
    VectorPath line;
    line.moveTo(4, 10);
    line.lineTo(20, 10);
    struct Case {
        PathRasterizer::Caps caps;
        double expectedArea; // 16 long, 2 wide, plus the caps
    };
    // Each square cap adds a piece 1 long and 2 wide, so two add 4. Two round caps make one full
    // disc of radius 1, which adds pi.
    const Case cases[] = {
        {PathRasterizer::Caps::NONE, 32},
        {PathRasterizer::Caps::SQUARE, 36},
        {PathRasterizer::Caps::ROUND, 32 + std::numbers::pi},
    };
    for (const auto& c : cases) {
        PathRasterizer::Stroke s;
        s.thickness = 2;
        s.caps = c.caps;
        CoverageMask m = raster.stroke(line, identity, s, kClip);
        EXPECT_NEAR(area(m), c.expectedArea, 0.6) << static_cast<int>(c.caps);
        // A width of 2 around y = 10 covers 9 to 11, so rows 9 and 10 are full and their
        // neighbours untouched.
        EXPECT_EQ(m.at(10, 9), 255);
        EXPECT_EQ(m.at(10, 10), 255);
        EXPECT_EQ(m.at(10, 8), 0);
        EXPECT_EQ(m.at(10, 11), 0);
    }
    // Hairline: one pixel wide.
    PathRasterizer::Stroke hair;
    hair.thickness = 0;
    hair.caps = PathRasterizer::Caps::NONE;
    VectorPath mid;
    // At y = 10.5 a stroke one pixel wide fills row 10 exactly; on a whole y it would be split
    // over two rows.
    mid.moveTo(4, 10.5);
    mid.lineTo(20, 10.5);
    CoverageMask h = raster.stroke(mid, identity, hair, kClip);
    EXPECT_NEAR(area(h), 16, 0.5);
    EXPECT_EQ(h.at(10, 10), 255);
    // Thickness scales with the matrix unless told otherwise.
    PathRasterizer::Stroke scaled;
    scaled.thickness = 1;
    scaled.caps = PathRasterizer::Caps::NONE;
    // The line becomes 16 long. Its thickness of 1 doubles to 2 for an area of 32, or stays 1 for
    // 16 once scaleThickness is off.
    Matrix twice(2, 0, 0, 2, 0, 0);
    VectorPath shortLine;
    shortLine.moveTo(2, 5);
    shortLine.lineTo(10, 5);
    EXPECT_NEAR(area(raster.stroke(shortLine, twice, scaled, kClip)), 32, 0.5);
    scaled.scaleThickness = false;
    EXPECT_NEAR(area(raster.stroke(shortLine, twice, scaled, kClip)), 16, 0.5);

    // A closed square has its first corner joined; the open one leaves it cut.
    PathRasterizer::Stroke corner;
    corner.thickness = 2;
    corner.caps = PathRasterizer::Caps::NONE;
    corner.joints = PathRasterizer::Joints::MITER;
    VectorPath closed;
    closed.addRect(5, 5, 10, 10);
    VectorPath open;
    open.moveTo(5, 5);
    open.lineTo(15, 5);
    open.lineTo(15, 15);
    // The last point returns to the first without close(), so the two ends stay separate and get
    // no join. Pixel (4, 4) lies outside both end segments, so only a miter can fill it.
    open.lineTo(5, 15);
    open.lineTo(5, 5);
    EXPECT_EQ(raster.stroke(closed, identity, corner, kClip).at(4, 4), 255);
    EXPECT_EQ(raster.stroke(open, identity, corner, kClip).at(4, 4), 0);
    // The outer edge runs from 4 to 16 and the inner from 6 to 14, leaving a ring of 144 - 64 =
    // 80.
    EXPECT_NEAR(area(raster.stroke(closed, identity, corner, kClip)), 12 * 12 - 8 * 8, 0.5);
}

TEST(BitmapDataFillCoverage, CompositesColourByCoverageWithinTheClip) {
    PathRasterizer raster;
    VectorPath p;
    // Covers x from 1 to 3.5: pixels 1 and 2 in full and pixel 3 by half.
    p.addRect(1, 0, 2.5, 1);
    CoverageMask m =
        raster.fill(p, Matrix(), PathRasterizer::FillRule::NON_ZERO, PathRasterizer::Clip{0, 0, 8, 1});
    auto b = qdr::make<BitmapData>(5, 1, true, 0);
    b->fillCoverage(m, static_cast<std::int32_t>(0xFFFF0000u));
    EXPECT_EQ(static_cast<std::uint32_t>(b->getPixel32(0, 0)), 0u);
    EXPECT_EQ(static_cast<std::uint32_t>(b->getPixel32(1, 0)), 0xFFFF0000u);
    // Half coverage of opaque red on a transparent bitmap shows up in alpha alone. The colour read
    // back is still full red, not darkened by the alpha.
    EXPECT_NEAR(static_cast<std::uint32_t>(b->getPixel32(3, 0)) >> 24, 0x80u, 1);
    EXPECT_EQ(static_cast<std::uint32_t>(b->getPixel32(3, 0)) & 0xFFFFFFu, 0xFF0000u);

    auto o = qdr::make<BitmapData>(5, 1, false, static_cast<std::int32_t>(0xFF0000FFu));
    // The mask covers pixel 2 fully, but this clip ends at x = 2, so the blue there must survive.
    Rectangle clip(0, 0, 2, 1);
    o->fillCoverage(m, static_cast<std::int32_t>(0xFFFF0000u), nullptr, platform::BlendMode::NORMAL, &clip);
    EXPECT_EQ(static_cast<std::uint32_t>(o->getPixel32(1, 0)), 0xFFFF0000u);
    EXPECT_EQ(static_cast<std::uint32_t>(o->getPixel32(2, 0)), 0xFF0000FFu); // outside the clip
}

// Random paths with extreme coordinates, matrices and stroke styles: masks stay inside the clip and the
// coverage buffers (the sanitizers watch).
TEST_F(PathRasterizerTest, RandomPathsStayInsideTheClip) {
    // The fixed seed repeats the same number sequence on every run. The order in which several
    // num() arguments are evaluated is up to the compiler, so the paths can differ between
    // compilers.
    std::mt19937 rng(5);
    const double specials[] = {0, 1e9, -1e9, NAN, INFINITY, 1e-9, 32767.5, -40000};
    auto num = [&]() -> double {
        if (rng() % 8 == 0) {
            return specials[rng() % std::size(specials)];
        }
        // Gives -8 to 23.5 in half steps, on and around the clip. The cast to int comes before the
        // subtraction because the generator's result is unsigned and would wrap below 16.
        return static_cast<double>(static_cast<int>(rng() % 64) - 16) * 0.5;
    };
    // The origin is off zero and negative in x, so code that confuses clip and mask coordinates
    // would fail the bounds checks.
    const PathRasterizer::Clip clip{-3, 2, 20, 12};
    for (int i = 0; i < 1500; ++i) {
        VectorPath p;
        const int n = 1 + static_cast<int>(rng() % 8);
        for (int k = 0; k < n; ++k) {
            // A path may begin with a line, curve or close() without a moveTo. The default takes
            // two of the eight values, so lines come up twice as often as any other step.
            switch (rng() % 8) {
            case 0:
                p.moveTo(num(), num());
                break;
            case 1:
                p.quadTo(num(), num(), num(), num());
                break;
            case 2:
                p.cubicTo(num(), num(), num(), num(), num(), num());
                break;
            case 3:
                p.close();
                break;
            case 4:
                p.addCircle(num(), num(), num());
                break;
            case 5:
                p.addRoundRect(num(), num(), num(), num(), num(), num());
                break;
            default:
                p.lineTo(num(), num());
                break;
            }
        }
        Matrix m(num() / 8, num() / 8, num() / 8, num() / 8, num(), num());
        // About half the rounds use the identity, so that special values in the matrix do not
        // dominate the run.
        if (rng() % 2) {
            m.identity();
        }
        CoverageMask mask;
        if (rng() % 2) {
            mask = raster.fill(
                p, m, (rng() % 2) ? PathRasterizer::FillRule::EVEN_ODD : PathRasterizer::FillRule::NON_ZERO,
                clip, rng() % 2);
        } else {
            PathRasterizer::Stroke s;
            // Negative widths are folded to positive, but NaN and infinity pass through. The miter
            // limit below is left as drawn and may be negative.
            s.thickness = std::abs(num());
            s.caps = static_cast<PathRasterizer::Caps>(rng() % 3);
            s.joints = static_cast<PathRasterizer::Joints>(rng() % 3);
            s.miterLimit = num();
            mask = raster.stroke(p, m, s, clip, rng() % 2);
        }
        // An empty mask has no pixels to place, so its position is not checked.
        if (!mask.empty()) {
            ASSERT_GE(mask.x, clip.x);
            ASSERT_GE(mask.y, clip.y);
            ASSERT_LE(mask.x + mask.width, clip.x + clip.width);
            ASSERT_LE(mask.y + mask.height, clip.y + clip.height);
            // One coverage entry per pixel, with no row padding. Both factors are widened first so
            // that the product is not computed in int.
            ASSERT_EQ(mask.coverage.size(),
                      static_cast<std::size_t>(mask.width) * static_cast<std::size_t>(mask.height));
        }
    }
}
