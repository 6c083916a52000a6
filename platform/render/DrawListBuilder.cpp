// Long by design: one walk of the display tree, whose transform, clip, target and batch state every kind
// of content (bitmaps, text, vector runs, tiles, triangles, filters) is drawn through.
#include "platform/render/DrawListBuilder.h"

#include "core/QdrAssert.h"
#include "core/QdrNum.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DirectRenderer.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Tilesheet.h"
#include "platform/filters/ShaderFilter.h"
#include "platform/render/TextureResidency.h"
#include "platform/render/TextureSource.h"
#include "platform/text/TextField.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace platform {

namespace {

float f(double v) {
    return static_cast<float>(v);
}

// Whether the plain shader draws these multipliers exactly.
bool plainMultipliers(float r, float g, float b) {
    // NaN fails these comparisons and so counts as not plain. Alpha is not looked at.
    return r >= 0 && r <= 1 && g >= 0 && g <= 1 && b >= 0 && b <= 1;
}

// Passed for a quad whose colour is already in its texture; it leaves the draw untinted.
const float kWhite[4] = {1, 1, 1, 1};

// The texel area of a tile drawn, from texels that show in `box`: a margin of one texel around them for
// what filtering reads at the edges, and everything past an edge of the texture that shows (sampling
// clamps to it). Empty when nothing shows.
struct Keep {
    // In texels of the whole bitmap; a side may be infinite, meaning no cut there.
    double x0, y0, x1, y1;
};
Keep keepOf(const TextureSource::TexelBox& box, double texW, double texH) {
    if (box.x1 <= box.x0 || box.y1 <= box.y0) {
        return Keep{0, 0, 0, 0};
    }
    constexpr double kAll = std::numeric_limits<double>::infinity();
    // In a texture 64 wide, texels showing from 10 to 20 keep 9 to 21. Texels showing from 0 to 64
    // keep everything on both sides, so a tile reaching past the edge is not cut.
    return Keep{box.x0 > 0 ? box.x0 - 1 : -kAll, box.y0 > 0 ? box.y0 - 1 : -kAll,
                box.x1 < texW ? box.x1 + 1 : kAll, box.y1 < texH ? box.y1 + 1 : kAll};
}

} // namespace

// Gives the name a draw should use: 0 when the bitmap has no residency, a pending name when this
// list uploads it, else the GL texture itself. Callers use the residency only after testing the
// name, as it is null in the first case.
std::uint32_t DrawListBuilder::textureOf(BitmapData& bitmap, bool wrap, TextureResidency*& residency) {
    residency = _textures.residencyOf(bitmap);
    if (!residency) {
        return 0;
    }
    // Done before the check for being current, so that the check sees whatever wrapping changed in
    // the residency.
    if (wrap) {
        residency->wrap(bitmap);
    }
    if (!residency->current(bitmap)) {
        return _list->stageTexture(bitmap, *residency);
    }
    // The bitmap may be current only through an upload this list has yet to carry out. A second
    // draw of it then takes the same pending name, since the real one is not known yet.
    const std::optional<std::uint32_t> staged = residency->stagedAt(_list);
    return staged ? DrawList::PENDING_TEXTURE | *staged : residency->texture();
}

DrawList::Blend DrawListBuilder::blendOfTileFlags(int flags) {
    // With several flags set the first match wins, in the order add, multiply, screen, subtract.
    // Triangles pass their blend mode through here too.
    if (flags & Tilesheet::TILE_BLEND_ADD) {
        return DrawList::BLEND_ADD;
    }
    if (flags & Tilesheet::TILE_BLEND_MULTIPLY) {
        return DrawList::BLEND_MULTIPLY;
    }
    if (flags & Tilesheet::TILE_BLEND_SCREEN) {
        return DrawList::BLEND_SCREEN;
    }
    if (flags & Tilesheet::TILE_BLEND_SUBTRACT) {
        return DrawList::BLEND_SUBTRACT;
    }
    return DrawList::BLEND_NORMAL;
}

DrawListBuilder::Colour DrawListBuilder::colourOf(const ColorTransform& ct) {
    Colour c;
    c.m[0] = f(ct.redMultiplier);
    c.m[1] = f(ct.greenMultiplier);
    c.m[2] = f(ct.blueMultiplier);
    c.m[3] = f(ct.alphaMultiplier);
    const bool offset = ct.redOffset != 0 || ct.greenOffset != 0 || ct.blueOffset != 0 || ct.alphaOffset != 0;
    // A multiplier of 1.5 selects the offset shader even when no offset is set, because the plain
    // one cannot draw it.
    c.useOffset = offset || !plainMultipliers(c.m[0], c.m[1], c.m[2]);
    if (offset) {
        // Offsets come on a scale of 255 and the shader takes units: 51 becomes 0.2.
        c.offset[0] = f(ct.redOffset / 255);
        c.offset[1] = f(ct.greenOffset / 255);
        c.offset[2] = f(ct.blueOffset / 255);
        c.offset[3] = f(ct.alphaOffset / 255);
    }
    return c;
}

