#include "platform/display/BitmapData.h"

#include "core/QdrNum.h"
#include "platform/core/ArgumentError.h"
#include "platform/display/BitmapDataChannel.h"
#include "platform/display/DisplayObjectRasterizer.h"
#include "platform/display/ImageCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace platform {

// Identity objects, shared through Ref: neither copied nor moved.
static_assert(!std::is_copy_constructible_v<BitmapData> && !std::is_copy_assignable_v<BitmapData> &&
              !std::is_move_constructible_v<BitmapData> && !std::is_move_assignable_v<BitmapData>);

namespace {

// Bounds every snapped coordinate so sums of two of them never overflow an int.
constexpr double kCoordLimit = 536870912.0; // 2^29: a difference of two still fits

int snap(double v) {
    if (!(v == v)) {
        return -static_cast<int>(kCoordLimit);
    }
    v = std::clamp(v, -kCoordLimit, kCoordLimit);
    return qdr::floorToIntInRange(v);
}

// A half-open integer rectangle [x0, x1) x [y0, y1).
struct PixelRect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    PixelRect clippedTo(int w, int h) const {
        return PixelRect{std::max(x0, 0), std::max(y0, 0), std::min(x1, w), std::min(y1, h)};
    }
};

PixelRect snapRect(const Rectangle& r) {
    return PixelRect{snap(r.x), snap(r.y), snap(r.x + r.width), snap(r.y + r.height)};
}

// Pixels whose centres lie inside `r` (half-open), as used for clip rectangles of draw.
PixelRect centreRect(const Rectangle& r) {
    auto edge = [](double v) {
        if (!(v == v)) {
            return -static_cast<int>(kCoordLimit);
        }
        return qdr::floorToIntInRange(std::clamp(std::ceil(v - 0.5), -kCoordLimit, kCoordLimit));
    };
    return PixelRect{edge(r.x), edge(r.y), edge(r.x + r.width), edge(r.y + r.height)};
}

constexpr std::uint32_t channelOf(std::uint32_t argb, int shift) {
    return (argb >> shift) & 0xFFu;
}

std::uint32_t transformChannel(std::uint32_t c, double multiplier, double offset) {
    double v = static_cast<double>(c) * multiplier + offset;
    if (!(v > 0)) {
        return 0; // also NaN
    }
    if (v >= 255) {
        return 255;
    }
    return static_cast<std::uint32_t>(std::min(qdr::roundHalfUp(v), 255));
}

