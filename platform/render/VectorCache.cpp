#include "platform/render/VectorCache.h"

#include "platform/render/GLApi.h"
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

struct Pt {
    double x;
    double y;
};
using Poly = std::vector<Pt>;

constexpr int kMaxSide = 4096;

// Coverage of a set of polygons at pixel centres: even-odd (fills) or union of each polygon (strokes).
void coverPolys(const std::vector<Poly>& polys, int w, int h, bool evenOdd, std::vector<std::uint8_t>& mask) {
    mask.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    std::vector<double> xs;
    auto spans = [&](const std::vector<const Poly*>& group, int row, std::vector<std::uint8_t>& out,
                     bool toggle) {
        const double yc = row + 0.5;
        xs.clear();
        for (const Poly* p : group) {
            const std::size_t n = p->size();
            for (std::size_t i = 0; i < n; ++i) {
                const Pt& a = (*p)[i];
                const Pt& b = (*p)[(i + 1) % n];
                if ((a.y <= yc && b.y > yc) || (b.y <= yc && a.y > yc)) {
                    xs.push_back(a.x + (yc - a.y) / (b.y - a.y) * (b.x - a.x));
                }
            }
        }
        std::sort(xs.begin(), xs.end());
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            const int x0 = std::max(0, static_cast<int>(std::ceil(std::clamp(xs[i] - 0.5, -1.0, w + 1.0))));
            const int x1 =
                std::min(w, static_cast<int>(std::ceil(std::clamp(xs[i + 1] - 0.5, -1.0, w + 1.0))));
            std::uint8_t* line = out.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(w);
            for (int x = x0; x < x1; ++x) {
                line[x] = toggle ? static_cast<std::uint8_t>(line[x] ^ 1) : 1;
            }
        }
    };
    if (evenOdd) {
        std::vector<const Poly*> all;
        for (const Poly& p : polys) {
            all.push_back(&p);
        }
        for (int row = 0; row < h; ++row) {
            spans(all, row, mask, false);
        }
    } else {
        for (const Poly& p : polys) {
            std::vector<const Poly*> one{&p};
            for (int row = 0; row < h; ++row) {
                spans(one, row, mask, false);
            }
        }
    }
}

struct Paint {
    bool bitmap = false;
    std::uint32_t rgb = 0;
    double alpha = 1;
    const GraphicsCommand* fill = nullptr;
};

// Composites `paint` over the premultiplied float raster where `mask` is set.
void composite(std::vector<float>& px, const std::vector<std::uint8_t>& mask, int w, int h,
               const Paint& paint, double scale, double ox, double oy) {
    Matrix inv;
    const BitmapData* bmp = nullptr;
    if (paint.bitmap && paint.fill && paint.fill->bitmap && paint.fill->bitmap->get_width() > 0) {
        bmp = paint.fill->bitmap.get();
        if (paint.fill->hasMatrix) {
            inv = paint.fill->matrix;
        }
        inv.invert();
    }
    const double pa = std::clamp(paint.alpha, 0.0, 1.0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i =
                static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
            if (!mask[i]) {
                continue;
            }
            double r = 0, g = 0, b = 0, a = 0;
            if (bmp) {
                const double lx = (x + 0.5) / scale + ox;
                const double ly = (y + 0.5) / scale + oy;
                double u = inv.a * lx + inv.c * ly + inv.tx;
                double v = inv.b * lx + inv.d * ly + inv.ty;
                const int bw = bmp->get_width();
                const int bh = bmp->get_height();
                if (paint.fill->repeat) {
                    u = u - std::floor(u / bw) * bw;
                    v = v - std::floor(v / bh) * bh;
                }
                const int iu =
                    std::clamp(static_cast<int>(std::floor(std::clamp(u, -1.0, bw + 1.0))), 0, bw - 1);
                const int iv =
                    std::clamp(static_cast<int>(std::floor(std::clamp(v, -1.0, bh + 1.0))), 0, bh - 1);
                const auto c = static_cast<std::uint32_t>(bmp->getPixel32(iu, iv));
                a = ((c >> 24) & 0xFF) / 255.0;
                r = ((c >> 16) & 0xFF) / 255.0 * a;
                g = ((c >> 8) & 0xFF) / 255.0 * a;
                b = (c & 0xFF) / 255.0 * a;
            } else {
                a = pa;
                r = ((paint.rgb >> 16) & 0xFF) / 255.0 * a;
                g = ((paint.rgb >> 8) & 0xFF) / 255.0 * a;
                b = (paint.rgb & 0xFF) / 255.0 * a;
            }
            float* d = px.data() + i * 4;
            const auto k = static_cast<float>(1 - a);
            d[0] = static_cast<float>(r) + d[0] * k;
            d[1] = static_cast<float>(g) + d[1] * k;
            d[2] = static_cast<float>(b) + d[2] * k;
            d[3] = static_cast<float>(a) + d[3] * k;
        }
    }
}

void addEllipse(std::vector<Poly>& out, double cx, double cy, double rx, double ry, double scale) {
    const int n = std::clamp(static_cast<int>(std::ceil(std::max(rx, ry) * scale * 0.75)), 8, 256);
    Poly p;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * M_PI * i / n;
        p.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
    }
    out.push_back(std::move(p));
}

