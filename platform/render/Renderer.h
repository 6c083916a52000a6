#pragma once

#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObject.h"
#include "platform/render/DrawList.h"
#include "platform/render/DrawListBuilder.h"
#include "platform/render/TexturePixels.h"

#include <GL/glcorearb.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

class GLBackend;

// Draws a display list with OpenGL 3.3 core in two halves: DrawListBuilder walks the tree into a draw
// list without any GL call, and GLBackend's replay carries out what the list staged (texture uploads,
// program links), then draws it (see both for what is drawn how).
class Renderer {
public:
    // Needs a current GL 3.3 context; throws platform::Error when an entry point is missing.
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears the bound framebuffer (width x height pixels) to `clearRGB` and draws `root`.
    void render(DisplayObject& root, int width, int height, std::uint32_t clearRGB);
    // Pixels of the default framebuffer's back buffer as ARGB, top row first. `viewHeight` is the height
    // of the framebuffer (GL counts rows from the bottom).
    std::vector<std::uint32_t> readPixels(int x, int y, int width, int height, int viewHeight) const;

    // The draw list of the last render, and the draw calls in it.
    const DrawList& drawList() const { return _list; }
    int get_drawCalls() const { return _list.drawCalls(); }
    // Scroll rectangles that can clip with a scissor do (the default); off, every one goes through an
    // offscreen surface, which is what the scissor path is compared against.
    void set_scissorClipping(bool on) { _builder.set_scissorClipping(on); }
    bool get_scissorClipping() const { return _builder.get_scissorClipping(); }
    // Opaque solid rectangles over a whole clip are cleared rather than drawn (the default); off, they are
    // drawn, which is what the clears are compared against.
    void set_coverClears(bool on) { _builder.set_coverClears(on); }
    // GL_MAX_TEXTURE_SIZE of the current context, or 4096 without one.
    static int maxTextureSize();
    // The largest side of an offscreen surface on the current context: the smallest of the maximum
    // texture, renderbuffer and viewport sizes (4096 without a context). Larger scroll rectangles are
    // drawn at a lower resolution.
    static int surfaceSizeLimit();
    // Compiles and links a program on the current context; throws platform::Error with the compiler's
    // or linker's log when either fails.
    static GLuint linkProgram(const char* vertexSource, const char* fragmentSource);
    // Sizes of the offscreen surfaces kept for scroll rectangles and filters. The pool keeps a few
    // recently used ones and drops those idle for a while.
    std::vector<std::pair<int, int>> offscreenSurfaceSizes() const;

    // The texture of `bitmap`, uploaded (again) now, outside a frame, when its pixels changed since the last
    // upload: the staged update of a frame, carried out at once (which may free the bitmap's pixels, as a
    // frame's upload does); 0 for an empty or disposed bitmap.
    GLuint textureOf(BitmapData& bitmap);
    // As textureOf, from pixels made ahead (TexturePixels) when they still match the bitmap.
    GLuint textureOf(BitmapData& bitmap, TexturePixels ready);

private:
    std::unique_ptr<GLBackend> _backend;
    DrawListBuilder _builder;
    DrawList _list;
};

} // namespace platform
