#pragma once

#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Graphics.h"
#include "platform/geom/ColorTransform.h"
#include "platform/geom/Matrix.h"

#include <GL/glcorearb.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

class DirectRenderer;
class ShaderFilter;
class VectorCache;

// Draws a display list with OpenGL 3.3 core. Geometry is built on the CPU in target pixels and streamed
// into one vertex buffer per pass; consecutive draws with the same texture, sampling, blend mode and
// colour offset share one draw call. Textures hold premultiplied alpha and follow their bitmap's version;
// vertex colours carry the multipliers (the composed colour transform and alpha, and per-tile colours).
// A subtree under a scroll rectangle whose full transform is an axis-aligned translate and scale, at
// alpha 1, draws straight into its target under a scissor rectangle; any other is drawn into its own
// framebuffer and composited as one quad with its full transform, so the clip stays exact under rotation.
// Quads whose colour needs no offset (nor a multiplier above 1) take a shader that only multiplies the
// texture by the vertex colour. Vector paths are rasterised on the CPU into textures cached until their
// command list changes; solid rectangles go straight to the GPU.
//
// A frame is drawn into the framebuffer bound when it starts: the screen, or the target a post-processing
// pass bound to capture the frame (the screen is then cleared as well, so a pass that never draws leaves
// the stage colour rather than an old frame). A direct renderer on the list draws itself where it is
// reached, and the drawing above it goes wherever it leaves bound. The frame ends with the screen bound.
// An object with shader filters is drawn alone into a transparent surface the size of its target, which
// each filter in turn draws through its shader; the last draws onto the target.
class Renderer {
public:
    // Needs a current GL 3.3 context; throws platform::Error when an entry point is missing.
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears the bound default framebuffer (width x height pixels) to `clearRGB` and draws `root`.
    void render(DisplayObject& root, int width, int height, std::uint32_t clearRGB);
    // Pixels of the default framebuffer's back buffer as ARGB, top row first. `viewHeight` is the height
    // of the framebuffer (GL counts rows from the bottom).
    std::vector<std::uint32_t> readPixels(int x, int y, int width, int height, int viewHeight) const;

    // Draw calls issued by the last render.
    int get_drawCalls() const { return _drawCalls; }
    // Scroll rectangles that can clip with a scissor do (the default); off, every one goes through an
    // offscreen surface, which is what the scissor path is compared against.
    void set_scissorClipping(bool on) { _scissorClipping = on; }
    bool get_scissorClipping() const { return _scissorClipping; }
    // GL_MAX_TEXTURE_SIZE of the current context, or 4096 without one.
    static int maxTextureSize();
    // The largest side of an offscreen surface on the current context: the smallest of the maximum
    // texture, renderbuffer and viewport sizes (4096 without a context). Larger scroll rectangles are
    // drawn at a lower resolution.
    static int surfaceSizeLimit();
    // Compiles and links a program on the current context; throws platform::Error with the compiler's
    // or linker's log when either fails.
    static GLuint linkProgram(const char* vertexSource, const char* fragmentSource);
    // Sizes of the offscreen surfaces kept for scroll rectangles. The pool keeps a few recently used ones
    // and drops those idle for a while.
    std::vector<std::pair<int, int>> offscreenSurfaceSizes() const;

    // The texture of `bitmap`, uploaded (again) when its pixels changed since the last upload; 0 for an
    // empty or disposed bitmap.
    GLuint textureOf(const BitmapData& bitmap);

    struct Vertex {
        float x, y, u, v;
        float r, g, b, a;
    };
    enum Blend : int { BLEND_NORMAL, BLEND_ADD, BLEND_MULTIPLY, BLEND_SCREEN, BLEND_SUBTRACT };
    // Blend for the tile flags' blend bits.
    static Blend blendOfTileFlags(int flags);

private:
    struct DrawState {
        GLuint texture = 0;
        int sampler = 0; // 0 nearest clamp, 1 linear clamp, 2 nearest repeat, 3 linear repeat
        Blend blend = BLEND_NORMAL;
        // The colour-transform shader: an offset, or multipliers the plain one cannot take.
        bool useOffset = false;
        float offset[4] = {0, 0, 0, 0};
        bool operator==(const DrawState& o) const;
    };
    struct DrawCall {
        DrawState state;
        // Index of the first index: in the fixed quad index buffer for a call of quads alone, else in the
        // streamed one.
        std::uint32_t first = 0;
        std::uint32_t count = 0;
        bool quads = false;
    };
    struct Target {
        GLuint fbo = 0;
        int width = 0;
        int height = 0;
        // Scissor rectangle in target pixels, top row first.
        bool clip = false;
        int clipX = 0;
        int clipY = 0;
        int clipWidth = 0;
        int clipHeight = 0;
    };
    struct OffscreenSurface {
        GLuint fbo = 0;
        GLuint texture = 0;
        int width = 0;
        int height = 0;
        bool inUse = false;
        std::uint64_t lastUsed = 0;
    };
    struct Colour {
        float r = 1, g = 1, b = 1, a = 1;
        bool useOffset = false;
        float offset[4] = {0, 0, 0, 0};
    };

