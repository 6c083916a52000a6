#pragma once

#include "core/Ref.h"
#include "engine/effects/postprocess/Shader.h"
#include "engine/effects/postprocess/Uniform.h"
#include "platform/display/OpenGLView.h"
#include "platform/geom/Rectangle.h"
#include "platform/render/GL.h"

#include <map>
#include <string>
#include <vector>

namespace qdr {

/// A full-screen shader pass over the rendered frame. It owns a framebuffer of the stage's size (colour
/// texture and depth buffer) and a quad covering the screen. The first pass of a chain captures the frame
/// into its framebuffer; where the display list reaches a pass, it draws its texture through its fragment
/// shader into the next pass's framebuffer, or onto the screen when it is the last.
///
/// The fragment shader (an asset's text) samples `uImage0` (unit 0, the captured frame) at `vTexCoord`
/// (0..1 across the screen, v = 0 at the bottom) and may read `uTime` (the pass's seconds), `uResolution`
/// (the stage size in pixels) and any float set through `setUniform`. GL problems are traced, not raised.
class PostProcess : public platform::OpenGLView {
public:
    // The vertex shader every pass shares, in the older GLSL dialect.
    static const std::string VERTEX_SHADER;
    // The quad's two triangles, (x, y, u, v) per vertex; a new array on every read.
    static std::vector<float> get_vertices();

    PostProcess() = default;
    // `fragmentShaderId`: the asset whose text is the fragment shader. An unknown id is traced and compiles
    // as an empty source (which then fails to link, also traced).
    void construct(const std::string& fragmentShaderId);

    // Raises QdrError when the program has no uniform of that name; a name set before only takes the value.
    virtual void setUniform(const std::string& uniform, double value);
    // The pass this one draws into (its framebuffer), or the screen for null. Returns `next`.
    virtual Ref<PostProcess> set_to(const Ref<PostProcess>& next);
    // Remakes the colour texture and depth buffer at the stage's current size.
    virtual void rebuild();
    virtual void createRenderbuffer(int width, int height);
    virtual void createTexture(int width, int height);
    // Directs the frame's drawing that follows into this pass's framebuffer (cleared first).
    virtual void capture();
    virtual void update(double elapsed);

    // The pass's drawing, installed as its direct-rendering function; the area is not used.
    void render(const platform::Rectangle& area);

    int screenWidth = 0;
    int screenHeight = 0;
    platform::GLFramebuffer framebuffer = 0;
    platform::GLRenderbuffer renderbuffer = 0;
    platform::GLTexture texture = 0;
    Ref<Shader> postProcessShader;
    platform::GLBuffer buffer = 0;
    platform::GLFramebuffer renderTo = 0;
    platform::GLFramebuffer defaultFramebuffer = 0;
    double time = 0;
    int vertexSlot = -1;
    int texCoordSlot = -1;
    int imageUniform = -1;
    int resolutionUniform = -1;
    int timeUniform = -1;
    std::map<std::string, Uniform> uniforms;
};

} // namespace qdr
