#pragma once

#include "platform/render/DrawList.h"
#include "platform/render/TexturePixels.h"
#include "platform/render/TextureResidency.h"
#include "platform/render/TextureSource.h"

#include <GL/glcorearb.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

// Replays draw lists with OpenGL 3.3 core, and keeps what they draw from: textures of bitmaps and of vector
// rasters (premultiplied, uploaded, kept, renamed and their bitmap's pixels released as each one's
// TextureResidency answers), filter programs and a pool of offscreen surfaces. The replay first carries out
// what the list staged (texture uploads, program links), then draws. A frame's vertices go up in one buffer;
// calls of quads alone draw from a fixed index buffer. The plain program multiplies the texture by the vertex
// colour, the sample program draws the texture alone for draws of opaque white vertices, and the
// colour-transform one works on straight colour with an offset. A draw that starts with a quad covering its
// clip in one opaque colour clears the clip instead, and an untinted draw of an opaque texture needs no
// blending. A frame is drawn into the framebuffer bound when it starts: the screen, or the target a
// post-processing pass bound to capture the frame (the screen is then cleared as well, so a pass that never
// draws leaves the stage colour rather than an old frame). A direct renderer draws itself where it is
// reached, and the drawing above it goes wherever it leaves bound. The frame ends with the screen bound.
// Textures and programs whose bitmap or filter is dropped are deleted after the next replay, never earlier.
class GLBackend : public TextureSource, private DrawList::Gpu {
public:
    // Needs a current GL 3.3 context; throws platform::Error when an entry point is missing.
    GLBackend();
    ~GLBackend() override;
    GLBackend(const GLBackend&) = delete;
    GLBackend& operator=(const GLBackend&) = delete;

    // Starts a frame: what the list is then built with belongs to it.
    void beginFrame();
    // Carries out what `list` staged (uploads, renames and releases of pixels as the residencies planned
    // them in the walk, then the filter programs asked for), then clears the bound framebuffer (width x
    // height pixels) to `clearRGB` and replays the list into it. A draw whose texture is not resolved then
    // is a fault: asserted, else reported.
    void replay(DrawList& list, int width, int height, std::uint32_t clearRGB);

    // The texture of `bitmap`, brought up to date now (outside a frame's walk) when its pixels changed since
    // the last upload, through a list of that one update; 0 for an empty or disposed bitmap.
    std::uint32_t textureOf(BitmapData& bitmap);
    // As textureOf, uploading `ready` when it still matches the bitmap (else the bitmap's pixels now).
    std::uint32_t textureOf(BitmapData& bitmap, TexturePixels ready);
    TextureResidency* residencyOf(const BitmapData& bitmap) override;
    std::uint32_t whiteTexture() override { return _white; }
    Program& programOf(const ShaderFilter& filter) override;

    // Sizes of the offscreen surfaces kept. The pool keeps a few recently used ones and drops those idle
    // for a while.
    std::vector<std::pair<int, int>> offscreenSurfaceSizes() const;
    // Pixels of the default framebuffer's back buffer as ARGB, top row first. `viewHeight` is the height
    // of the framebuffer (GL counts rows from the bottom).
    std::vector<std::uint32_t> readPixels(int x, int y, int width, int height, int viewHeight) const;

    // GL_MAX_TEXTURE_SIZE of the current context, or 4096 without one.
    static int maxTextureSize();
    // The largest side of an offscreen surface on the current context: the smallest of the maximum
    // texture, renderbuffer and viewport sizes (4096 without a context).
    static int surfaceSizeLimit();
    // Compiles and links a program on the current context; throws platform::Error with the compiler's
    // or linker's log when either fails.
    static GLuint linkProgram(const char* vertexSource, const char* fragmentSource);

private:
    std::uint32_t upload(std::uint32_t held, const TextureResidency::Upload& upload,
                         const std::uint32_t* argb, int stride) override;
    void link(const ShaderFilter& filter, Program& program) override;

    struct Target {
        GLuint fbo = 0;
        int width = 0;
        int height = 0;
        DrawList::Clip clip;
    };
    struct OffscreenSurface {
        GLuint fbo = 0;
        GLuint texture = 0;
        int width = 0;
        int height = 0;
        bool inUse = false;
        std::uint64_t lastUsed = 0;
    };
    struct FilterProgram;
    struct TextureSlot;
    // What dropped bitmaps, filters and renames leave to delete once a frame is drawn: shared with the
    // texture and program slots, which outlive the backend when their bitmap or filter does.
    struct Retired {
        std::vector<GLuint> textures;
        std::vector<GLuint> programs;
    };

    // Binds the top target with its viewport, scissor and view size.
    void bindTarget();
    void applyBlend(DrawList::Blend blend);
    void drawFilter(const FilterProgram& p, GLuint texture, std::uint32_t first);
    void runCallback(const DrawList::Direct& direct);
    // Grows the fixed quad index buffer to hold at least `quads` quads.
    void ensureQuadIndices(std::size_t quads);
    OffscreenSurface& surface(int width, int height);
    void trimSurfaces();
    // A name a draw takes that the replay cannot resolve: asserted, else reported.
    static void unresolved(const char* what);
    void deleteRetired();

    GLuint _program = 0;
    GLuint _offsetProgram = 0;
    GLuint _sampleProgram = 0;
    GLint _uView = -1;
    GLint _uSampleView = -1;
    GLint _uOffsetView = -1;
    GLint _uOffset = -1;
    GLuint _vao = 0;
    // Bound for direct renderers, so that their attribute arrays never touch the backend's.
    GLuint _directVao = 0;
    GLuint _vbo = 0;
    GLuint _ibo = 0;
    GLuint _quadIbo = 0;
    GLuint _samplers[4] = {0, 0, 0, 0};
    GLuint _white = 0;
    std::size_t _quadIboQuads = 0;
    std::vector<Target> _targets;
    std::vector<std::unique_ptr<OffscreenSurface>> _surfaces;
    std::vector<OffscreenSurface*> _frameSurfaces;
    std::shared_ptr<Retired> _retired;
    int _frameWidth = 1;
    int _frameHeight = 1;
    std::uint64_t _frame = 0;
};

} // namespace platform