std::uint32_t applyTransform(std::uint32_t argb, const ColorTransform& t) {
    std::uint32_t a = transformChannel(channelOf(argb, 24), t.alphaMultiplier, t.alphaOffset);
    std::uint32_t r = transformChannel(channelOf(argb, 16), t.redMultiplier, t.redOffset);
    std::uint32_t g = transformChannel(channelOf(argb, 8), t.greenMultiplier, t.greenOffset);
    std::uint32_t b = transformChannel(channelOf(argb, 0), t.blueMultiplier, t.blueOffset);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Straight-alpha source-over, rounded to nearest.
std::uint32_t over(std::uint32_t s, std::uint32_t d) {
    std::uint32_t sa = s >> 24;
    if (sa == 255) {
        return s;
    }
    if (sa == 0) {
        return d;
    }
    std::uint32_t da = d >> 24;
    if (da == 0) {
        return s;
    }
    std::uint32_t a255 = sa * 255 + da * (255 - sa); // result alpha times 255
    std::uint32_t outA = (a255 + 127) / 255;
    auto mix = [&](int shift) {
        std::uint32_t sc = channelOf(s, shift);
        std::uint32_t dc = channelOf(d, shift);
        return (sc * sa * 255 + dc * da * (255 - sa) + a255 / 2) / a255;
    };
    return (outA << 24) | (mix(16) << 16) | (mix(8) << 8) | mix(0);
}

std::uint32_t toByte(double v01) {
    double v = v01 * 255.0;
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
    if (a == 0) {
        return 0;
    }
    return (a << 24) | (toByte(co[0] / ao) << 16) | (toByte(co[1] / ao) << 8) | toByte(co[2] / ao);
}

std::uint32_t composite(std::uint32_t s, std::uint32_t d, BlendMode mode) {
    return mode == BlendMode::NORMAL ? over(s, d) : blendPixel(s, d, mode);
}

// Bilinear between texel centres in premultiplied space, at source position (u, v); neighbours past the
// edges are the edge texels, or wrap around when `repeat`.
std::uint32_t sampleBilinear(const std::uint32_t* src, int sw, int sh, double u, double v, bool repeat) {
    const double fu = u - 0.5;
    const double fv = v - 0.5;
    const int x0 = qdr::floorToIntInRange(fu);
    const int y0 = qdr::floorToIntInRange(fv);
    const double tx = fu - x0;
    const double ty = fv - y0;
    auto wrap = [repeat](int i, int n) { return repeat ? ((i % n) + n) % n : std::clamp(i, 0, n - 1); };
    const int xa = wrap(x0, sw);
    const int xb = wrap(x0 + 1, sw);
    const int ya = wrap(y0, sh);
    const int yb = wrap(y0 + 1, sh);
    auto texel = [&](int x, int y) {
        return src[static_cast<std::size_t>(y) * static_cast<std::size_t>(sw) + x];
    };
    const std::uint32_t q[4] = {texel(xa, ya), texel(xb, ya), texel(xa, yb), texel(xb, yb)};
    const double wt[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
    double acc[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        const double a = (q[k] >> 24) * wt[k];
        acc[0] += a;
        acc[1] += channelOf(q[k], 16) * a;
        acc[2] += channelOf(q[k], 8) * a;
        acc[3] += channelOf(q[k], 0) * a;
    }
    if (acc[0] <= 0) {
        return 0;
    }
    return (toByte(acc[0] / 255.0) << 24) | (toByte(acc[1] / acc[0] / 255.0) << 16) |
           (toByte(acc[2] / acc[0] / 255.0) << 8) | toByte(acc[3] / acc[0] / 255.0);
}

int channelShift(int channel) {
    switch (channel) {
    case BitmapDataChannel::RED:
        return 16;
    case BitmapDataChannel::GREEN:
        return 8;
    case BitmapDataChannel::BLUE:
        return 0;
    case BitmapDataChannel::ALPHA:
        return 24;
    default:
        return -1;
    }
}

// Clips a copy of the `src` rectangle at `dx, dy` against both bitmaps; adjusts all three in place.
bool clipCopy(PixelRect& src, int& dx, int& dy, int srcW, int srcH, int dstW, int dstH) {
    // Against the source.
    if (src.x0 < 0) {
        dx -= src.x0;
        src.x0 = 0;
    }
    if (src.y0 < 0) {
        dy -= src.y0;
        src.y0 = 0;
    }
    src.x1 = std::min(src.x1, srcW);
    src.y1 = std::min(src.y1, srcH);
    if (src.empty()) {
        return false;
    }
    // Against the destination.
    if (dx < 0) {
        src.x0 -= dx;
        dx = 0;
    }
    if (dy < 0) {
        src.y0 -= dy;
        dy = 0;
    }
    src.x1 = std::min(src.x1, src.x0 + (dstW - dx));
    src.y1 = std::min(src.y1, src.y0 + (dstH - dy));
    return !src.empty();
}

} // namespace

BitmapData::~BitmapData() = default;

void BitmapData::construct(int width, int height, bool transparent, std::int32_t fillColor) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width > kMaxSide || height > kMaxSide || std::int64_t{width} * height > kMaxPixels) {
        throw ArgumentError("BitmapData: size " + qdr::intToText(width) + " x " + qdr::intToText(height) +
                            " exceeds the limit");
    }
    _transparent = transparent;
    std::uint32_t fill = fix(static_cast<std::uint32_t>(fillColor));
    adopt(width, height, transparent,
          std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, fill));
}

void BitmapData::adopt(int width, int height, bool transparent, std::vector<std::uint32_t> pixels) {
    _width = width;
    _height = height;
    _transparent = transparent;
    _disposed = false;
    _pixels = std::move(pixels);
    touch();
}

