#pragma once

#include "core/Ref.h"
#include "platform/display/DirectRenderer.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Rectangle.h"
#include "platform/render/TexturePixels.h"
#include "platform/render/TextureResidency.h"
#include "platform/render/TextureSource.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

// One frame of drawing as the GL backend replays it: a vertex stream, a stream of indices for the draws
// that are not quads alone, and commands in order. Targets nest: the frame's own target is below the
// first push; a push starts an offscreen surface of the frame (cleared to transparent), a pop goes back to
// the target below, whose scissor comes back with it. It also lists what the GPU must do before the list
// can be drawn, in the order the walk asked: the textures it draws from that are not up to date (bitmaps and
// vector rasters alike) and the filter programs not yet linked. The backend's replay carries those out
// first (carryOut), and a draw naming a texture whose update is not carried out is a fault. Built by
// DrawListBuilder, without GL; a list of one texture update alone is how a texture is brought up to date
// outside a frame.
class DrawList {
public:
    DrawList() = default;
    // A list dropped before its updates are carried out leaves their residencies to stage them again.
    ~DrawList();
    DrawList(const DrawList&) = delete;
    DrawList& operator=(const DrawList&) = delete;

    struct Vertex {
        // Left unset: the stream grows by whole batches, written right after.
        Vertex() {} // NOLINT(modernize-use-equals-default)
        Vertex(float x_, float y_, float u_, float v_, float r_, float g_, float b_, float a_)
            : x(x_), y(y_), u(u_), v(v_), r(r_), g(g_), b(b_), a(a_) {}
        float x, y, u, v;
        float r, g, b, a;
    };
    enum Blend : std::uint8_t { BLEND_NORMAL, BLEND_ADD, BLEND_MULTIPLY, BLEND_SCREEN, BLEND_SUBTRACT };
    // Texture names carrying this bit name the texture of the frame's offscreen surface (the low bits).
    static constexpr std::uint32_t SURFACE_TEXTURE = 0x80000000u;
    // Texture names carrying this bit name the texture of one of the list's updates (the low bits), known
    // once it is carried out.
    static constexpr std::uint32_t PENDING_TEXTURE = 0x40000000u;

    // An upload the walk staged on a bitmap's residency and the backend carries out before the replay.
    // Where the texture stands is the residency's to say; the entry keeps the name its upload took.
    struct TextureUpdate {
        // Drawn by the list, so alive until it is replayed.
        BitmapData* bitmap = nullptr;
        // Holds the residency, which lives in the bitmap's texture slot.
        std::shared_ptr<void> slot;
        TextureResidency* residency = nullptr;
        TextureResidency::Upload upload;
        TexturePixels pixels;
        // The name that holds it, once carried out (0 before: GL never names a texture 0).
        std::uint32_t texture = 0;
    };
    // A filter program the walk asked for while it was not linked.
    struct ProgramUpdate {
        // Drawn by the list, so alive until it is replayed.
        const ShaderFilter* filter = nullptr;
        // Holds the program, which lives in the filter's program slot.
        std::shared_ptr<void> slot;
        TextureSource::Program* program = nullptr;
    };
    // What carries out a list's updates: the GPU side.
    class Gpu : public TextureResidency::Uploader {
    public:
        // Links the program of `filter` into `program`, which then answers linked, or failed (reported).
        virtual void link(const ShaderFilter& filter, TextureSource::Program& program) = 0;
    };

    // A scissor rectangle in target pixels, top row first.
    struct Clip {
        bool on = false;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    struct State {
        std::uint32_t texture = 0;
        std::uint8_t sampler = 0; // 0 nearest clamp, 1 linear clamp, 2 nearest repeat, 3 linear repeat
        Blend blend = BLEND_NORMAL;
        // The colour-transform shader: an offset, or multipliers the plain one cannot take.
        bool useOffset = false;
        float offset[4] = {0, 0, 0, 0};
        bool operator==(const State& o) const;
    };