void addRoundRect(std::vector<Poly>& out, double x, double y, double w, double h, double ew, double eh,
                  double scale) {
    const double rx = std::min(std::abs(ew) / 2, std::abs(w) / 2);
    const double ry = std::min(std::abs(eh) / 2, std::abs(h) / 2);
    if (rx <= 0 || ry <= 0) {
        out.push_back({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
        return;
    }
    const int n = std::clamp(static_cast<int>(std::ceil(std::max(rx, ry) * scale * 0.5)), 2, 64);
    Poly p;
    const double cxs[4] = {x + w - rx, x + w - rx, x + rx, x + rx};
    const double cys[4] = {y + ry, y + h - ry, y + h - ry, y + ry};
    for (int corner = 0; corner < 4; ++corner) {
        const double start = -M_PI / 2 + corner * M_PI / 2;
        for (int i = 0; i <= n; ++i) {
            const double t = start + (M_PI / 2) * i / n;
            p.push_back({cxs[corner] + rx * std::cos(t), cys[corner] + ry * std::sin(t)});
        }
    }
    out.push_back(std::move(p));
}

// A stroke segment as a quad of the line's width, extended by half the width at both ends.
Poly segmentQuad(Pt a, Pt b, double half) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    if (len == 0) {
        return {{a.x - half, a.y - half},
                {a.x + half, a.y - half},
                {a.x + half, a.y + half},
                {a.x - half, a.y + half}};
    }
    const double ux = dx / len * half;
    const double uy = dy / len * half;
    return {{a.x - ux - uy, a.y - uy + ux},
            {b.x + ux - uy, b.y + uy + ux},
            {b.x + ux + uy, b.y + uy - ux},
            {a.x - ux + uy, a.y - uy - ux}};
}

} // namespace