    struct FilterProgram;

    void drawObject(DisplayObject& obj, const Matrix& parent, const ColorTransform& parentColour);
    void drawUnfiltered(DisplayObject& obj, const Matrix& world, const ColorTransform& colour);
    void drawFiltered(DisplayObject& obj, const Matrix& world, const ColorTransform& colour);
    // The linked program of `filter`, or null when it does not build (reported once).
    const FilterProgram* filterProgram(const ShaderFilter& filter);
    // Draws `texture` over the whole current target through `program`.
    void drawThrough(const FilterProgram& program, GLuint texture);
    void drawScrolled(DisplayObject& obj, const Matrix& world, const ColorTransform& colour);
    // The scroll rectangle `r` of `obj` as a scissor on the current target; `world` is axis-aligned.
    void drawClipped(DisplayObject& obj, const Rectangle& r, const Matrix& world,
                     const ColorTransform& colour);
    void drawChildren(DisplayObject& obj, const Matrix& world, const ColorTransform& colour);
    void drawContent(DisplayObject& obj, const Matrix& world, const ColorTransform& colour);
    void drawDirect(DirectRenderer& obj);
    void drawGraphics(const Graphics& g, const Matrix& world, const ColorTransform& colour);
    void drawTiles(const Graphics& g, const GraphicsCommand& c, const Matrix& world, const Colour& colour);
    void drawTriangles(const GraphicsCommand& c, const GraphicsCommand* fill, const Matrix& world,
                       const Colour& colour);
    void drawVectorRun(const Graphics& g, std::size_t begin, std::size_t end, const Matrix& world,
                       const Colour& colour);
    // Appends a textured quad with corners (x0,y0)-(x1,y1) in local space, through `m`.
    void quad(const DrawState& s, const Matrix& m, double x0, double y0, double x1, double y1, float u0,
              float v0, float u1, float v1, const Colour& c);
    void solidRect(const Matrix& m, double x, double y, double w, double h, std::uint32_t rgb, double alpha,
                   const Colour& c);
    // Starts (or continues) a draw call with `s` for `quads` more quads; returns the base vertex number.
    // A call of quads alone draws from the fixed quad index buffer and streams no indices.
    std::uint32_t reserveQuads(const DrawState& s, std::size_t quads);
    // Starts (or continues) a draw call with `s` that will take `indices` more streamed indices; returns
    // the base vertex number.
    std::uint32_t reserveTriangles(const DrawState& s, std::size_t indices);
    // Appends to `out` the indices of `quads` quads whose vertices start at `base`.
    static void appendQuadIndices(std::vector<std::uint32_t>& out, std::uint32_t base, std::size_t quads);
    // Grows the fixed quad index buffer to hold at least `quads` quads; leaves it bound.
    void ensureQuadIndices(std::size_t quads);
    void flush();
    void beginTarget(const Target& t);
    // Leaves the current target for the one below it.
    void endTarget();
    // Clears the whole current target, scissor or not.
    void clearTarget(float r, float g, float b, float a);
    OffscreenSurface& surface(int width, int height);
    void trimSurfaces();
    static Colour colourOf(const ColorTransform& ct);

    GLuint _program = 0;
    GLuint _offsetProgram = 0;
    GLint _uOffsetView = -1;
    bool _scissorClipping = true;
    GLuint _vao = 0;
    // Bound for direct renderers, so that their attribute arrays never touch the renderer's.
    GLuint _directVao = 0;
    GLuint _vbo = 0;
    GLuint _ibo = 0;
    GLuint _quadIbo = 0;
    GLuint _samplers[4] = {0, 0, 0, 0};
    GLuint _white = 0;
    GLint _uView = -1;
    GLint _uOffset = -1;
    std::size_t _quadIboQuads = 0;
    std::vector<Vertex> _vertices;
    std::vector<std::uint32_t> _indices;
    std::vector<DrawCall> _calls;
    std::vector<Target> _targets;
    std::vector<std::unique_ptr<OffscreenSurface>> _surfaces;
    std::unique_ptr<VectorCache> _vectors;
    std::shared_ptr<bool> _alive;
    int _drawCalls = 0;
    int _frameWidth = 1;
    int _frameHeight = 1;
    int _maxSurfaceSide = 4096;
    std::uint64_t _frame = 0;
};

} // namespace platform