// Sampler and blend stay at nearest clamp and normal; callers that need others set them before
// reserving, since they are part of what splits batches.
DrawList::State DrawListBuilder::stateOf(std::uint32_t texture, const Colour& c) {
    DrawList::State s;
    s.texture = texture;
    s.useOffset = c.useOffset;
    std::copy_n(c.offset, 4, s.offset);
    return s;
}

void DrawListBuilder::build(DisplayObject& root, int width, int height, DrawList& out) {
    // Clearing first hands back uploads that the previous use of the list left undone, before the
    // walk asks the residencies where they stand.
    out.clear();
    // Each build has its own frame number, which drawVectorRun passes on to the vector cache with
    // its lookups.
    _vectors.startFrame(++_frame);
    _list = &out;
    _targets.clear();
    // The bottom entry is the frame's own target, unclipped. A size of zero or less becomes 1, so
    // no target is empty.
    _targets.push_back(Target{std::max(width, 1), std::max(height, 1), {}});
    drawObject(root, Matrix(), ColorTransform());
    // Pushes and pops must balance on every path through the walk; an early return between them
    // would leave later objects on the wrong target.
    QDR_ASSERT(_targets.size() == 1, "Renderer: every target pushed during the frame is popped again");
    _targets.clear();
    _list = nullptr;
}

void DrawListBuilder::drawObject(DisplayObject& obj, const Matrix& parent,
                                 const ColorTransform& parentColour) {
    // Hides the whole subtree, since children are reached only through their parent.
    if (!obj.get_visible()) {
        return;
    }
    Matrix world = obj.get_localMatrix();
    // Local first, then parent: a point goes from the object's space through its own matrix into
    // the parent's.
    world.concat(parent);
    ColorTransform colour = obj.colorTransform();
    // The object's alpha joins its own transform before the parent's is applied, so it fades the
    // children as well.
    colour.alphaMultiplier *= obj.get_alpha();
    colour.concat(parentColour);
    // Filters are tested before the scroll rectangle, so they work on the object as already cut by
    // it.
    if (!obj.get_filters().empty()) {
        drawFiltered(obj, world, colour);
        return;
    }
    drawUnfiltered(obj, world, colour);
}

void DrawListBuilder::drawUnfiltered(DisplayObject& obj, const Matrix& world, const ColorTransform& colour) {
    if (obj.hasScrollRect()) {
        drawScrolled(obj, world, colour);
        return;
    }
    // Own content goes first, so the children lie on top of it.
    drawContent(obj, world, colour);
    drawChildren(obj, world, colour);
}

void DrawListBuilder::drawChildren(DisplayObject& obj, const Matrix& world, const ColorTransform& colour) {
    if (DisplayObjectContainer* c = obj.asContainer()) {
        // Index order is drawing order: a later child covers an earlier one.
        for (int i = 0; i < c->get_numChildren(); ++i) {
            drawObject(*c->children()[static_cast<std::size_t>(i)], world, colour);
        }
    }
}

std::uint32_t DrawListBuilder::pushFilterSurface() {
    // The same size and place as the target, under the same clip.
    const Target t = _targets.back();
    const std::uint32_t n = _list->push(t.width, t.height);
    // t is a copy because growing the stack may move its elements, and t.clip is still read below.
    _targets.push_back(t);
    // A fresh surface starts unclipped, so the clip has to be issued again for it.
    if (t.clip.on) {
        restoreClip();
    }
    return n;
}

// The list and the target stack must step back together. No scissor is issued, because the list's
// pop brings back the one of the target below.
void DrawListBuilder::popSurface() {
    _list->pop();
    _targets.pop_back();
}

// Makes the list's scissor agree with the top of the target stack, for use after that top has
// changed.
void DrawListBuilder::restoreClip() {
    const Target& t = _targets.back();
    if (t.clip.on) {
        _list->scissor(t.clip.x, t.clip.y, t.clip.width, t.clip.height);
    } else {
        _list->noScissor();
    }
}