Ref<BitmapData> BitmapData::fromBytes(std::span<const std::uint8_t> bytes,
                                      std::optional<DecodeError>* error) {
    auto bmp = qdr::make<BitmapData>(0, 0);
    if (!bmp->loadFromBytes(bytes, error)) {
        return nullptr;
    }
    return bmp;
}

Ref<BitmapData> BitmapData::fromBytes(const ByteArray& bytes, std::optional<DecodeError>* error) {
    return fromBytes(bytes.get_bytes(), error);
}

bool BitmapData::loadFromBytes(const ByteArray& bytes, std::optional<DecodeError>* error) {
    return loadFromBytes(bytes.get_bytes(), error);
}

bool BitmapData::loadFromBytes(std::span<const std::uint8_t> bytes, std::optional<DecodeError>* error) {
    DecodedImage image = ImageCodec::decode(bytes);
    if (!image.ok()) {
        DecodeError::deliver(std::move(*image.error), error, "BitmapData");
        return false;
    }
    adopt(image.width, image.height, image.hasAlpha, std::move(image.argb));
    return true;
}

Ref<Rectangle> BitmapData::get_rect() const {
    return qdr::make<Rectangle>(0, 0, _width, _height);
}

std::int32_t BitmapData::getPixel(int x, int y) const {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(getPixel32(x, y)) & 0x00FFFFFFu);
}

std::int32_t BitmapData::getPixel32(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        return 0;
    }
    return static_cast<std::int32_t>(at(x, y));
}

void BitmapData::setPixel(int x, int y, std::int32_t rgb) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        return;
    }
    std::uint32_t& p = at(x, y);
    p = (p & 0xFF000000u) | (static_cast<std::uint32_t>(rgb) & 0x00FFFFFFu);
    touch();
}

void BitmapData::setPixel32(int x, int y, std::int32_t argb) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        return;
    }
    at(x, y) = fix(static_cast<std::uint32_t>(argb));
    touch();
}

void BitmapData::fillRect(const Rectangle& rect, std::int32_t argb) {
    PixelRect r = snapRect(rect).clippedTo(_width, _height);
    if (r.empty()) {
        return;
    }
    std::uint32_t v = fix(static_cast<std::uint32_t>(argb));
    for (int y = r.y0; y < r.y1; ++y) {
        std::fill_n(&at(r.x0, y), r.width(), v);
    }
    touch();
}

void BitmapData::copyPixels(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                            const BitmapData* alphaBitmap, const Point* alphaPoint, bool mergeAlpha) {
    PixelRect original = snapRect(sourceRect);
    PixelRect src = original;
    int dx = snap(destPoint.x);
    int dy = snap(destPoint.y);
    if (!clipCopy(src, dx, dy, source._width, source._height, _width, _height)) {
        return;
    }
    const int w = src.width();
    const int h = src.height();
    // Gather the source first: the source (or the alpha bitmap) may be this bitmap.
    std::vector<std::uint32_t> block(static_cast<std::size_t>(w) * h);
    for (int j = 0; j < h; ++j) {
        std::memcpy(&block[static_cast<std::size_t>(j) * w], &source.at(src.x0, src.y0 + j),
                    static_cast<std::size_t>(w) * sizeof(std::uint32_t));
    }
    if (alphaBitmap) {
        int ax = (alphaPoint ? snap(alphaPoint->x) : 0) + (src.x0 - original.x0);
        int ay = (alphaPoint ? snap(alphaPoint->y) : 0) + (src.y0 - original.y0);
        for (int j = 0; j < h; ++j) {
            for (int i = 0; i < w; ++i) {
                std::uint32_t& p = block[static_cast<std::size_t>(j) * w + i];
                std::uint32_t ma = static_cast<std::uint32_t>(alphaBitmap->getPixel32(ax + i, ay + j)) >> 24;
                std::uint32_t a = ((p >> 24) * ma + 127) / 255;
                p = (a << 24) | (p & 0x00FFFFFFu);
            }
        }
    }
    for (int j = 0; j < h; ++j) {
        std::uint32_t* d = &at(dx, dy + j);
        const std::uint32_t* s = &block[static_cast<std::size_t>(j) * w];
        if (mergeAlpha) {
            for (int i = 0; i < w; ++i) {
                d[i] = fix(over(s[i], d[i]));
            }
        } else if (_transparent) {
            std::memcpy(d, s, static_cast<std::size_t>(w) * sizeof(std::uint32_t));
        } else {
            for (int i = 0; i < w; ++i) {
                d[i] = s[i] | 0xFF000000u;
            }
        }
    }
    touch();
}