    enum class Op : std::uint8_t {
        Draw,      // `count` indices from `first` with `state`; with `cover`, the first quad is a clear
        Push,      // into offscreen surface `surface`, the size in `width` x `height`
        Pop,       // back to the target below
        Scissor,   // the current target's clip: `x`, `y`, `width`, `height` in its pixels, top row first
        NoScissor, // the current target unclipped
        Filter,    // surface `surface` drawn through filter program `program` over the whole current
                   // target, as the quad of 6 indices at `first` of the fixed quad index buffer
        Callback,  // direct renderer `callback` draws itself
    };
    struct Command {
        Op op = Op::Draw;
        // Draw: whether the call is quads alone, drawn from the fixed quad index buffer, where `first`
        // counts indices as if every quad before it were there; else `first` is in the streamed indices.
        bool quads = false;
        // Draw: whether a vertex colour may differ from opaque white; else the texture alone is the colour.
        bool tinted = false;
        // Draw: every texel of its texture is opaque, so untinted under normal blending it covers what is
        // below and needs no blending.
        bool opaque = false;
        // Draw: the first quad fills the whole current clip (or target) with the opaque premultiplied
        // `coverColour` under normal blending, which is what clearing that area to it leaves.
        bool cover = false;
        float coverColour[4] = {0, 0, 0, 1};
        State state;
        std::uint32_t first = 0;
        std::uint32_t count = 0;
        std::uint32_t surface = 0;
        const void* program = nullptr;
        std::uint32_t callback = 0;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    void clear();
    const std::vector<Command>& commands() const { return _commands; }
    const std::vector<TextureUpdate>& textureUpdates() const { return _updates; }
    const std::vector<ProgramUpdate>& programUpdates() const { return _programs; }
    // Stages the upload that brings `bitmap`'s texture up to date (its residency `residency`, in the texture
    // slot), from `ready` when those pixels still match the bitmap, and lists it; returns the texture name
    // its draws take. An upload staged earlier in the list for the same texture then leaves the release of
    // the pixels to this one.
    std::uint32_t stageTexture(BitmapData& bitmap, TextureResidency& residency, TexturePixels ready = {});
    // Lists `program`, the program of `filter`, to be linked (once a list).
    void stageProgram(const ShaderFilter& filter, TextureSource::Program& program);
    // Carries out the updates not yet carried out, in order, through `gpu`, then links the programs asked
    // for: the backend's replay does first. Again, it does nothing.
    void carryOut(Gpu& gpu);
    // Every texture update carried out (each holds its name) and every program asked for linked.
    bool done() const;
    // The texture that `texture`, a name in a draw's state, stands for: the name an update took, else
    // itself; 0 for the name of an update that is not carried out (or not in the list).
    std::uint32_t textureName(std::uint32_t texture) const {
        if (!(texture & PENDING_TEXTURE) || (texture & SURFACE_TEXTURE)) {
            return texture;
        }
        const std::uint32_t entry = texture & ~PENDING_TEXTURE;
        return entry < _updates.size() ? _updates[entry].texture : 0;
    }
    const std::vector<Vertex>& vertices() const { return _vertices; }
    const std::vector<std::uint32_t>& indices() const { return _indices; }
    // The direct renderers of Callback commands, with the target area each is given.
    struct Direct {
        qdr::Ref<DirectRenderer> object;
        Rectangle area;
    };
    const std::vector<Direct>& callbacks() const { return _callbacks; }
    // Offscreen surfaces by number: width, height.
    const std::vector<std::pair<int, int>>& surfaces() const { return _surfaces; }
    // Draw and Filter commands: the draw calls the replay issues.
    int drawCalls() const;
    // Quads the frame submits (drawn from the fixed quad index buffer or streamed).
    std::size_t quadCount() const;

    // Vertex storage for `quads` more quads with `state`, continuing the last draw when it has the same
    // state. Their colours count as opaque white unless `markTinted` follows.
    Vertex* reserveQuads(const State& state, std::size_t quads);
    // The last draw has vertex colours other than opaque white.
    void markTinted();
    // The last draw's texture has no texel that is not opaque.
    void markOpaque();
    // Gives back the last `quads` quads reserved and left unwritten; a draw left empty goes.
    void dropQuads(std::size_t quads);
    // Starts (or continues) a draw with `state` of `indices` more streamed indices, which the caller
    // appends with `appendIndex` after reserving its vertices with `addVertices`; returns the vertex
    // number the indices count from.
    std::uint32_t reserveTriangles(const State& state, std::size_t indices);
    Vertex* addVertices(std::size_t n);
    void appendIndex(std::uint32_t i) { _indices.push_back(i); }
    // A textured quad with corners (x0,y0)-(x1,y1) in local space, through `m`, all four corners in the
    // one colour.
    void quad(const State& s, const Matrix& m, double x0, double y0, double x1, double y1, float u0, float v0,
              float u1, float v1, const float colour[4]);
    // A quad of the white texture in the opaque straight `colour` that the caller found to cover the whole
    // current clip: replayed as a clear of the clip when it starts its draw.
    void coverQuad(const State& s, const Matrix& m, double x0, double y0, double x1, double y1,
                   const float colour[4]);

    // Pushes a new offscreen surface of width x height pixels, cleared; returns its number.
    std::uint32_t push(int width, int height);
    void pop();
    void scissor(int x, int y, int width, int height);
    void noScissor();
    // A filter pass onto the current target, of width x height pixels.
    void filter(const void* program, std::uint32_t surface, int width, int height);
    void callback(const qdr::Ref<DirectRenderer>& object, const Rectangle& area);

    // Appends to `out` the indices of `quads` quads whose vertices start at `base`.
    static void appendQuadIndices(std::vector<std::uint32_t>& out, std::uint32_t base, std::size_t quads);

private:
    Command& add(Op op);
    // The updates left undone go back to their residencies.
    void abandonUpdates();

    std::vector<Command> _commands;
    std::vector<Vertex> _vertices;
    std::vector<std::uint32_t> _indices;
    std::vector<Direct> _callbacks;
    std::vector<std::pair<int, int>> _surfaces;
    std::vector<TextureUpdate> _updates;
    std::vector<ProgramUpdate> _programs;
    bool _programsLinked = true;
};

} // namespace platform