void DrawListBuilder::drawFiltered(DisplayObject& obj, const Matrix& world, const ColorTransform& colour) {
    std::vector<const void*> programs;
    for (const qdr::Ref<BitmapFilter>& filter : obj.get_filters()) {
        // Filters of other kinds are passed over, as are programs known to have failed.
        if (auto* shader = dynamic_cast<const ShaderFilter*>(filter.get())) {
            TextureSource::Program& p = _textures.programOf(*shader);
            if (p.status == TextureSource::Program::Status::Failed) {
                continue;
            }
            if (p.status == TextureSource::Program::Status::Wanted) {
                // Linked before the replay; should it fail, its pass lets the surface through this once.
                _list->stageProgram(*shader, p);
            }
            // The address names the program in the Filter command, so the program must stay in
            // place until the replay.
            programs.push_back(&p);
        }
    }
    // With no usable program the object is drawn straight to the target, without a surface.
    if (programs.empty()) {
        drawUnfiltered(obj, world, colour);
        return;
    }
    // The object at its place on a transparent copy of the target, then through each filter in turn.
    std::uint32_t source = pushFilterSurface();
    // The colour transform is applied here, so the filters see pixels already tinted and faded.
    drawUnfiltered(obj, world, colour);
    popSurface();
    // Each pass but the last writes to a new surface. With two filters the object is in surface 0,
    // the first filter reads 0 into 1, and the second reads 1 onto the target.
    for (std::size_t i = 0; i < programs.size(); ++i) {
        if (i + 1 == programs.size()) {
            _list->filter(programs[i], source, _targets.back().width, _targets.back().height);
            break;
        }
        const std::uint32_t next = pushFilterSurface();
        _list->filter(programs[i], source, _targets.back().width, _targets.back().height);
        // Popped before the next round, so surfaces in the chain lie side by side over the target
        // instead of nesting.
        popSurface();
        source = next;
    }
}

void DrawListBuilder::drawScrolled(DisplayObject& obj, const Matrix& world, const ColorTransform& colour) {
    const Rectangle& r = obj.scrollRectValue();
    // Written as a negated test so that a NaN size is refused as well.
    if (!(r.width > 0 && r.height > 0)) {
        return;
    }
    const bool axisAligned = world.b == 0 && world.c == 0 && std::isfinite(world.a) &&
                             std::isfinite(world.d) && std::isfinite(world.tx) && std::isfinite(world.ty) &&
                             std::isfinite(r.x) && std::isfinite(r.y);
    // A scissor can only cut along pixel rows and columns, so a rotated or skewed object goes
    // through a surface below. A faded one does too.
    if (_scissorClipping && axisAligned && colour.alphaMultiplier == 1) {
        drawClipped(obj, r, world, colour);
        return;
    }
    // Resolution of the offscreen copy: the larger axis scale of the object on its target.
    const double sx = std::hypot(world.a, world.b);
    const double sy = std::hypot(world.c, world.d);
    // The bounds keep a nearly flat object from giving a zero scale and a hugely enlarged one from
    // asking for a vast surface.
    const double scale = std::clamp(std::max(sx, sy), 1e-3, 8.0);
    // The small subtraction absorbs rounding noise: 100 * 1.1 comes out slightly above 110 in
    // double, and a bare ceil would give 111.
    const int w = qdr::clampedInt(std::ceil(r.width * scale - 1e-9), 1, _maxSurfaceSide);
    const int h = qdr::clampedInt(std::ceil(r.height * scale - 1e-9), 1, _maxSurfaceSide);
    const std::uint32_t surface = _list->push(w, h);
    // The surface has no clip of its own; the outer clip takes effect when the surface is drawn
    // back as a quad.
    _targets.push_back(Target{w, h, {}});
    // Content space: the scroll rectangle's top-left at the origin, scaled to the surface.
    Matrix inner(w / r.width, 0, 0, h / r.height, -r.x * (w / r.width), -r.y * (h / r.height));
    // The inner matrix scales by w / r.width, not by scale, so the rectangle fills the surface
    // exactly even after its size was rounded or limited. The colour goes in with the content,
    // hence the white quad afterwards.
    drawContent(obj, inner, colour);
    drawChildren(obj, inner, colour);
    // Must come before the quad, which belongs on the outer target.
    popSurface();
    // The surface's bottom row is its first texture row.
    DrawList::State st;
    st.texture = DrawList::SURFACE_TEXTURE | surface;
    // A rectangle 100 wide at scale 2 gets a surface 200 wide, and 200 / 100 equals world.a: one
    // texel to a pixel, so nearest sampling will do. Any other scale, a mirrored one included, is
    // filtered.
    const bool exact = world.b == 0 && world.c == 0 && world.a == w / r.width && world.d == h / r.height;
    st.sampler = exact ? 0 : 1;
    _list->quad(st, world, 0, 0, r.width, r.height, 0, 1, 1, 0, kWhite);
}