void BitmapData::copyChannel(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                             int sourceChannel, int destChannel) {
    int ss = channelShift(sourceChannel);
    int ds = channelShift(destChannel);
    if (ss < 0 || ds < 0 || (ds == 24 && !_transparent)) {
        return;
    }
    PixelRect src = snapRect(sourceRect);
    int dx = snap(destPoint.x);
    int dy = snap(destPoint.y);
    if (!clipCopy(src, dx, dy, source._width, source._height, _width, _height)) {
        return;
    }
    const int w = src.width();
    const int h = src.height();
    std::vector<std::uint32_t> values(static_cast<std::size_t>(w) * h);
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            values[static_cast<std::size_t>(j) * w + i] = channelOf(source.at(src.x0 + i, src.y0 + j), ss);
        }
    }
    const std::uint32_t mask = ~(0xFFu << ds);
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            std::uint32_t& p = at(dx + i, dy + j);
            p = (p & mask) | (values[static_cast<std::size_t>(j) * w + i] << ds);
        }
    }
    touch();
}

void BitmapData::colorTransform(const Rectangle& rect, const ColorTransform& transform) {
    PixelRect r = snapRect(rect).clippedTo(_width, _height);
    if (r.empty()) {
        return;
    }
    for (int y = r.y0; y < r.y1; ++y) {
        for (int x = r.x0; x < r.x1; ++x) {
            std::uint32_t& p = at(x, y);
            p = fix(applyTransform(p, transform));
        }
    }
    touch();
}

Ref<ByteArray> BitmapData::getPixels(const Rectangle& rect) const {
    PixelRect r = snapRect(rect).clippedTo(_width, _height);
    std::vector<std::uint8_t> out;
    if (r.empty()) {
        return ByteArray::fromBytes(std::move(out));
    }
    out.reserve(static_cast<std::size_t>(r.width()) * r.height() * 4);
    for (int y = r.y0; y < r.y1; ++y) {
        for (int x = r.x0; x < r.x1; ++x) {
            std::uint32_t p = at(x, y);
            out.push_back(static_cast<std::uint8_t>(p >> 24));
            out.push_back(static_cast<std::uint8_t>(p >> 16));
            out.push_back(static_cast<std::uint8_t>(p >> 8));
            out.push_back(static_cast<std::uint8_t>(p));
        }
    }
    return ByteArray::fromBytes(std::move(out));
}

namespace {

// The inverse of a finite, non-singular matrix; nullopt otherwise (nothing can be drawn through it).
std::optional<Matrix> finiteInverse(const Matrix& m) {
    const double det = m.a * m.d - m.b * m.c;
    if (!(std::isfinite(det) && std::isfinite(m.tx) && std::isfinite(m.ty)) || det == 0) {
        return std::nullopt;
    }
    return Matrix(m.d / det, -m.b / det, -m.c / det, m.a / det, (m.c * m.ty - m.d * m.tx) / det,
                  (m.b * m.tx - m.a * m.ty) / det);
}

BitmapDrawParams drawParams(const Matrix* matrix, const ColorTransform* colorTransform, BlendMode blendMode,
                            const Rectangle* clipRect, bool smoothing) {
    BitmapDrawParams params;
    if (matrix) {
        params.matrix.copyFrom(*matrix);
    }
    params.colorTransform = colorTransform;
    params.blendMode = blendMode;
    params.clipRect = clipRect;
    params.smoothing = smoothing;
    return params;
}

} // namespace

