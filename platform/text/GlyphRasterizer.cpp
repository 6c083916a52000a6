#include "platform/text/GlyphRasterizer.h"

#include "platform/text/FreeTypeLibrary.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_IMAGE_H

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

struct SpanContext {
    const GlyphRasterizer::SpanSink* sink;
    std::uint32_t color;
};

void spanCallback(int y, int count, const FT_Span* spans, void* user) {
    auto* ctx = static_cast<SpanContext*>(user);
    // FreeType's rows grow upward; our outline was flipped, so row r of the target is -y - 1.
    const int row = -y - 1;
    for (int i = 0; i < count; ++i) {
        (*ctx->sink)(row, spans[i].x, spans[i].len, spans[i].coverage, ctx->color);
    }
}

// Callers pass finite values only (NaN has no fixed-point value); outline coordinates far outside the target
// cannot matter, so they are clamped and the cast stays defined.
FT_Pos toFixed26(double v) {
    return static_cast<FT_Pos>(std::clamp(std::round(v * 64.0), -1.0e9, 1.0e9));
}

// A point's coordinate in 1/64 pixels, before toFixed26 rounds it: one half-way between two whole units
// rounds away from zero, and one past the clamp stays there.
void noteRounding(GlyphRasterizer::Extent& e, double v) {
    if (std::abs(v) >= 1.0e9) {
        e.clamped = true;
    } else if (v - std::floor(v) == 0.5) {
        e.halves = true;
    }
}

bool isFinite(const Matrix& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.tx) && std::isfinite(m.ty);
}

} // namespace

void GlyphRasterizer::draw(const TextLayout& layout, const std::vector<ResolvedFormat>& formats,
                           const Matrix& m, int clipX0, int clipY0, int clipX1, int clipY1,
                           const SpanSink& sink, Extent* extent) {
    // A transform that is not finite places no glyph anywhere: nothing is drawn.
    if (clipX1 <= clipX0 || clipY1 <= clipY0 || !isFinite(m)) {
        return;
    }
    for (const TextLayout::Glyph& g : layout.glyphs()) {
        if (g.format < 0 || static_cast<std::size_t>(g.format) >= formats.size()) {
            continue;
        }
        const ResolvedFormat& f = formats[static_cast<std::size_t>(g.format)];
        if (!f.font || !f.font->face() || !(f.size > 0) || !std::isfinite(f.size)) {
            continue;
        }
        FT_Face face = f.font->face();
        if (FT_Set_Char_Size(face, 0, toFixed26(f.size), 72, 72) != 0) {
            continue;
        }
        if (FT_Load_Glyph(face, g.glyphIndex, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
            continue;
        }
        FT_Outline& outline = face->glyph->outline;
        if (outline.n_points == 0) {
            continue;
        }
        if (f.synthBold) {
            const FT_Pos strength = toFixed26(std::max(1.0, f.size / 24.0));
            FT_Outline_EmboldenXY(&outline, strength, 0);
        }
        // Glyph space (26.6, y up, origin at the pen) -> field space -> target space -> FreeType raster
        // space. Finite parts can still overflow to a point that is not finite: such a glyph is skipped.
        bool placed = true;
        for (int p = 0; p < outline.n_points && placed; ++p) {
            double ox = outline.points[p].x / 64.0;
            const double oy = outline.points[p].y / 64.0;
            if (f.synthItalic) {
                ox += oy * 0.2;
            }
            const double fx = g.x + ox;
            const double fy = g.baseline - oy;
            const double tx = m.a * fx + m.c * fy + m.tx;
            const double ty = m.b * fx + m.d * fy + m.ty;
            placed = std::isfinite(tx) && std::isfinite(ty);
            if (extent && placed) {
                noteRounding(*extent, tx * 64.0);
                noteRounding(*extent, -ty * 64.0);
            }
            outline.points[p].x = placed ? toFixed26(tx) : 0;
            outline.points[p].y = placed ? toFixed26(-ty) : 0;
        }
        if (!placed) {
            continue;
        }
        if (extent) {
            for (int p = 0; p < outline.n_points; ++p) {
                const long x = outline.points[p].x;
                const long y = outline.points[p].y;
                extent->minX = extent->any ? std::min(extent->minX, x) : x;
                extent->maxX = extent->any ? std::max(extent->maxX, x) : x;
                extent->minY = extent->any ? std::min(extent->minY, y) : y;
                extent->maxY = extent->any ? std::max(extent->maxY, y) : y;
                extent->any = true;
            }
        }
        // Flipping y reverses the contours' winding; the non-zero rule fills them the same way.
        SpanContext ctx{&sink, f.color};
        FT_Raster_Params params{};
        params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
        params.gray_spans = spanCallback;
        params.user = &ctx;
        params.clip_box.xMin = clipX0;
        params.clip_box.xMax = clipX1;
        params.clip_box.yMin = -clipY1;
        params.clip_box.yMax = -clipY0;
        FT_Outline_Render(FreeTypeLibrary::get(), &outline, &params);
    }
}

} // namespace platform