VectorCache::Raster VectorCache::rasterise(const Graphics& g, std::size_t begin, std::size_t end,
                                           double scale, Renderer* /*textures*/) {
    Raster out;
    Rectangle bounds;
    if (!g.bounds(bounds)) {
        return out;
    }
    out.scale = scale;
    out.originX = std::floor(bounds.x * scale) / scale;
    out.originY = std::floor(bounds.y * scale) / scale;
    out.width =
        std::clamp(static_cast<int>(std::ceil((bounds.x + bounds.width) * scale - out.originX * scale)) + 1,
                   1, kMaxSide);
    out.height =
        std::clamp(static_cast<int>(std::ceil((bounds.y + bounds.height) * scale - out.originY * scale)) + 1,
                   1, kMaxSide);
    const int w = out.width;
    const int h = out.height;
    std::vector<float> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0.0f);
    std::vector<std::uint8_t> mask;
    auto toPx = [&](double x, double y) { return Pt{(x - out.originX) * scale, (y - out.originY) * scale}; };

    Paint fill;
    bool filling = false;
    bool lines = false;
    double lineWidth = 1;
    std::uint32_t lineRgb = 0;
    double lineAlpha = 1;
    std::vector<Poly> fillPolys; // in pixel space
    Poly current;
    std::vector<Poly> strokes;
    Pt pen{0, 0};
    bool drawing = false;
    const std::vector<GraphicsCommand>& cmds = g.get_commands();

    auto closeSub = [&] {
        if (current.size() >= 3) {
            fillPolys.push_back(current);
        }
        current.clear();
    };
    auto flushFill = [&] {
        closeSub();
        if (filling && !fillPolys.empty()) {
            coverPolys(fillPolys, w, h, true, mask);
            composite(px, mask, w, h, fill, scale, out.originX, out.originY);
        }
        fillPolys.clear();
        if (!strokes.empty()) {
            coverPolys(strokes, w, h, false, mask);
            Paint p;
            p.rgb = lineRgb;
            p.alpha = lineAlpha;
            composite(px, mask, w, h, p, scale, out.originX, out.originY);
            strokes.clear();
        }
    };
    auto strokeTo = [&](Pt a, Pt b) {
        if (lines && drawing) {
            strokes.push_back(
                segmentQuad(toPx(a.x, a.y), toPx(b.x, b.y), std::max(lineWidth * scale, 1.0) / 2));
        }
    };
    auto strokePoly = [&](const std::vector<Pt>& local) {
        for (std::size_t i = 0; i < local.size(); ++i) {
            strokeTo(local[i], local[(i + 1) % local.size()]);
        }
    };
    auto addShape = [&](std::vector<Poly> localPolys) {
        for (const Poly& lp : localPolys) {
            if (filling && drawing) {
                Poly pp;
                for (const Pt& q : lp) {
                    pp.push_back(toPx(q.x, q.y));
                }
                fillPolys.push_back(std::move(pp));
            }
            strokePoly(lp);
        }
    };

    for (std::size_t i = 0; i < end && i < cmds.size(); ++i) {
        const GraphicsCommand& c = cmds[i];
        drawing = i >= begin;
        const double* a = c.args;
        switch (c.op) {
        case GraphicsOp::BeginFill:
        case GraphicsOp::BeginBitmapFill:
            flushFill();
            filling = true;
            fill = Paint();
            fill.bitmap = c.op == GraphicsOp::BeginBitmapFill;
            fill.rgb = c.color;
            fill.alpha = c.alpha;
            fill.fill = &c;
            current.clear();
            break;
        case GraphicsOp::EndFill:
            flushFill();
            filling = false;
            break;
        case GraphicsOp::LineStyle:
            if (drawing) {
                flushFill();
            }
            lines = !std::isnan(a[0]);
            lineWidth = lines ? std::max(a[0], 0.0) : 1;
            lineRgb = c.color;
            lineAlpha = c.alpha;
            break;
        case GraphicsOp::MoveTo:
            closeSub();
            pen = {a[0], a[1]};
            if (drawing) {
                current.push_back(toPx(pen.x, pen.y));
            }
            break;
        case GraphicsOp::LineTo:
            if (current.empty() && drawing) {
                current.push_back(toPx(pen.x, pen.y));
            }
            strokeTo(pen, {a[0], a[1]});
            pen = {a[0], a[1]};
            if (drawing) {
                current.push_back(toPx(pen.x, pen.y));
            }
            break;
        case GraphicsOp::CurveTo: {
            if (current.empty() && drawing) {
                current.push_back(toPx(pen.x, pen.y));
            }
            const Pt p0 = pen;
            const Pt p1{a[0], a[1]};
            const Pt p2{a[2], a[3]};
            const double len =
                (std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y)) * scale;
            const int n = std::clamp(static_cast<int>(std::ceil(len / 4)), 2, 128);
            Pt prev = p0;
            for (int k = 1; k <= n; ++k) {
                const double t = static_cast<double>(k) / n;
                const double u = 1 - t;
                const Pt q{u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x,
                           u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y};
                strokeTo(prev, q);
                if (drawing) {
                    current.push_back(toPx(q.x, q.y));
                }
                prev = q;
            }
            pen = p2;
            break;
        }
        case GraphicsOp::DrawRect:
            addShape({{{a[0], a[1]}, {a[0] + a[2], a[1]}, {a[0] + a[2], a[1] + a[3]}, {a[0], a[1] + a[3]}}});
            break;
        case GraphicsOp::DrawRoundRect: {
            std::vector<Poly> polys;
            addRoundRect(polys, a[0], a[1], a[2], a[3], a[4], a[5], scale);
            addShape(std::move(polys));
            break;
        }
        case GraphicsOp::DrawCircle: {
            std::vector<Poly> polys;
            addEllipse(polys, a[0], a[1], a[2], a[2], scale);
            addShape(std::move(polys));
            break;
        }
        case GraphicsOp::DrawEllipse: {
            std::vector<Poly> polys;
            addEllipse(polys, a[0] + a[2] / 2, a[1] + a[3] / 2, a[2] / 2, a[3] / 2, scale);
            addShape(std::move(polys));
            break;
        }
        case GraphicsOp::DrawTiles:
        case GraphicsOp::DrawTriangles:
            break;
        }
    }
    flushFill();
    out.rgba.resize(px.size());
    for (std::size_t i = 0; i < px.size(); ++i) {
        out.rgba[i] = static_cast<std::uint8_t>(std::lround(std::clamp(px[i], 0.0f, 1.0f) * 255.0f));
    }
    return out;
}

VectorCache::~VectorCache() {
    GLApi& gl = GLApi::get();
    for (auto& [key, e] : _entries) {
        gl.DeleteTextures(1, &e.texture);
    }
}

const VectorCache::Entry* VectorCache::get(const Graphics& g, std::size_t begin, std::size_t end,
                                           const Matrix& world, std::uint64_t frame, Renderer& renderer) {
    const double scale =
        std::clamp(std::max(std::hypot(world.a, world.b), std::hypot(world.c, world.d)), 1.0 / 16, 8.0);
    Entry& e = _entries[{&g, begin}];
    e.lastUsed = frame;
    if (e.texture && e.version == g.get_version() && std::abs(e.scale - scale) <= e.scale * 0.01) {
        return &e;
    }
    Raster r = rasterise(g, begin, end, scale, &renderer);
    GLApi& gl = GLApi::get();
    if (r.rgba.empty()) {
        return nullptr;
    }
    if (!e.texture) {
        gl.GenTextures(1, &e.texture);
    }
    gl.BindTexture(GL_TEXTURE_2D, e.texture);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, r.width, r.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, r.rgba.data());
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    e.version = g.get_version();
    e.scale = scale;
    e.x = r.originX;
    e.y = r.originY;
    e.width = r.width / scale;
    e.height = r.height / scale;
    e.exact = scale == 1 && world.b == 0 && world.c == 0 && world.a == 1 && world.d == 1 &&
              world.tx + r.originX == std::floor(world.tx + r.originX) &&
              world.ty + r.originY == std::floor(world.ty + r.originY);
    return &e;
}

void VectorCache::endFrame(std::uint64_t frame) {
    GLApi& gl = GLApi::get();
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (frame - it->second.lastUsed > 120) {
            gl.DeleteTextures(1, &it->second.texture);
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace platform