void DrawListBuilder::drawClipped(DisplayObject& obj, const Rectangle& r, const Matrix& world,
                                  const ColorTransform& colour) {
    // A copy of the current target with a narrower clip; drawing goes on in the same target and no
    // surface is opened.
    Target clipped = _targets.back();
    // The pixels whose centres lie inside the rectangle, as a quad over it would cover them.
    auto edge = [](double v, int limit) { return qdr::clampedInt(std::ceil(v - 0.5), 0, limit); };
    // For a span from 10.3 to 20.6, edge gives ceil(9.8) = 10 and ceil(20.1) = 21, so pixels 10 to
    // 20 are drawn. The right and bottom edges are exclusive.
    const double x0 = world.tx;
    const double x1 = world.tx + world.a * r.width;
    const double y0 = world.ty;
    const double y1 = world.ty + world.d * r.height;
    // A negative scale swaps the two ends, hence the min and max.
    int left = edge(std::min(x0, x1), clipped.width);
    int right = edge(std::max(x0, x1), clipped.width);
    int top = edge(std::min(y0, y1), clipped.height);
    int bottom = edge(std::max(y0, y1), clipped.height);
    // Nested scroll rectangles only narrow: the new clip is cut to the one around it.
    if (clipped.clip.on) {
        left = std::max(left, clipped.clip.x);
        top = std::max(top, clipped.clip.y);
        right = std::min(right, clipped.clip.x + clipped.clip.width);
        bottom = std::min(bottom, clipped.clip.y + clipped.clip.height);
    }
    // Nothing would show, so the subtree is skipped before any scissor is issued.
    if (right <= left || bottom <= top) {
        return;
    }
    clipped.clip = DrawList::Clip{true, left, top, right - left, bottom - top};
    _targets.push_back(clipped);
    // Reads the top of the stack, so the narrowed target must be pushed first.
    restoreClip();
    // Content space: the scroll rectangle's top-left at the object's origin.
    Matrix inner(1, 0, 0, 1, -r.x, -r.y);
    // Content is first moved so that the rectangle's corner is at 0,0, then placed by the object's
    // matrix.
    inner.concat(world);
    drawContent(obj, inner, colour);
    drawChildren(obj, inner, colour);
    // Not popSurface: no surface was pushed to the list. The outer clip must then be issued again,
    // since no pop brings it back.
    _targets.pop_back();
    restoreClip();
}

void DrawListBuilder::drawContent(DisplayObject& obj, const Matrix& world, const ColorTransform& colour) {
    // Bitmaps, and text fields through the bitmap they cache of themselves, are one textured quad.
    auto drawBitmap = [&](BitmapData& data, bool smoothing, double x) {
        TextureResidency* residency = nullptr;
        const std::uint32_t texture = textureOf(data, false, residency);
        // Tested before residency is used, which is null when the bitmap has none.
        if (!texture) {
            return;
        }
        const Colour c = colourOf(colour);
        DrawList::State s = stateOf(texture, c);
        s.sampler = smoothing ? 1 : 0;
        // The quad spans the whole bitmap while the texture may hold only the frame. For a bitmap
        // 128 wide with a frame at x 8, width 64, u runs from -0.125 to 1.875; a full frame gives
        // 0 to 1.
        const TextureSource::TexelFrame fr = residency->frameOf(data);
        const double bw = data.get_width();
        const double bh = data.get_height();
        _list->quad(s, world, x, 0, x + bw, bh, f(-fr.x / double(fr.width)), f(-fr.y / double(fr.height)),
                    f((bw - fr.x) / fr.width), f((bh - fr.y) / fr.height), c.m);
    };
    switch (obj.content()) {
    case DisplayObject::Content::None:
        return;
    case DisplayObject::Content::Direct: {
        auto& direct = static_cast<DirectRenderer&>(obj);
        if (direct.get_render()) {
            const Target& t = _targets.back();
            // The renderer is given the full area of the current target. Neither the object's
            // matrix nor its colour is passed on, and the list keeps a reference to it.
            _list->callback(qdr::self(&direct), Rectangle(0, 0, t.width, t.height));
        }
        return;
    }
    case DisplayObject::Content::Bitmap: {
        const auto& bmp = static_cast<const Bitmap&>(obj);
        if (const qdr::Ref<BitmapData>& data = bmp.get_bitmapData()) {
            drawBitmap(*data, bmp.get_smoothing(), 0);
        }
        return;
    }
    case DisplayObject::Content::Text: {
        const auto& text = static_cast<const TextField&>(obj);
        Rectangle box;
        text.contentBounds(box);
        if (qdr::Ref<BitmapData> data = text.renderedBitmap()) {
            // The picture is placed at the left edge of the content bounds, which need not be 0,
            // and is sampled without smoothing.
            drawBitmap(*data, false, box.x);
        }
        return;
    }
    case DisplayObject::Content::Sprite:
        drawGraphics(*static_cast<const Sprite&>(obj).get_graphics(), world, colour);
        return;
    case DisplayObject::Content::Shape:
        drawGraphics(*static_cast<const Shape&>(obj).get_graphics(), world, colour);
        return;
    }
}

