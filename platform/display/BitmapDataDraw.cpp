// BitmapData's affine draws and coverage fills, with the blend modes they composite through.
#include "platform/display/BitmapData.h"

#include "platform/display/DisplayObjectRasterizer.h"
#include "platform/display/PixelOps.h"

#include <cmath>
#include <optional>

namespace platform {

using pixels::applyTransform;
using pixels::channelOf;
using pixels::kCoordLimit;
using pixels::over;
using pixels::PixelRect;

namespace {

// Pixels whose centres lie inside `r` (half-open), as used for clip rectangles of draw.
PixelRect centreRect(const Rectangle& r) {
    // A pixel i belongs when its centre i + 0.5 is at or after the start and before the end, which
    // ceil(v - 0.5) gives for both edges. A span from 0.6 to 2.5 becomes 1 to 2, so just pixel 1
    // is inside.
    auto edge = [](double v) {
        // NaN is the one value unequal to itself. It would pass through std::clamp unchanged and
        // reach the integer conversion, so it is mapped to the low limit; a NaN width thus gives
        // an empty rectangle.
        if (!(v == v)) {
            return -static_cast<int>(kCoordLimit);
        }
        return qdr::floorToIntInRange(std::clamp(std::ceil(v - 0.5), -kCoordLimit, kCoordLimit));
    };
    return PixelRect{edge(r.x), edge(r.y), edge(r.x + r.width), edge(r.y + r.height)};
}

// The mask's pixels inside a width x height bitmap and, when given, the centres of `clipRect`.
PixelRect maskArea(const CoverageMask& mask, int width, int height, const Rectangle* clipRect) {
    PixelRect area =
        PixelRect{mask.x, mask.y, mask.x + mask.width, mask.y + mask.height}.clippedTo(width, height);
    if (clipRect) {
        const PixelRect c = centreRect(*clipRect);
        // Rectangles that don't overlap come out with an end before their start, so callers have
        // to test the result with empty().
        area = PixelRect{std::max(area.x0, c.x0), std::max(area.y0, c.y0), std::min(area.x1, c.x1),
                         std::min(area.y1, c.y1)};
    }
    return area;
}

std::uint32_t toByte(double v01) {
    double v = v01 * 255.0;
    // Written as a negation so that NaN lands here too, along with zero and negatives. Together
    // with the upper test this keeps the value in range for the conversion to unsigned.
    if (!(v > 0)) {
        return 0;
    }
    if (v >= 255) {
        return 255;
    }
    return static_cast<std::uint32_t>(qdr::roundHalfUp(v));
}

// The other blend modes, on colours in 0..1. ADD and SUBTRACT work on premultiplied colours like the GPU's
// tile blend modes (SUBTRACT keeps the destination alpha); MULTIPLY and SCREEN use the separable blend
// function inside source-over compositing.
std::uint32_t blendPixel(std::uint32_t s, std::uint32_t d, BlendMode mode) {
    // Modes without a formula of their own fall back to source-over.
    if (mode != BlendMode::ADD && mode != BlendMode::MULTIPLY && mode != BlendMode::SCREEN &&
        mode != BlendMode::SUBTRACT) {
        return over(s, d);
    }
    std::uint32_t sa8 = s >> 24;
    if (sa8 == 0) {
        return d;
    }
    double as = sa8 / 255.0;
    double ab = (d >> 24) / 255.0;
    double ao = 0;
    // Result colours, held premultiplied by alpha until the return statement divides them by ao.
    double co[3];
    for (int i = 0; i < 3; ++i) {
        int shift = 16 - 8 * i;
        double cs = channelOf(s, shift) / 255.0;
        double cb = channelOf(d, shift) / 255.0;
        switch (mode) {
        case BlendMode::ADD:
            co[i] = std::min(1.0, cs * as + cb * ab);
            break;
        case BlendMode::SUBTRACT:
            co[i] = std::max(0.0, cb * ab - cs * as);
            break;
        case BlendMode::MULTIPLY:
            // Three parts add up: source where the destination is absent, the blend function where
            // both overlap, and destination where the source is absent. With both alphas at 1 just
            // the middle part is left, so 0.5 times 0.5 gives 0.25; SCREEN gives 0.75 for the same
            // pair.
            co[i] = cs * as * (1 - ab) + as * ab * (cs * cb) + (1 - as) * ab * cb;
            break;
        default: // SCREEN
            co[i] = cs * as * (1 - ab) + as * ab * (cs + cb - cs * cb) + (1 - as) * ab * cb;
            break;
        }
    }
    switch (mode) {
    case BlendMode::ADD:
        ao = std::min(1.0, as + ab);
        break;
    case BlendMode::SUBTRACT:
        ao = ab;
        break;
    default:
        ao = as + ab * (1 - as);
        break;
    }
    std::uint32_t a = toByte(ao);
    // Has to precede the divisions by ao, which is 0 when SUBTRACT meets a fully transparent
    // destination.
    if (a == 0) {
        return 0;
    }
    // Dividing by ao turns the premultiplied results back into straight colours. ADD of 0x80FF0000
    // onto 0xFF0000FF has red 128/255, blue 1 and ao 1, which packs to 0xFF8000FF.
    return (a << 24) | (toByte(co[0] / ao) << 16) | (toByte(co[1] / ao) << 8) | toByte(co[2] / ao);
}

// The per-pixel entry for the draws and fills below; NORMAL goes straight to over without the mode
// tests in blendPixel.
std::uint32_t composite(std::uint32_t s, std::uint32_t d, BlendMode mode) {
    return mode == BlendMode::NORMAL ? over(s, d) : blendPixel(s, d, mode);
}

// Bilinear between texel centres in premultiplied space, at source position (u, v); neighbours past the
// edges are the edge texels, or wrap around when `repeat`.
std::uint32_t sampleBilinear(const std::uint32_t* src, int sw, int sh, double u, double v, bool repeat) {
    // Texel centres sit at half positions, so the shift makes the integer part the left or upper
    // neighbour and the fraction the weight of the next one. For u = 2.75, fu is 2.25: texel 2
    // weighs 0.75 and texel 3 weighs 0.25.
    const double fu = u - 0.5;
    const double fv = v - 0.5;
    const int x0 = qdr::floorToIntInRange(fu);
    const int y0 = qdr::floorToIntInRange(fv);
    const double tx = fu - x0;
    const double ty = fv - y0;
    // The % operator keeps the sign of i, hence the added n: with n = 4, -1 becomes -1, then 3.
    // Both rules return an index in 0..n-1, provided n is positive, which callers ensure by
    // returning early on empty bitmaps.
    auto wrap = [repeat](int i, int n) { return repeat ? ((i % n) + n) % n : std::clamp(i, 0, n - 1); };
    const int xa = wrap(x0, sw);
    const int xb = wrap(x0 + 1, sw);
    const int ya = wrap(y0, sh);
    const int yb = wrap(y0 + 1, sh);
    auto texel = [&](int x, int y) {
        return src[static_cast<std::size_t>(y) * static_cast<std::size_t>(sw) + x];
    };
    const std::uint32_t q[4] = {texel(xa, ya), texel(xb, ya), texel(xa, yb), texel(xb, yb)};
    // Same order as q; the four weights sum to 1.
    const double wt[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
    double acc[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        // Each colour is weighted by its texel's alpha as well as its distance, so the colour bits
        // of a fully transparent neighbour don't tint the result.
        const double a = (q[k] >> 24) * wt[k];
        acc[0] += a;
        acc[1] += channelOf(q[k], 16) * a;
        acc[2] += channelOf(q[k], 8) * a;
        acc[3] += channelOf(q[k], 0) * a;
    }
    // All contributing texels are transparent, and the divisions below need a non-zero alpha sum.
    if (acc[0] <= 0) {
        return 0;
    }
    // acc[0] is an alpha on the 0..255 scale, and the other sums are channel times alpha. Dividing
    // them by acc[0] restores straight channels in 0..255, and the further division by 255 suits
    // toByte's 0..1 input.
    return (toByte(acc[0] / 255.0) << 24) | (toByte(acc[1] / acc[0] / 255.0) << 16) |
           (toByte(acc[2] / acc[0] / 255.0) << 8) | toByte(acc[3] / acc[0] / 255.0);
}

// The inverse of a finite, non-singular matrix, mapping a destination pixel centre to its source position;
// nullopt otherwise (nothing can be drawn through it).
std::optional<Matrix> finiteInverse(const Matrix& m) {
    const double det = m.a * m.d - m.b * m.c;
    // A NaN or infinite a, b, c or d makes det non-finite, so those four need no test of their
    // own. The translation does not enter det and is tested separately.
    if (!(std::isfinite(det) && std::isfinite(m.tx) && std::isfinite(m.ty)) || det == 0) {
        return std::nullopt;
    }
    // For a scale of 2 with tx = 10, det is 4, the inverse scale is 0.5 and the inverse tx is -5.
    // The destination centre 11.5 then maps back to source position 0.75.
    return Matrix(m.d / det, -m.b / det, -m.c / det, m.a / det, (m.c * m.ty - m.d * m.tx) / det,
                  (m.b * m.tx - m.a * m.ty) / det);
}

BitmapDrawParams drawParams(const Matrix* matrix, const ColorTransform* colorTransform, BlendMode blendMode,
                            const Rectangle* clipRect, bool smoothing) {
    BitmapDrawParams params;
    // A null matrix leaves the default one of BitmapDrawParams in place.
    if (matrix) {
        params.matrix.copyFrom(*matrix);
    }
    // The colour transform and clip rectangle are passed on as the caller's pointers, so the
    // params must not outlive the draw call.
    params.colorTransform = colorTransform;
    params.blendMode = blendMode;
    params.clipRect = clipRect;
    params.smoothing = smoothing;
    return params;
}

} // namespace

void BitmapData::draw(const DisplayObject& source, const Matrix* matrix, const ColorTransform* colorTransform,
                      BlendMode blendMode, const Rectangle* clipRect, bool smoothing) {
    drawDisplayObject(source, matrix, colorTransform, blendMode, clipRect, smoothing);
}

void BitmapData::drawDisplayObject(const DisplayObject& source, const Matrix* matrix,
                                   const ColorTransform* colorTransform, BlendMode blendMode,
                                   const Rectangle* clipRect, bool smoothing) {
    // Returning here keeps the rasteriser from being given a disposed or empty target.
    if (_disposed || empty()) {
        return;
    }
    DisplayObjectRasterizer::draw(*this, source,
                                  drawParams(matrix, colorTransform, blendMode, clipRect, smoothing));
}

void BitmapData::draw(const BitmapDrawable& source, const Matrix* matrix,
                      const ColorTransform* colorTransform, BlendMode blendMode, const Rectangle* clipRect,
                      bool smoothing) {
    if (_disposed || empty()) {
        return;
    }
    // The source picks the drawing method through the virtual call. The test above upholds the
    // promise of BitmapDrawable that the target is not disposed.
    source.drawToBitmap(*this, drawParams(matrix, colorTransform, blendMode, clipRect, smoothing));
}

// Works backwards: it walks the destination pixels and maps each centre through the inverse matrix
// into this bitmap. Each destination pixel is therefore composited at most once, and enlarging
// leaves no gaps. A singular or non-finite matrix draws nothing.
void BitmapData::drawToBitmap(BitmapData& target, const BitmapDrawParams& p) const {
    if (empty() || target.empty()) {
        return;
    }
    const Matrix& m = p.matrix;
    const std::optional<Matrix> inv = finiteInverse(m);
    if (!inv) {
        return;
    }

    // Destination pixels whose centres can fall inside the transformed source rectangle.
    const double w = _width;
    const double h = _height;
    // The images of the four source corners. Taking the minimum and maximum over all of them
    // covers rotation, skew and mirroring, where the image of (0, 0) need not be the top-left.
    const double xs[4] = {m.tx, m.a * w + m.tx, m.c * h + m.tx, m.a * w + m.c * h + m.tx};
    const double ys[4] = {m.ty, m.b * w + m.ty, m.d * h + m.ty, m.b * w + m.d * h + m.ty};
    Rectangle bounds;
    bounds.x = *std::min_element(xs, xs + 4);
    bounds.y = *std::min_element(ys, ys + 4);
    bounds.width = *std::max_element(xs, xs + 4) - bounds.x;
    bounds.height = *std::max_element(ys, ys + 4) - bounds.y;
    PixelRect area = centreRect(bounds);
    area.x0 -= 1; // rounding slack; the per-pixel test decides
    area.y0 -= 1;
    area.x1 += 1;
    area.y1 += 1;
    area = area.clippedTo(target._width, target._height);
    if (p.clipRect) {
        PixelRect c = centreRect(*p.clipRect);
        area = PixelRect{std::max(area.x0, c.x0), std::max(area.y0, c.y0), std::min(area.x1, c.x1),
                         std::min(area.y1, c.y1)};
    }
    if (area.empty()) {
        return;
    }

    // Drawing a bitmap into itself reads from a snapshot.
    PixelBuffer snapshot;
    const std::uint32_t* src = _store.read().data();
    // The snapshot is taken before target.edit() and before any write; otherwise samples could
    // read pixels already composited in this same draw.
    if (&target == this) {
        snapshot = _store.read();
        src = snapshot.data();
    }
    const PixelStore::Edit written = target.edit();
    std::uint32_t* words = written.data();
    const int sw = _width;
    const int sh = _height;
    auto texel = [&](int x, int y) { return src[static_cast<std::size_t>(y) * sw + x]; };
    // Decided once, so that the pixel loop skips applyTransform when it would change nothing.
    const bool identityColour = !p.colorTransform || p.colorTransform->isIdentity();

    for (int y = area.y0; y < area.y1; ++y) {
        const double cy = y + 0.5;
        // The parts of the mapping that depend on y alone are worked out once per row; the inner
        // loop adds the x parts.
        const double u0 = inv->c * cy + inv->tx;
        const double v0 = inv->d * cy + inv->ty;
        std::uint32_t* row = words + target.indexOf(0, y);
        for (int x = area.x0; x < area.x1; ++x) {
            const double cx = x + 0.5;
            const double u = inv->a * cx + u0;
            const double v = inv->b * cx + v0;
            // The exact test behind the slack in area. A centre mapping outside the source leaves
            // its destination pixel untouched, even with smoothing, and NaN fails the comparisons
            // as well. Passing it also means u and v are non-negative before they are turned into
            // indices.
            if (!(u >= 0 && v >= 0 && u < w && v < h)) {
                continue;
            }
            std::uint32_t s;
            if (!p.smoothing) {
                s = texel(std::min(qdr::floorToIntInRange(u), sw - 1),
                          std::min(qdr::floorToIntInRange(v), sh - 1));
            } else {
                s = sampleBilinear(src, sw, sh, u, v, false);
            }
            if (!identityColour) {
                // Applied after sampling, so smoothing mixes the source's own colours and the
                // transform acts on the mixed result.
                s = applyTransform(s, *p.colorTransform);
            }
            row[x] = target.fix(composite(s, row[x], p.blendMode));
        }
    }
}

void BitmapData::fillCoverage(const CoverageMask& mask, std::int32_t argb,
                              const ColorTransform* colorTransform, BlendMode blendMode,
                              const Rectangle* clipRect) {
    if (empty() || mask.empty()) {
        return;
    }
    // Limits the loops to pixels present in the mask, this bitmap and the clip rectangle, so
    // indexOf is given coordinates inside the bitmap.
    const PixelRect area = maskArea(mask, _width, _height, clipRect);
    if (area.empty()) {
        return;
    }
    std::uint32_t colour = static_cast<std::uint32_t>(argb);
    // One colour serves the whole fill, so it is transformed once, ahead of the loops.
    if (colorTransform && !colorTransform->isIdentity()) {
        colour = applyTransform(colour, *colorTransform);
    }
    const std::uint32_t alpha = colour >> 24;
    if (alpha == 0 && blendMode != BlendMode::SUBTRACT) {
        return;
    }
    const PixelStore::Edit written = edit();
    std::uint32_t* words = written.data();
    for (int y = area.y0; y < area.y1; ++y) {
        for (int x = area.x0; x < area.x1; ++x) {
            const std::uint32_t cov = mask.at(x, y);
            if (cov == 0) {
                continue;
            }
            // Coverage acts as extra alpha, rounded to nearest: alpha 128 with coverage 64 gives
            // 8319 / 255 = 32, and alpha 255 gives the coverage itself. The colour bits are not
            // scaled, as they are not premultiplied.
            const std::uint32_t a = (alpha * cov + 127) / 255;
            const std::uint32_t s = (a << 24) | (colour & 0x00FFFFFFu);
            std::uint32_t& d = words[indexOf(x, y)];
            d = fix(composite(s, d, blendMode));
        }
    }
}

// Joins the two techniques above: the mask decides which pixels are painted and how strongly, and
// the inverse of patternToTarget decides which pattern texel each one takes. Unlike drawToBitmap,
// it also paints where the position lies outside the pattern, using the wrapped or edge texel.
void BitmapData::fillCoverageWithBitmap(const CoverageMask& mask, const BitmapData& pattern,
                                        const Matrix& patternToTarget, bool repeat, bool smooth,
                                        const ColorTransform* colorTransform, BlendMode blendMode,
                                        const Rectangle* clipRect) {
    if (empty() || mask.empty() || pattern.empty()) {
        return;
    }
    const std::optional<Matrix> inv = finiteInverse(patternToTarget);
    if (!inv) {
        return;
    }
    const PixelRect area = maskArea(mask, _width, _height, clipRect);
    if (area.empty()) {
        return;
    }
    PixelBuffer snapshot;
    const std::uint32_t* src = pattern._store.read().data();
    // A bitmap filled with itself as the pattern reads from a copy taken before edit(), so painted
    // pixels don't feed back into later samples.
    if (&pattern == this) {
        snapshot = _store.read();
        src = snapshot.data();
    }
    const PixelStore::Edit written = edit();
    std::uint32_t* words = written.data();
    const int sw = pattern._width;
    const int sh = pattern._height;
    const bool identityColour = !colorTransform || colorTransform->isIdentity();
    for (int y = area.y0; y < area.y1; ++y) {
        for (int x = area.x0; x < area.x1; ++x) {
            const std::uint32_t cov = mask.at(x, y);
            if (cov == 0) {
                continue;
            }
            // Far-off positions are pulled in before the integer conversion; the edge or wrap rule then
            // decides the texel.
            double u =
                std::clamp(inv->a * (x + 0.5) + inv->c * (y + 0.5) + inv->tx, -kCoordLimit, kCoordLimit);
            double v =
                std::clamp(inv->b * (x + 0.5) + inv->d * (y + 0.5) + inv->ty, -kCoordLimit, kCoordLimit);
            // std::clamp lets NaN through, so it is caught here, before the integer conversions.
            if (!(u == u && v == v)) {
                continue;
            }
            std::uint32_t s;
            if (smooth) {
                s = sampleBilinear(src, sw, sh, u, v, repeat);
            } else {
                int iu = qdr::floorToIntInRange(u);
                int iv = qdr::floorToIntInRange(v);
                // Repeat tiles the pattern while clamping stretches its edge: with sw = 4, iu = 9
                // reads column 1 when repeating and column 3 otherwise.
                iu = repeat ? ((iu % sw) + sw) % sw : std::clamp(iu, 0, sw - 1);
                iv = repeat ? ((iv % sh) + sh) % sh : std::clamp(iv, 0, sh - 1);
                s = src[static_cast<std::size_t>(iv) * static_cast<std::size_t>(sw) +
                        static_cast<std::size_t>(iu)];
            }
            if (!identityColour) {
                s = applyTransform(s, *colorTransform);
            }
            // Coverage is applied last, to the alpha left by the colour transform, so the
            // transform cannot alter the softness of the mask's edge.
            const std::uint32_t a = ((s >> 24) * cov + 127) / 255;
            s = (a << 24) | (s & 0x00FFFFFFu);
            std::uint32_t& d = words[indexOf(x, y)];
            d = fix(composite(s, d, blendMode));
        }
    }
}

} // namespace platform
