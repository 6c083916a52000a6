/*
 * Turns a vector path into an 8-bit coverage mask through FreeType's outline rasteriser and
 * stroker. Filling and stroking share one route: the path is flattened in output pixels, its
 * points become 26.6 integers, `walk` splits them into subpaths, and the resulting outlines are
 * rendered into a single mask cropped to the clip. The FreeType library made in the constructor is
 * the only state used from call to call. Input that cannot be drawn, such as an empty path or a
 * point that is not finite, gives an empty mask instead of an error.
 */
#include "platform/display/PathRasterizer.h"

#include "core/QdrNum.h"
#include "platform/core/Error.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <type_traits>

namespace platform {

namespace {

// Path coordinates are clamped to this many pixels from the origin, six times the largest bitmap side:
// FreeType's rasteriser drops outlines that reach much further. Where its FT_Pos has 32 bits (wasm32)
// it takes none reaching 2^15 pixels (it never returns): there paths and strokes' outlines stay within
// 2^14, so that no edge spans more.
constexpr double kMaxCoord = sizeof(FT_Pos) > 4 ? 1.0e5 : 16000.0;
// FreeType counts outline points in a short.
constexpr std::size_t kMaxOutlinePoints = 32000;
// Spans carry x in a short.
constexpr int kMaxClip = 32767;

using ContourIndex = std::remove_pointer_t<decltype(FT_Outline::contours)>;
using PointCount = decltype(FT_Outline::n_points);
using ContourCount = decltype(FT_Outline::n_contours);

// Owns the arrays that an FT_Outline only points to. `points` and `tags` run in parallel, and
// `contours` holds the index of the last point of each contour, not its length.
struct Outline {
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<ContourIndex> contours;
};

// Clamping comes before the scaling so that the result fits FT_Pos: 1.5 gives 96, and a huge value
// gives `kMaxCoord` times 64. NaN passes through std::clamp unchanged, so callers must rule it out
// first.
FT_Pos fixed26(double v) {
    return qdr::roundHalfUp(std::clamp(v, -kMaxCoord, kMaxCoord) * 64.0);
}

// The path's points in 26.6 pixel coordinates; false when any is not finite.
bool transformPoints(const VectorPath& path, const Matrix& m, std::vector<FT_Vector>& out) {
    out.clear();
    out.reserve(path.points().size());
    for (const auto& p : path.points()) {
        const double x = m.a * p.x + m.c * p.y + m.tx;
        const double y = m.b * p.x + m.d * p.y + m.ty;
        // Tested before the conversion because fixed26 would quietly turn an infinity into an
        // ordinary point at the bound. On false, `out` holds only the points before the bad one.
        if (!std::isfinite(x) || !std::isfinite(y)) {
            return false;
        }
        out.push_back(FT_Vector{fixed26(x), fixed26(y)});
    }
    return true;
}

// How far a flattened curve may stray from the true one, in pixels. FreeType's own curve flattening is
// coarser (a quarter pixel) and visibly shrinks small circles.
constexpr double kFlatness = 0.02;
// Limits the segments of one curve. It is reached at a deviation of about 20972 pixels (0.02 *
// 1024 * 1024); beyond that the flatness is no longer kept.
constexpr int kMaxCurveSteps = 1024;

// `deviation` is the error of a single chord. With n chords it shrinks by n squared, hence the
// square root: 1 pixel gives sqrt(50) = 7.07, so 8 steps. NaN fails the first comparison and gives
// 1, and infinity gives the cap, so toInt32 sees only values in range.
int curveSteps(double deviation) {
    const double n = std::ceil(std::sqrt(deviation / kFlatness));
    return n >= 1 ? (n < kMaxCurveSteps ? qdr::toInt32(n) : kMaxCurveSteps) : 1;
}

// The path through `m` with every curve replaced by line segments; false when a point is not finite.
bool flatten(const VectorPath& path, const Matrix& m, VectorPath& out) {
    const auto& pts = path.points();
    // Index of the next unread point. Each verb consumes its own number (one for a move or line,
    // two for a quad, three for a cubic, none for a close), so the order of verbs and points must
    // agree exactly.
    std::size_t p = 0;
    VectorPath::Pt cur;
    // Control points are mapped before any curve is split, so the flatness is measured in output
    // pixels and an enlarged curve gets more segments.
    auto map = [&](const VectorPath::Pt& q) {
        return VectorPath::Pt{m.a * q.x + m.c * q.y + m.tx, m.b * q.x + m.d * q.y + m.ty};
    };
    for (auto verb : path.verbs()) {
        switch (verb) {
        case VectorPath::Verb::MOVE:
            cur = map(pts[p++]);
            out.moveTo(cur.x, cur.y);
            break;
        case VectorPath::Verb::LINE:
            cur = map(pts[p++]);
            out.lineTo(cur.x, cur.y);
            break;
        case VectorPath::Verb::QUAD: {
            const VectorPath::Pt c = map(pts[p]);
            const VectorPath::Pt e = map(pts[p + 1]);
            p += 2;
            // Deviation of n chords: |p0 - 2 p1 + p2| / (4 n^2).
            const int n = curveSteps(std::hypot(cur.x - 2 * c.x + e.x, cur.y - 2 * c.y + e.y) / 4);
            // Starts at 1 because the curve's first point is already in `out`; the last step has t
            // = 1 and lands on `e`. For (0,0), (50,40), (100,0) the second difference is 80, the
            // deviation 20, and n = 32.
            for (int i = 1; i <= n; ++i) {
                const double t = static_cast<double>(i) / n;
                const double u = 1 - t;
                out.lineTo(u * u * cur.x + 2 * u * t * c.x + t * t * e.x,
                           u * u * cur.y + 2 * u * t * c.y + t * t * e.y);
            }
            cur = e;
            break;
        }
        case VectorPath::Verb::CUBIC: {
            const VectorPath::Pt c1 = map(pts[p]);
            const VectorPath::Pt c2 = map(pts[p + 1]);
            const VectorPath::Pt e = map(pts[p + 2]);
            p += 3;
            // Deviation of n chords: 3/4 max|second differences| / n^2.
            const double dd = std::max(std::hypot(cur.x - 2 * c1.x + c2.x, cur.y - 2 * c1.y + c2.y),
                                       std::hypot(c1.x - 2 * c2.x + e.x, c1.y - 2 * c2.y + e.y));
            // For (0,0), (0,30), (40,30), (40,0) both second differences have length 50, so the
            // deviation is 37.5 and n = 44.
            const int n = curveSteps(0.75 * dd);
            for (int i = 1; i <= n; ++i) {
                const double t = static_cast<double>(i) / n;
                const double u = 1 - t;
                const double k0 = u * u * u;
                const double k1 = 3 * u * u * t;
                const double k2 = 3 * u * t * t;
                const double k3 = t * t * t;
                out.lineTo(k0 * cur.x + k1 * c1.x + k2 * c2.x + k3 * e.x,
                           k0 * cur.y + k1 * c1.y + k2 * c2.y + k3 * e.y);
            }
            cur = e;
            break;
        }
        case VectorPath::Verb::CLOSE:
            out.close();
            break;
        }
        // Looks only at the end point of the verb. A control point that is not finite spoils the
        // points computed from it instead, and transformPoints refuses those later.
        if (!std::isfinite(cur.x) || !std::isfinite(cur.y)) {
            return false;
        }
    }
    return true;
}

// Carries the mask through FreeType's untyped `user` pointer to spanSink. It borrows the mask,
// which must outlive the render calls.
struct SpanTarget {
    CoverageMask* mask;
};

// Union of coverages, as two layers of one colour would composite.
void spanSink(int y, int count, const FT_Span* spans, void* user) {
    CoverageMask& mask = *static_cast<SpanTarget*>(user)->mask;
    // FreeType's y is used directly as the row, with no flip, because the path's y went in
    // unflipped as well.
    const int row = y - mask.y;
    if (row < 0 || row >= mask.height) {
        return;
    }
    std::uint8_t* line =
        mask.coverage.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(mask.width);
    for (int i = 0; i < count; ++i) {
        // Both ends are cropped to the mask, so a span partly outside writes only its inner part
        // and one wholly outside writes nothing.
        const int x0 = std::max(spans[i].x - mask.x, 0);
        const int x1 = std::min(spans[i].x + spans[i].len - mask.x, mask.width);
        const unsigned c = spans[i].coverage;
        for (int x = x0; x < x1; ++x) {
            const unsigned old = line[x];
            // Computes a + b - ab/255 with rounding. Two coverages of 128 give 256 - 64 = 192, and
            // 255 with anything stays 255, so the sum never overflows the byte.
            line[x] = static_cast<std::uint8_t>(old + c - (old * c + 127) / 255);
        }
    }
}

// The fill rule counts crossings within one Outline only; separate outlines are united by
// spanSink. The mask returned is empty when there are no points or their box misses the clip.
CoverageMask render(FT_Library lib, std::vector<Outline>& outlines, bool evenOdd,
                    const PathRasterizer::Clip& clip, bool antialias) {
    CoverageMask mask;
    FT_Pos minX = 0;
    FT_Pos minY = 0;
    FT_Pos maxX = 0;
    FT_Pos maxY = 0;
    // Makes the box start at the first point instead of the origin, which would otherwise always
    // be included.
    bool any = false;
    for (const auto& o : outlines) {
        for (const auto& p : o.points) {
            if (!any) {
                minX = maxX = p.x;
                minY = maxY = p.y;
                any = true;
            }
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    }
    if (!any) {
        return mask;
    }
    const int cx0 = std::clamp(clip.x, -kMaxClip, kMaxClip);
    const int cy0 = std::clamp(clip.y, -kMaxClip, kMaxClip);
    const int cx1 = std::clamp(clip.x + std::max(clip.width, 0), -kMaxClip, kMaxClip);
    const int cy1 = std::clamp(clip.y + std::max(clip.height, 0), -kMaxClip, kMaxClip);
    // Control points bound the curves, so their box bounds the covered pixels.
    const int x0 = std::max(cx0, static_cast<int>(std::clamp<FT_Pos>(minX >> 6, -kMaxClip, kMaxClip)));
    // The low edge is rounded down and the high edge up to whole pixels: minY = 100 gives 1 and
    // maxY = 200 gives 4, so rows 1 to 3 are kept. Clamping precedes the cast because FT_Pos may
    // be wider than int.
    const int y0 = std::max(cy0, static_cast<int>(std::clamp<FT_Pos>(minY >> 6, -kMaxClip, kMaxClip)));
    const int x1 = std::min(cx1, static_cast<int>(std::clamp<FT_Pos>((maxX + 63) >> 6, -kMaxClip, kMaxClip)));
    const int y1 = std::min(cy1, static_cast<int>(std::clamp<FT_Pos>((maxY + 63) >> 6, -kMaxClip, kMaxClip)));
    if (x1 <= x0 || y1 <= y0) {
        return mask;
    }
    mask.x = x0;
    mask.y = y0;
    mask.width = x1 - x0;
    mask.height = y1 - y0;
    // Rows are stored one after another without padding. The zeros matter, since spanSink combines
    // each span with what is already there.
    mask.coverage.assign(static_cast<std::size_t>(mask.width) * static_cast<std::size_t>(mask.height), 0);

    SpanTarget target{&mask};
    FT_Raster_Params params{};
    // Direct mode makes FreeType hand spans to `gray_spans` instead of writing a bitmap, so no
    // target bitmap is set. The clip flag makes it honour `clip_box`, which is in whole pixels.
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = spanSink;
    params.user = &target;
    params.clip_box = FT_BBox{x0, y0, x1, y1};
    for (auto& o : outlines) {
        if (o.contours.empty()) {
            continue;
        }
        FT_Outline outline{};
        // The narrowing casts hold because fill and stroke keep each outline within
        // `kMaxOutlinePoints`.
        outline.n_points = static_cast<PointCount>(o.points.size());
        outline.n_contours = static_cast<ContourCount>(o.contours.size());
        outline.points = o.points.data();
        outline.tags = o.tags.data();
        outline.contours = o.contours.data();
        outline.flags = evenOdd ? FT_OUTLINE_EVEN_ODD_FILL : FT_OUTLINE_NONE;
        FT_Outline_Render(lib, &outline, &params);
    }
    // The threshold waits until all outlines are united. Two overlapping coverages of 100 make 161
    // and so turn solid, while each alone would vanish.
    if (!antialias) {
        for (auto& c : mask.coverage) {
            c = c >= 128 ? 255 : 0;
        }
    }
    return mask;
}

// Calls `segment(verb, points)` for each subpath's segments, between `begin(start)` and `end(closed)`.
template <class Begin, class Segment, class End>
void walk(const VectorPath& path, const std::vector<FT_Vector>& pts, Begin begin, Segment segment, End end) {
    // `pts` must hold one entry per point of `path`, in the same order. The pointers given to
    // `segment` lead into `pts` and stay valid only while it is unchanged.
    const auto& verbs = path.verbs();
    std::size_t p = 0;
    bool open = false;
    for (auto verb : verbs) {
        switch (verb) {
        case VectorPath::Verb::MOVE:
            // A move ends a subpath that was never closed. After a close `open` is already false,
            // so `end` is not called twice for it.
            if (open) {
                end(false);
            }
            begin(pts[p]);
            open = true;
            p += 1;
            break;
        case VectorPath::Verb::LINE:
            segment(verb, &pts[p]);
            p += 1;
            break;
        case VectorPath::Verb::QUAD:
            segment(verb, &pts[p]);
            p += 2;
            break;
        case VectorPath::Verb::CUBIC:
            segment(verb, &pts[p]);
            p += 3;
            break;
        case VectorPath::Verb::CLOSE:
            if (open) {
                end(true);
            }
            open = false;
            break;
        }
    }
    if (open) {
        end(false);
    }
}

} // namespace

void PathRasterizer::LibraryDeleter::operator()(FT_LibraryRec_* lib) const {
    FT_Done_FreeType(lib);
}

// `_library` takes the handle only after a successful start, so the deleter never receives a
// failed one.
PathRasterizer::PathRasterizer() {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        throw Error("PathRasterizer: FreeType could not start");
    }
    _library.reset(lib);
}

PathRasterizer::~PathRasterizer() = default;

// flatten has already applied `matrix`, so transformPoints is given a default Matrix and only
// converts to 26.6.
CoverageMask PathRasterizer::fill(const VectorPath& path, const Matrix& matrix, FillRule rule,
                                  const Clip& clip, bool antialias) {
    std::vector<FT_Vector> pts;
    VectorPath flat;
    if (path.empty() || !flatten(path, matrix, flat) || !transformPoints(flat, Matrix(), pts)) {
        return {};
    }
    std::vector<Outline> outlines(1);
    Outline contour;
    auto flush = [&] {
        // A lone point encloses nothing.
        if (contour.points.size() >= 2 && contour.points.size() <= kMaxOutlinePoints) {
            // Contours are packed together until the limit would be passed: 20000 points followed
            // by 15000 go into two outlines. A single contour above the limit is left out whole.
            if (outlines.back().points.size() + contour.points.size() > kMaxOutlinePoints) {
                outlines.emplace_back();
            }
            Outline& o = outlines.back();
            o.points.insert(o.points.end(), contour.points.begin(), contour.points.end());
            o.tags.insert(o.tags.end(), contour.tags.begin(), contour.tags.end());
            // Index of the contour's last point in the shared array: contours of 4 and 3 points
            // store 3 and 6.
            o.contours.push_back(static_cast<ContourIndex>(o.points.size() - 1));
        }
        contour.points.clear();
        contour.tags.clear();
    };
    // FreeType joins a contour's last point to its first by itself, so open and closed subpaths
    // fill alike.
    walk(
        flat, pts,
        [&](const FT_Vector& start) {
            contour.points.push_back(start);
            contour.tags.push_back(FT_CURVE_TAG_ON);
        },
        [&](VectorPath::Verb verb, const FT_Vector* p) {
            if (verb == VectorPath::Verb::QUAD) {
                contour.points.insert(contour.points.end(), {p[0], p[1]});
                contour.tags.insert(contour.tags.end(), {FT_CURVE_TAG_CONIC, FT_CURVE_TAG_ON});
            } else if (verb == VectorPath::Verb::CUBIC) {
                contour.points.insert(contour.points.end(), {p[0], p[1], p[2]});
                contour.tags.insert(contour.tags.end(),
                                    {FT_CURVE_TAG_CUBIC, FT_CURVE_TAG_CUBIC, FT_CURVE_TAG_ON});
            } else {
                contour.points.push_back(p[0]);
                contour.tags.push_back(FT_CURVE_TAG_ON);
            }
        },
        [&](bool) { flush(); });
    return render(_library.get(), outlines, rule == FillRule::EVEN_ODD, clip, antialias);
}

CoverageMask PathRasterizer::stroke(const VectorPath& path, const Matrix& matrix, const Stroke& style,
                                    const Clip& clip, bool antialias) {
    std::vector<FT_Vector> pts;
    VectorPath flat;
    if (path.empty() || std::isnan(style.thickness) || !flatten(path, matrix, flat) ||
        !transformPoints(flat, Matrix(), pts)) {
        return {};
    }
    double width = std::max(style.thickness, 0.0);
    if (style.scaleThickness) {
        // The square root of the determinant is the mean scale: stretching by 4 and 9 gives 6, so
        // a thickness of 2 becomes 12. The stroke is equally wide in every direction even when the
        // matrix is not uniform.
        width *= std::sqrt(std::abs(matrix.a * matrix.d - matrix.b * matrix.c));
    }
    // A thickness of exactly zero means a line one pixel wide, whatever the matrix. A width that
    // is not finite becomes 0 and draws nothing, as does a negative thickness.
    if (style.thickness == 0 || !std::isfinite(width)) {
        width = style.thickness == 0 ? 1.0 : 0.0;
    }
    if (!(width > 0)) {
        return {};
    }
    FT_Stroker stroker = nullptr;
    if (FT_Stroker_New(_library.get(), &stroker) != 0) {
        return {};
    }
    const FT_Stroker_LineCap cap = style.caps == Caps::NONE     ? FT_STROKER_LINECAP_BUTT
                                   : style.caps == Caps::SQUARE ? FT_STROKER_LINECAP_SQUARE
                                                                : FT_STROKER_LINECAP_ROUND;
    const FT_Stroker_LineJoin join = style.joints == Joints::BEVEL   ? FT_STROKER_LINEJOIN_BEVEL
                                     : style.joints == Joints::MITER ? FT_STROKER_LINEJOIN_MITER_VARIABLE
                                                                     : FT_STROKER_LINEJOIN_ROUND;
    const double miter = std::isfinite(style.miterLimit) ? std::clamp(style.miterLimit, 1.0, 1000.0) : 3.0;
    // The radius is half the width in 26.6, so a width of 3 gives 96. The miter limit is 16.16, so
    // 3 gives 196608, and its cap of 1000 still fits in 32 bits.
    FT_Stroker_Set(stroker, fixed26(width / 2), cap, join, qdr::roundHalfUp(miter * 65536.0));

    std::vector<Outline> outlines;
    FT_Vector start{};
    bool moved = false; // the subpath goes somewhere (zero-length subpaths draw nothing)
    // Segments are held back until the subpath ends, because FT_Stroker_BeginSubPath must be told
    // at once whether it is open, and `walk` knows that only at the end. The pointers lead into
    // `pts`, which must not change meanwhile.
    std::vector<std::pair<VectorPath::Verb, const FT_Vector*>> segments;
    auto finish = [&](bool closed) {
        // The last argument is FreeType's `open` flag, the reverse of `closed`; caps are put only
        // on open subpaths.
        if (moved && FT_Stroker_BeginSubPath(stroker, &start, closed ? 0 : 1) == 0) {
            for (const auto& [verb, p] : segments) {
                if (verb == VectorPath::Verb::QUAD) {
                    FT_Stroker_ConicTo(stroker, const_cast<FT_Vector*>(&p[0]), const_cast<FT_Vector*>(&p[1]));
                } else if (verb == VectorPath::Verb::CUBIC) {
                    FT_Stroker_CubicTo(stroker, const_cast<FT_Vector*>(&p[0]), const_cast<FT_Vector*>(&p[1]),
                                       const_cast<FT_Vector*>(&p[2]));
                } else {
                    FT_Stroker_LineTo(stroker, const_cast<FT_Vector*>(&p[0]));
                }
            }
            FT_Stroker_EndSubPath(stroker);
            FT_UInt np = 0;
            FT_UInt nc = 0;
            // The counts cover this subpath alone, since the stroker is rewound after each one. An
            // outline with too many points is skipped and the other subpaths are still drawn.
            if (FT_Stroker_GetCounts(stroker, &np, &nc) == 0 && np > 0 && nc > 0 && np <= kMaxOutlinePoints) {
                Outline o;
                o.points.resize(np);
                o.tags.resize(np);
                o.contours.resize(nc);
                FT_Outline outline{};
                outline.points = o.points.data();
                outline.tags = o.tags.data();
                outline.contours = o.contours.data();
                // Export appends at the outline's current counts, which start at zero, and does
                // not allocate, so the arrays are sized beforehand and then trimmed to what it
                // wrote.
                FT_Stroker_Export(stroker, &outline);
                o.points.resize(static_cast<std::size_t>(outline.n_points));
                // The outline lies up to the half width beyond the path's points, further at a miter: it
                // is held to their bound too.
                for (FT_Vector& v : o.points) {
                    v = FT_Vector{fixed26(v.x / 64.0), fixed26(v.y / 64.0)};
                }
                o.tags.resize(static_cast<std::size_t>(outline.n_points));
                o.contours.resize(static_cast<std::size_t>(outline.n_contours));
                outlines.push_back(std::move(o));
            }
            // Without the rewind, the next subpath's counts and export would include this one's
            // borders again.
            FT_Stroker_Rewind(stroker);
        }
        segments.clear();
        moved = false;
    };
    walk(
        flat, pts,
        [&](const FT_Vector& s) {
            start = s;
            moved = false;
        },
        [&](VectorPath::Verb verb, const FT_Vector* p) {
            const int n = verb == VectorPath::Verb::QUAD ? 2 : verb == VectorPath::Verb::CUBIC ? 3 : 1;
            for (int i = 0; i < n; ++i) {
                // Compares 26.6 values, so movement that rounds away does not count: from 1.0 to
                // 1.004 pixels both are 64. A closed shape that returns to its start still counts
                // through its other points.
                moved = moved || p[i].x != start.x || p[i].y != start.y;
            }
            segments.emplace_back(verb, p);
        },
        finish);
    // The outlines hold their own copies of the points, so the stroker can go before rendering.
    // The winding rule is used because even-odd would leave holes where a stroke overlaps itself.
    FT_Stroker_Done(stroker);
    return render(_library.get(), outlines, false, clip, antialias);
}

} // namespace platform