void DrawListBuilder::drawGraphics(const Graphics& g, const Matrix& world, const ColorTransform& colour) {
    const std::vector<GraphicsCommand>& cmds = g.get_commands();
    if (cmds.empty()) {
        return;
    }
    const Colour c = colourOf(colour);
    // Commands the GPU takes directly (tiles, triangles, solid rectangles outside any path) split the list
    // into runs; everything between them is vector work for the CPU rasteriser.
    const GraphicsCommand* fill = nullptr;
    // What the walk remembers: whether lines are on, whether segments were added since the last
    // fill change, and where the pending vector run starts and whether it draws anything.
    bool lines = false;
    bool pathOpen = false;
    std::size_t runStart = 0;
    bool runHasDrawing = false;
    auto endRun = [&](std::size_t at) {
        // A run made only of fills, line styles and moves leaves nothing to rasterise.
        if (runHasDrawing) {
            drawVectorRun(g, runStart, at, world, c);
        }
        runHasDrawing = false;
    };
    for (std::size_t i = 0; i < cmds.size(); ++i) {
        const GraphicsCommand& cmd = cmds[i];
        switch (cmd.op) {
        case GraphicsOp::BeginFill:
        case GraphicsOp::BeginBitmapFill:
            fill = &cmd;
            // A fill change closes the path. The flag is not reset by tiles or triangles, so a
            // rectangle after LineTo and DrawTiles still goes to the rasteriser.
            pathOpen = false;
            break;
        case GraphicsOp::EndFill:
            fill = nullptr;
            pathOpen = false;
            break;
        case GraphicsOp::LineStyle:
            // A first argument of NaN switches lines off.
            lines = !std::isnan(cmd.args[0]);
            break;
        case GraphicsOp::MoveTo:
            break;
        case GraphicsOp::LineTo:
        case GraphicsOp::CurveTo:
            pathOpen = true;
            runHasDrawing = true;
            break;
        case GraphicsOp::DrawRect:
            // The pending run must hold no drawing, or this quad would go into the list ahead of
            // shapes that belong beneath it. With a fill, a rectangle and a circle, the rectangle
            // is a quad and the circle is run 2 to 3; with the circle first, both shapes are in
            // run 0 to 3.
            if (fill && fill->op == GraphicsOp::BeginFill && !lines && !pathOpen && !runHasDrawing) {
                runStart = i + 1;
                solidRect(world, cmd.args[0], cmd.args[1], cmd.args[2], cmd.args[3], fill->color, fill->alpha,
                          c);
            } else {
                runHasDrawing = true;
            }
            break;
        case GraphicsOp::DrawRoundRect:
        case GraphicsOp::DrawCircle:
        case GraphicsOp::DrawEllipse:
            runHasDrawing = true;
            break;
        case GraphicsOp::DrawTiles:
            // The pending run is drawn first, so the tiles land on top of what was drawn before
            // them.
            endRun(i);
            drawTiles(g, cmd, world, c);
            runStart = i + 1;
            break;
        case GraphicsOp::DrawTriangles:
            endRun(i);
            // Triangles take the fill in force, which may have been set in an earlier run; tiles
            // do not use it.
            drawTriangles(cmd, fill, world, c);
            runStart = i + 1;
            break;
        }
    }
    // Draws what follows the last tiles or triangles, or the whole list when there were none.
    endRun(cmds.size());
}

void DrawListBuilder::drawVectorRun(const Graphics& g, std::size_t begin, std::size_t end,
                                    const Matrix& world, const Colour& colour) {
    // The colour is not part of the lookup: it is applied when the raster is drawn, so fading or
    // tinting a shape asks for no new raster.
    const VectorCache::Entry* e = _vectors.get(g, begin, end, world, _frame);
    if (!e) {
        return;
    }
    // A raster is a bitmap of its own, uploaded whole as edited bitmaps are.
    TextureResidency* residency = nullptr;
    const std::uint32_t texture = textureOf(*e->raster, false, residency);
    if (!texture) {
        return;
    }
    DrawList::State s = stateOf(texture, colour);
    // Nearest sampling when the cache calls the raster exact, else linear.
    s.sampler = e->exact ? 0 : 1;
    // The raster covers its area in local space; its first row is the top.
    _list->quad(s, world, e->x, e->y, e->x + e->width, e->y + e->height, 0, 0, 1, 1, colour.m);
}

void DrawListBuilder::solidRect(const Matrix& m, double x, double y, double w, double h, std::uint32_t rgb,
                                double alpha, const Colour& c) {
    const DrawList::State s = stateOf(_textures.whiteTexture(), c);
    // The fill colour is multiplied into the object's: 0xFF8000 under plain white gives 1, 0.502
    // and 0. Alpha stays a separate factor and is not multiplied into the colours here.
    const float k[4] = {c.m[0] * f(((rgb >> 16) & 0xFF) / 255.0), c.m[1] * f(((rgb >> 8) & 0xFF) / 255.0),
                        c.m[2] * f((rgb & 0xFF) / 255.0), c.m[3] * f(alpha)};
    // A clear replaces what is below, so the colour must be fully opaque and need no offset, and
    // the rectangle must reach every pixel of the clip.
    if (_coverClears && !c.useOffset && k[3] == 1 && coversClip(m, x, y, x + w, y + h)) {
        _list->coverQuad(s, m, x, y, x + w, y + h, k);
        return;
    }
    _list->quad(s, m, x, y, x + w, y + h, 0, 0, 1, 1, k);
}