void BitmapData::draw(const DisplayObject& source, const Matrix* matrix, const ColorTransform* colorTransform,
                      BlendMode blendMode, const Rectangle* clipRect, bool smoothing) {
    if (_disposed || _pixels.empty()) {
        return;
    }
    DisplayObjectRasterizer::draw(*this, source,
                                  drawParams(matrix, colorTransform, blendMode, clipRect, smoothing));
}

void BitmapData::draw(const BitmapDrawable& source, const Matrix* matrix,
                      const ColorTransform* colorTransform, BlendMode blendMode, const Rectangle* clipRect,
                      bool smoothing) {
    if (_disposed || _pixels.empty()) {
        return;
    }
    source.drawToBitmap(*this, drawParams(matrix, colorTransform, blendMode, clipRect, smoothing));
}

void BitmapData::drawToBitmap(BitmapData& target, const BitmapDrawParams& p) const {
    if (_pixels.empty() || target._pixels.empty()) {
        return;
    }
    const Matrix& m = p.matrix;
    // Inverse map: destination pixel centre -> source position.
    const std::optional<Matrix> inv = finiteInverse(m);
    if (!inv) {
        return;
    }
    const double ia = inv->a;
    const double ib = inv->b;
    const double ic = inv->c;
    const double id = inv->d;
    const double itx = inv->tx;
    const double ity = inv->ty;

    // Destination pixels whose centres can fall inside the transformed source rectangle.
    const double w = _width;
    const double h = _height;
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
    std::vector<std::uint32_t> snapshot;
    const std::uint32_t* src = _pixels.data();
    if (&target == this) {
        snapshot = _pixels;
        src = snapshot.data();
    }
    const int sw = _width;
    const int sh = _height;
    auto texel = [&](int x, int y) { return src[static_cast<std::size_t>(y) * sw + x]; };
    const bool identityColour = !p.colorTransform || p.colorTransform->isIdentity();

    for (int y = area.y0; y < area.y1; ++y) {
        const double cy = y + 0.5;
        const double u0 = ic * cy + itx;
        const double v0 = id * cy + ity;
        std::uint32_t* row = &target.at(0, y);
        for (int x = area.x0; x < area.x1; ++x) {
            const double cx = x + 0.5;
            const double u = ia * cx + u0;
            const double v = ib * cx + v0;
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
                s = applyTransform(s, *p.colorTransform);
            }
            row[x] = target.fix(composite(s, row[x], p.blendMode));
        }
    }
    target.touch();
}

void BitmapData::fillCoverage(const CoverageMask& mask, std::int32_t argb,
                              const ColorTransform* colorTransform, BlendMode blendMode,
                              const Rectangle* clipRect) {
    if (_pixels.empty() || mask.empty()) {
        return;
    }
    PixelRect area{mask.x, mask.y, mask.x + mask.width, mask.y + mask.height};
    area = area.clippedTo(_width, _height);
    if (clipRect) {
        PixelRect c = centreRect(*clipRect);
        area = PixelRect{std::max(area.x0, c.x0), std::max(area.y0, c.y0), std::min(area.x1, c.x1),
                         std::min(area.y1, c.y1)};
    }
    if (area.empty()) {
        return;
    }
    std::uint32_t colour = static_cast<std::uint32_t>(argb);
    if (colorTransform && !colorTransform->isIdentity()) {
        colour = applyTransform(colour, *colorTransform);
    }
    const std::uint32_t alpha = colour >> 24;
    if (alpha == 0 && blendMode != BlendMode::SUBTRACT) {
        return;
    }
    for (int y = area.y0; y < area.y1; ++y) {
        for (int x = area.x0; x < area.x1; ++x) {
            const std::uint32_t cov = mask.at(x, y);
            if (cov == 0) {
                continue;
            }
            const std::uint32_t a = (alpha * cov + 127) / 255;
            const std::uint32_t s = (a << 24) | (colour & 0x00FFFFFFu);
            std::uint32_t& d = at(x, y);
            d = fix(composite(s, d, blendMode));
        }
    }
    touch();
}

