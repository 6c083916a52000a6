#pragma once

#include "platform/display/DisplayObject.h"
#include "platform/display/Graphics.h"
#include "platform/geom/ColorTransform.h"
#include "platform/geom/Matrix.h"
#include "platform/render/DrawList.h"
#include "platform/render/VectorCache.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class DirectRenderer;
class TextureResidency;
class TextureSource;

// The walk of a display tree into a draw list, which only plans: it calls no GL and uploads nothing.
// Geometry is built on the CPU in target pixels; consecutive draws with the same texture, sampling, blend
// mode and colour offset share one draw. A subtree under a scroll rectangle whose full transform is an
// axis-aligned translate and scale, at alpha 1, draws straight into its target under a scissor; any other
// draws into an offscreen surface composited as one quad with its full transform, so the clip stays exact
// under rotation. An object with shader filters is drawn alone into a transparent surface the size of its
// target, which each filter in turn draws through its shader; the last draws onto the target. Textures come
// from a TextureSource: the walk reads each bitmap's frame and showing texels from its residency, and stages
// in the list what a texture that is not current needs. Vector runs are rasterised here on the CPU into
// bitmaps (VectorCache), whose textures are staged the same way; a filter program not yet linked is asked
// for in the list. The backend carries all of it out before it replays the list.
class DrawListBuilder {
public:
    explicit DrawListBuilder(TextureSource& textures) : _textures(textures) {}

    // Fills `out` (cleared first) with the drawing of `root` on a target of width x height pixels.
    void build(DisplayObject& root, int width, int height, DrawList& out);

    // Scroll rectangles that can clip with a scissor do (the default); off, every one goes through a
    // surface, which is what the scissor path is compared against.
    void set_scissorClipping(bool on) { _scissorClipping = on; }
    bool get_scissorClipping() const { return _scissorClipping; }
    // Opaque solid rectangles over the whole clip are replayed as clears (the default); off, they are
    // drawn as quads, which is what the clears are compared against.
    void set_coverClears(bool on) { _coverClears = on; }
    bool get_coverClears() const { return _coverClears; }
    // The largest side of an offscreen surface; larger scroll rectangles are drawn at a lower resolution.
    void set_maxSurfaceSide(int side) { _maxSurfaceSide = side; }

    // Blend for the tile flags' blend bits.
    static DrawList::Blend blendOfTileFlags(int flags);

private:
    // Straight multipliers and, with `useOffset`, the offsets (0..1) of the colour-transform shader.
    struct Colour {
        float m[4] = {1, 1, 1, 1};
        bool useOffset = false;
        float offset[4] = {0, 0, 0, 0};
    };
    struct Target {
        int width = 0;
        int height = 0;
        DrawList::Clip clip;
    };

    void drawObject(DisplayObject& obj, const Matrix& parent, const ColorTransform& parentColour);
    void drawUnfiltered(DisplayObject& obj, const Matrix& world, const ColorTransform& colour);
    void drawChildren(DisplayObject& obj, const Matrix& world, const ColorTransform& colour);
    void drawFiltered(DisplayObject& obj, const Matrix& world, const ColorTransform& colour);
    void drawScrolled(DisplayObject& obj, const Matrix& world, const ColorTransform& colour);
    // The scroll rectangle `r` of `obj` as a scissor on the current target; `world` is axis-aligned.
    void drawClipped(DisplayObject& obj, const Rectangle& r, const Matrix& world,
                     const ColorTransform& colour);
    void drawContent(DisplayObject& obj, const Matrix& world, const ColorTransform& colour);
    void drawGraphics(const Graphics& g, const Matrix& world, const ColorTransform& colour);
    void drawTiles(const Graphics& g, const GraphicsCommand& c, const Matrix& world, const Colour& colour);
    void drawTriangles(const GraphicsCommand& c, const GraphicsCommand* fill, const Matrix& world,
                       const Colour& colour);
    void drawVectorRun(const Graphics& g, std::size_t begin, std::size_t end, const Matrix& world,
                       const Colour& colour);
    void solidRect(const Matrix& m, double x, double y, double w, double h, std::uint32_t rgb, double alpha,
                   const Colour& c);
    // Whether the rectangle (x0,y0)-(x1,y1) through `m` covers every pixel of the current clip.
    bool coversClip(const Matrix& m, double x0, double y0, double x1, double y1) const;
    // Pushes a surface of the current target's size and place, under its clip; returns its number.
    std::uint32_t pushFilterSurface();
    void popSurface();
    // Sets the list's scissor to the current target's clip.
    void restoreClip();
    // The texture name `bitmap` draws with in the list, its residency in `residency`; staged in the list when
    // not current (with `wrap`, the texture holds the whole bitmap from then on). 0 without a texture.
    std::uint32_t textureOf(BitmapData& bitmap, bool wrap, TextureResidency*& residency);
    static Colour colourOf(const ColorTransform& ct);
    static DrawList::State stateOf(std::uint32_t texture, const Colour& c);

    TextureSource& _textures;
    VectorCache _vectors;
    std::uint64_t _frame = 0;
    DrawList* _list = nullptr;
    std::vector<Target> _targets;
    bool _scissorClipping = true;
    bool _coverClears = true;
    int _maxSurfaceSide = 4096;
};

} // namespace platform