bool DrawListBuilder::coversClip(const Matrix& m, double x0, double y0, double x1, double y1) const {
    // A rotated or skewed rectangle is not examined further; it is drawn as a plain quad.
    if (m.b != 0 || m.c != 0) {
        return false;
    }
    // The corners as the vertex stream holds them; a pixel is drawn when its centre is inside.
    const float ax = f(m.a * x0 + m.tx);
    // Narrowed to float like the vertices, so rounding cannot make this test disagree with the
    // quad's real edges.
    const float bx = f(m.a * x1 + m.tx);
    const float ay = f(m.d * y0 + m.ty);
    const float by = f(m.d * y1 + m.ty);
    const Target& t = _targets.back();
    // Without a clip the area to cover is the whole target.
    const DrawList::Clip area = t.clip.on ? t.clip : DrawList::Clip{true, 0, 0, t.width, t.height};
    // The edges must reach the area's own edges, which is stricter than covering pixel centres: a
    // left edge at 0.3 is refused for an area starting at 0. The min and max allow for mirrored
    // scales.
    return std::min(ax, bx) <= static_cast<float>(area.x) &&
           std::max(ax, bx) >= static_cast<float>(area.x + area.width) &&
           std::min(ay, by) <= static_cast<float>(area.y) &&
           std::max(ay, by) >= static_cast<float>(area.y + area.height);
}