void BitmapData::fillCoverageWithBitmap(const CoverageMask& mask, const BitmapData& pattern,
                                        const Matrix& patternToTarget, bool repeat, bool smooth,
                                        const ColorTransform* colorTransform, BlendMode blendMode,
                                        const Rectangle* clipRect) {
    if (_pixels.empty() || mask.empty() || pattern._pixels.empty()) {
        return;
    }
    const Matrix& m = patternToTarget;
    // Inverse map: destination pixel centre -> source position.
    const std::optional<Matrix> inv = finiteInverse(m);
    if (!inv) {
        return;
    }
    const double ia = inv->a;
    const double ib = inv->b;
    const double ic = inv->c;
    const double id = inv->d;
    const double itx = inv->tx;
    const double ity = inv->ty;
    PixelRect area{mask.x, mask.y, mask.x + mask.width, mask.y + mask.height};
    area = area.clippedTo(_width, _height);
    if (clipRect) {
        PixelRect c = centreRect(*clipRect);
        area = PixelRect{std::max(area.x0, c.x0), std::max(area.y0, c.y0), std::min(area.x1, c.x1),
                         std::min(area.y1, c.y1)};
    }
    if (area.empty()) {
        return;
    }
    std::vector<std::uint32_t> snapshot;
    const std::uint32_t* src = pattern._pixels.data();
    if (&pattern == this) {
        snapshot = _pixels;
        src = snapshot.data();
    }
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
            double u = std::clamp(ia * (x + 0.5) + ic * (y + 0.5) + itx, -kCoordLimit, kCoordLimit);
            double v = std::clamp(ib * (x + 0.5) + id * (y + 0.5) + ity, -kCoordLimit, kCoordLimit);
            if (!(u == u && v == v)) {
                continue;
            }
            std::uint32_t s;
            if (smooth) {
                s = sampleBilinear(src, sw, sh, u, v, repeat);
            } else {
                int iu = qdr::floorToIntInRange(u);
                int iv = qdr::floorToIntInRange(v);
                iu = repeat ? ((iu % sw) + sw) % sw : std::clamp(iu, 0, sw - 1);
                iv = repeat ? ((iv % sh) + sh) % sh : std::clamp(iv, 0, sh - 1);
                s = src[static_cast<std::size_t>(iv) * static_cast<std::size_t>(sw) +
                        static_cast<std::size_t>(iu)];
            }
            if (!identityColour) {
                s = applyTransform(s, *colorTransform);
            }
            const std::uint32_t a = ((s >> 24) * cov + 127) / 255;
            s = (a << 24) | (s & 0x00FFFFFFu);
            std::uint32_t& d = at(x, y);
            d = fix(composite(s, d, blendMode));
        }
    }
    touch();
}

Ref<BitmapData> BitmapData::clone() const {
    auto copy = qdr::make<BitmapData>();
    if (_disposed) {
        copy->dispose();
        return copy;
    }
    copy->adopt(_width, _height, _transparent, _pixels);
    return copy;
}

void BitmapData::dispose() {
    if (_disposed) {
        return;
    }
    _disposed = true;
    _width = 0;
    _height = 0;
    std::vector<std::uint32_t>().swap(_pixels);
    std::vector<std::uint8_t>().swap(_premultiplied);
    _textureSlot.reset();
    touch();
}

const std::vector<std::uint8_t>& BitmapData::premultipliedRGBA() const {
    if (_premultipliedVersion == _version) {
        return _premultiplied;
    }
    _premultiplied.resize(_pixels.size() * 4);
    std::uint8_t* out = _premultiplied.data();
    for (std::uint32_t p : _pixels) {
        const std::uint32_t a = p >> 24;
        auto pm = [a](std::uint32_t c) { return static_cast<std::uint8_t>((c * a + 127) / 255); };
        out[0] = pm(channelOf(p, 16));
        out[1] = pm(channelOf(p, 8));
        out[2] = pm(channelOf(p, 0));
        out[3] = static_cast<std::uint8_t>(a);
        out += 4;
    }
    _premultipliedVersion = _version;
    return _premultiplied;
}

std::uint32_t* BitmapData::editPixels() {
    touch();
    return _pixels.data();
}

} // namespace platform