void DrawListBuilder::drawTiles(const Graphics& g, const GraphicsCommand& c, const Matrix& world,
                                const Colour& colour) {
    const qdr::Ref<BitmapData>& bmp = c.sheet->get_bitmapData();
    if (!bmp) {
        return;
    }
    TextureResidency* residency = nullptr;
    DrawList::State s = stateOf(textureOf(*bmp, false, residency), colour);
    // Comes before residency is used, which may be null here.
    if (!s.texture) {
        return;
    }
    s.sampler = c.smooth ? 1 : 0;
    s.blend = blendOfTileFlags(c.flags);
    const int flags = c.flags;
    const std::size_t len = static_cast<std::size_t>(Tilesheet::recordLength(flags));
    const std::span<const float> d = g.tileData(c);
    // Floats at the end that do not fill a record are left out.
    const std::size_t n = d.size() / len;
    if (n == 0) {
        return;
    }
    const double texW = bmp->get_width();
    const double texH = bmp->get_height();
    const bool hasRect = (flags & Tilesheet::TILE_RECT) != 0;
    const bool hasTrans = (flags & Tilesheet::TILE_TRANS_2x2) != 0;
    const bool hasRGB = (flags & Tilesheet::TILE_RGB) != 0;
    const bool hasAlpha = (flags & Tilesheet::TILE_ALPHA) != 0;
    // A record holds position, then the optional rectangle, 2x2 matrix, colour and alpha, in that
    // order. Without a rectangle the third float is still there but goes unread. With rectangle
    // and matrix the colour starts at float 10.
    const std::size_t rgbAt = (hasRect ? 6 : 3) + (hasTrans ? 4 : 0);
    if (hasRGB && !s.useOffset) {
        // All tiles share one draw state, so a single tile whose product leaves 0 to 1, such as 1
        // * 1.2, moves the whole call to the offset shader. This must be settled before the quads
        // are reserved with that state.
        for (std::size_t q = 0; q < n && !s.useOffset; ++q) {
            const float* r = d.data() + q * len + rgbAt;
            s.useOffset = !plainMultipliers(colour.m[0] * r[0], colour.m[1] * r[1], colour.m[2] * r[2]);
        }
    }
    // Transparent texels and quads faded out draw nothing under any blend mode (colour offsets aside,
    // which paint them too): quads are cut down to the texels that show (see keepOf), and a quad with
    // nothing left goes.
    // A tile's texels that show are looked for in its rectangle and one texel around it (filtering
    // reads there too).
    const int texWi = bmp->get_width();
    const int texHi = bmp->get_height();
    const TextureSource::TexelBox whole = residency->visibleTexels(*bmp, 0, 0, texWi, texHi);
    // With an offset even transparent texels may paint, and an opaque sheet has nothing to cut.
    const bool trim = !s.useOffset && !whole.opaque;
    if (trim && (whole.x1 <= whole.x0 || whole.y1 <= whole.y0)) {
        return;
    }
    // Serves tiles without a rectangle, which draw the whole bitmap; the others replace it in the
    // loop.
    Keep keep = keepOf(whole, texW, texH);
    // NaN equals nothing, so the first tile with a rectangle looks its texels up. Following tiles
    // with the same rectangle reuse the result.
    float keptFor[4] = {NAN, NAN, NAN, NAN};
    const TextureSource::TexelFrame fr = residency->frameOf(*bmp);
    // Room for all tiles is taken at once, so the pointer stays good through the loop as long as
    // nothing else is added to the list there.
    DrawList::Vertex* out = _list->reserveQuads(s, n);
    std::size_t written = 0;
    bool tinted = colour.m[0] != 1 || colour.m[1] != 1 || colour.m[2] != 1 || colour.m[3] != 1;
    for (std::size_t q = 0; q < n; ++q) {
        const float* r = d.data() + q * len;
        const double tx = r[0];
        const double ty = r[1];
        double rx = 0, ry = 0, rw = texW, rh = texH;
        if (hasRect) {
            rx = r[2];
            ry = r[3];
            rw = r[4];
            rh = r[5];
        }
        std::size_t k = hasRect ? 6 : 3;
        double a = 1, b = 0, cc = 0, dd = 1;
        if (hasTrans) {
            a = r[k];
            b = r[k + 1];
            cc = r[k + 2];
            dd = r[k + 3];
            k += 4;
        }
        float cr = colour.m[0], cg = colour.m[1], cb = colour.m[2], ca = colour.m[3];
        if (hasRGB) {
            cr *= r[k];
            cg *= r[k + 1];
            cb *= r[k + 2];
            k += 3;
        }
        if (hasAlpha) {
            ca *= r[k];
        }
        // Noted before tiles are skipped, so a dropped tile can mark the draw too; the flag only
        // says that a colour may differ from white.
        tinted |= (cr != 1) | (cg != 1) | (cb != 1) | (ca != 1);
        // An alpha offset can still make such a tile show, so with offsets it stays.
        if (ca == 0 && !s.useOffset) {
            continue;
        }
        // The part of the tile drawn, from its top-left corner.
        double x0 = 0, y0 = 0, x1 = rw, y1 = rh;
        // Tiles with a zero, negative or NaN size, or a rectangle without a finite corner, are not
        // cut and go out whole.
        if (trim && rw > 0 && rh > 0 && std::isfinite(rx) && std::isfinite(ry)) {
            if (hasRect && !std::equal(r + 2, r + 6, keptFor)) {
                std::copy(r + 2, r + 6, keptFor);
                // A rectangle from 16 to 32 is searched from 15 to 33, limited to the bitmap.
                keep = keepOf(residency->visibleTexels(*bmp, qdr::clampedInt(std::floor(rx) - 1, 0, texWi),
                                                       qdr::clampedInt(std::floor(ry) - 1, 0, texHi),
                                                       qdr::clampedInt(std::ceil(rx + rw) + 1, 0, texWi),
                                                       qdr::clampedInt(std::ceil(ry + rh) + 1, 0, texHi)),
                              texW, texH);
            }
            // For a tile at 16, 16 wide, with texels showing from 20 to 24, keep is 19 to 25, so
            // x0 is 3 and x1 is 9. The quad shrinks to 6 wide but stays at its place in the tile.
            // Infinite sides fall back to 0 and the full size.
            x0 = std::max(keep.x0 - rx, 0.0);
            y0 = std::max(keep.y0 - ry, 0.0);
            x1 = std::min(keep.x1 - rx, rw);
            y1 = std::min(keep.y1 - ry, rh);
            if (!(x1 > x0 && y1 > y0)) {
                continue;
            }
        }
        // Tile matrix, then the object's.
        const double ma = a * world.a + b * world.c;
        const double mb = a * world.b + b * world.d;
        const double mc = cc * world.a + dd * world.c;
        const double md = cc * world.b + dd * world.d;
        const double mtx = tx * world.a + ty * world.c + world.tx;
        const double mty = tx * world.b + ty * world.d + world.ty;
        // Sheet texels are turned into coordinates within the texture's frame. In the example
        // above, with a frame at 0 and 64 wide, u runs from 19 / 64 to 25 / 64.
        const float u0 = f((rx + x0 - fr.x) / fr.width);
        const float v0 = f((ry + y0 - fr.y) / fr.height);
        const float u1 = f((rx + x1 - fr.x) / fr.width);
        const float v1 = f((ry + y1 - fr.y) / fr.height);
        // Indexed by the tiles written, not by q, so skipped tiles leave no gaps and the unused
        // room is all at the end, where dropQuads takes it.
        DrawList::Vertex* v = out + written * 4;
        ++written;
        v[0] =
            DrawList::Vertex{f(ma * x0 + mc * y0 + mtx), f(mb * x0 + md * y0 + mty), u0, v0, cr, cg, cb, ca};
        v[1] =
            DrawList::Vertex{f(ma * x1 + mc * y0 + mtx), f(mb * x1 + md * y0 + mty), u1, v0, cr, cg, cb, ca};
        v[2] =
            DrawList::Vertex{f(ma * x1 + mc * y1 + mtx), f(mb * x1 + md * y1 + mty), u1, v1, cr, cg, cb, ca};
        v[3] =
            DrawList::Vertex{f(ma * x0 + mc * y1 + mtx), f(mb * x0 + md * y1 + mty), u0, v1, cr, cg, cb, ca};
    }
    if (written < n) {
        _list->dropQuads(n - written);
        // The draw may have gone with its last quad, and the marks below would then fall on
        // whatever command came before it.
        if (written == 0) {
            return;
        }
    }
    if (tinted) {
        _list->markTinted();
    }
    // Rests on the whole sheet being opaque, not just on the tiles used, so it holds for earlier
    // quads in the same batch, which share its texture.
    if (whole.opaque && s.blend == DrawList::BLEND_NORMAL && !s.useOffset) {
        _list->markOpaque();
    }
}

void DrawListBuilder::drawTriangles(const GraphicsCommand& c, const GraphicsCommand* fill,
                                    const Matrix& world, const Colour& colour) {
    Colour base = colour;
    std::uint32_t texture = 0;
    std::uint8_t sampler = 0;
    bool textured = false;
    TextureSource::TexelFrame fr;
    bool framed = false;
    if (fill && fill->op == GraphicsOp::BeginBitmapFill && fill->bitmap) {
        BitmapData& bmp = *fill->bitmap;
        TextureResidency* residency = nullptr;
        texture = textureOf(bmp, fill->repeat, residency);
        // Smooth is bit 0 and repeat bit 1, matching the sampler numbers of the state: both
        // together give 3, linear repeat.
        sampler = static_cast<std::uint8_t>((fill->smooth ? 1 : 0) | (fill->repeat ? 2 : 0));
        // Without texture coordinates a bitmap fill cannot be sampled, and the triangles are drawn
        // from the white texture instead.
        textured = texture != 0 && !c.uvtData.empty();
        if (textured) {
            fr = residency->frameOf(bmp);
            // A texture holding exactly the bitmap takes the coordinates as given; only another
            // frame needs them converted.
            framed = fr != TextureSource::TexelFrame{0, 0, bmp.get_width(), bmp.get_height()};
        }
    }
    if (!textured) {
        texture = _textures.whiteTexture();
        if (fill && fill->op == GraphicsOp::BeginFill) {
            // A solid fill is carried in the vertex colours, as in solidRect, so triangles of
            // different fill colours can share a batch.
            base.m[0] *= f(((fill->color >> 16) & 0xFF) / 255.0);
            base.m[1] *= f(((fill->color >> 8) & 0xFF) / 255.0);
            base.m[2] *= f((fill->color & 0xFF) / 255.0);
            base.m[3] *= f(fill->alpha);
        } else if (!fill && c.colors.empty()) {
            // No fill and no vertex colours leave nothing to paint; vertex colours alone are
            // enough to draw.
            return;
        }
    }
    // The shader choice made for the object's colour still holds: fill and vertex colours multiply
    // red, green and blue by 0 to 1, which cannot push them out of the plain range.
    DrawList::State s = stateOf(texture, colour);
    s.sampler = sampler;
    s.blend = blendOfTileFlags(c.blendMode);
    // Coordinates come in pairs; an odd one at the end is ignored.
    const std::size_t nv = c.vertices.size() / 2;
    // Must come before addVertices: it returns the current vertex count, which is the number of
    // the first vertex added next.
    const std::uint32_t first = _list->reserveTriangles(s, c.indices.size());
    DrawList::Vertex* out = _list->addVertices(nv);
    for (std::size_t i = 0; i < nv; ++i) {
        const double x = c.vertices[2 * i];
        const double y = c.vertices[2 * i + 1];
        float u = 0, v = 0;
        if (textured) {
            // The stride steps over further values a vertex may carry: with 3, vertex 2 reads
            // entries 6 and 7.
            const double tu = c.uvtData[i * static_cast<std::size_t>(c.uvStride)];
            const double tv = c.uvtData[i * static_cast<std::size_t>(c.uvStride) + 1];
            // On a bitmap 128 wide, tu 0.5 is texel 64; in a frame at 32, width 64, that becomes
            // (64 - 32) / 64 = 0.5.
            u = f(framed ? (tu * fill->bitmap->get_width() - fr.x) / fr.width : tu);
            v = f(framed ? (tv * fill->bitmap->get_height() - fr.y) / fr.height : tv);
        }
        float k[4] = {base.m[0], base.m[1], base.m[2], base.m[3]};
        if (!c.colors.empty()) {
            // When colours are given there must be one for each vertex. Alpha is the top byte:
            // 0x80FF0000 gives alpha 0.502 and pure red, multiplied into the base colour.
            const std::uint32_t argb = c.colors[i];
            k[3] *= f(((argb >> 24) & 0xFF) / 255.0);
            k[0] *= f(((argb >> 16) & 0xFF) / 255.0);
            k[1] *= f(((argb >> 8) & 0xFF) / 255.0);
            k[2] *= f((argb & 0xFF) / 255.0);
        }
        out[i] = DrawList::Vertex{f(world.a * x + world.c * y + world.tx),
                                  f(world.b * x + world.d * y + world.ty),
                                  u,
                                  v,
                                  k[0],
                                  k[1],
                                  k[2],
                                  k[3]};
    }
    for (int i : c.indices) {
        // The command's indices count from its own vertices, so they are shifted: with first 8,
        // index 2 becomes 10. As many are added as were reserved, which keeps the draw's count in
        // step with the stream.
        _list->appendIndex(first + static_cast<std::uint32_t>(i));
    }
}

} // namespace platform
