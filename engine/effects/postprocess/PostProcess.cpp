/*
 * Draws a captured frame through a fragment shader and lets such passes feed one another.
 * Construction creates the GL objects, links the program and looks up its locations. After that,
 * capture redirects drawing into the pass's texture, and the render callback later samples that
 * texture into whichever target set_to chose. update and setUniform store values that reach the
 * GPU at the next render. The helpers that create the attachments work on the framebuffer
 * currently bound, so rebuild binds it around them.
 */
#include "engine/effects/postprocess/PostProcess.h"

#include "engine/util/QdrError.h"
#include "platform/assets/Assets.h"
#include "platform/core/Trace.h"
#include "platform/display/Stage.h"
#include "platform/system/Lib.h"

#include <optional>
#include <string>

using platform::GL;

namespace qdr {

// Positions are already clip-space coordinates, so no matrix is applied. The attribute names must
// match the lookups in construct, and vTexCoord must match the fragment shader's varying.
const std::string PostProcess::VERTEX_SHADER = "\r\n"
                                               "#ifdef GL_ES\r\n"
                                               "\tprecision mediump float;\r\n"
                                               "#endif\r\n"
                                               "\r\n"
                                               "attribute vec2 aVertex;\r\n"
                                               "attribute vec2 aTexCoord;\r\n"
                                               "varying vec2 vTexCoord;\r\n"
                                               "void main() {\r\n"
                                               "\tvTexCoord = aTexCoord;\r\n"
                                               "\tgl_Position = vec4(aVertex, 0.0, 1.0);\r\n"
                                               "}\r\n";

// Texture coordinates follow u = (x + 1) / 2 and v = (y + 1) / 2, so corner (1, -1) samples (1,
// 0). The triangles share the diagonal from (1, -1) to (-1, 1).
std::vector<float> PostProcess::get_vertices() {
    return {
        -1, -1, 0, 0, //
        1,  -1, 1, 0, //
        -1, 1,  0, 1, //
        1,  -1, 1, 0, //
        1,  1,  1, 1, //
        -1, 1,  0, 1, //
    };
}

void PostProcess::construct(const std::string& fragmentShaderId) {
    time = 0;
    defaultFramebuffer = 0;
    uniforms.clear();
    // The callback holds a bare this pointer, so it must not be called after the pass is gone.
    set_render([this](const platform::Rectangle& area) { render(area); });
    framebuffer = GL::createFramebuffer();
    // Needs the framebuffer created just before, since the new texture and depth buffer are
    // attached to it.
    rebuild();

    GL::bindFramebuffer(GL::FRAMEBUFFER, framebuffer);
    // The status query concerns the bound framebuffer, so it comes before the unbinding. A bad
    // status is traced and construction carries on.
    const int status = GL::checkFramebufferStatus(GL::FRAMEBUFFER);
    GL::bindFramebuffer(GL::FRAMEBUFFER, 0);
    if (status == GL::FRAMEBUFFER_INCOMPLETE_ATTACHMENT) {
        platform::Trace::trace("FRAMEBUFFER_INCOMPLETE_ATTACHMENT");
    } else if (status == GL::FRAMEBUFFER_UNSUPPORTED) {
        platform::Trace::trace("GL_FRAMEBUFFER_UNSUPPORTED");
    } else if (status != GL::FRAMEBUFFER_COMPLETE) {
        platform::Trace::trace("Check frame buffer: " + std::to_string(status));
    }

    buffer = GL::createBuffer();
    GL::bindBuffer(GL::ARRAY_BUFFER, buffer);
    GL::bufferData(GL::ARRAY_BUFFER, get_vertices(), GL::STATIC_DRAW);
    GL::bindBuffer(GL::ARRAY_BUFFER, 0);

    // A missing text would hand GL a null source; compile an empty one instead, which fails visibly.
    std::optional<std::string> fragment = platform::Assets::getText(fragmentShaderId);
    if (!fragment) {
        platform::Trace::trace("unknown shader asset " + fragmentShaderId);
    }
    postProcessShader = qdr::make<Shader>(std::vector<ShaderSource>{
        {VERTEX_SHADER, false},
        {fragment.value_or(""), true},
    });

    // Locations exist only once the program is linked. A uniform the shader does not use yields
    // -1, and GL ignores writes to that location.
    imageUniform = postProcessShader->uniform("uImage0");
    timeUniform = postProcessShader->uniform("uTime");
    resolutionUniform = postProcessShader->uniform("uResolution");
    vertexSlot = postProcessShader->attribute("aVertex");
    texCoordSlot = postProcessShader->attribute("aTexCoord");
}

void PostProcess::setUniform(const std::string& uniform, double value) {
    auto it = uniforms.find(uniform);
    if (it != uniforms.end()) {
        it->second.value = value;
        return;
    }
    // A uniform that is declared but unused may be dropped by the GLSL compiler and then counts as
    // not found. The throw comes before the insertion, so a failed name leaves the map unchanged.
    const int id = GL::getUniformLocation(postProcessShader ? postProcessShader->program : 0, uniform);
    if (id == -1) {
        throw QdrError("Uniform with name \"" + uniform + "\" could not be found.");
    }
    uniforms.emplace(uniform, Uniform(id, value));
}

Ref<PostProcess> PostProcess::set_to(const Ref<PostProcess>& next) {
    // Stores the framebuffer handle, so next must already be constructed. A later rebuild of next
    // keeps that handle, and the link stays valid.
    renderTo = next ? next->framebuffer : defaultFramebuffer;
    return next;
}

void PostProcess::rebuild() {
    GL::bindFramebuffer(GL::FRAMEBUFFER, framebuffer);
    // Deleting a texture or renderbuffer detaches it from the bound framebuffer only, hence the
    // binding above.
    if (texture) {
        GL::deleteTexture(texture);
    }
    if (renderbuffer) {
        GL::deleteRenderbuffer(renderbuffer);
    }
    const platform::Stage& stage = platform::Lib::stage();
    screenWidth = stage.get_stageWidth();
    screenHeight = stage.get_stageHeight();
    createTexture(screenWidth, screenHeight);
    createRenderbuffer(screenWidth, screenHeight);
    GL::bindFramebuffer(GL::FRAMEBUFFER, 0);
}

void PostProcess::createRenderbuffer(int width, int height) {
    renderbuffer = GL::createRenderbuffer();
    GL::bindRenderbuffer(GL::RENDERBUFFER, renderbuffer);
    GL::renderbufferStorage(GL::RENDERBUFFER, GL::DEPTH_COMPONENT16, width, height);
    GL::framebufferRenderbuffer(GL::FRAMEBUFFER, GL::DEPTH_ATTACHMENT, GL::RENDERBUFFER, renderbuffer);
}

void PostProcess::createTexture(int width, int height) {
    texture = GL::createTexture();
    GL::bindTexture(GL::TEXTURE_2D, texture);
    // Without pixel data this only reserves storage, which the captured frame fills later.
    GL::texImage2D(GL::TEXTURE_2D, 0, GL::RGB, width, height, 0, GL::RGB, GL::UNSIGNED_BYTE);
    GL::texParameteri(GL::TEXTURE_2D, GL::TEXTURE_WRAP_S, GL::CLAMP_TO_EDGE);
    GL::texParameteri(GL::TEXTURE_2D, GL::TEXTURE_WRAP_T, GL::CLAMP_TO_EDGE);
    // The default minifying filter expects mipmaps. None are made here, so without this setting
    // the texture would be incomplete and could not be sampled properly.
    GL::texParameteri(GL::TEXTURE_2D, GL::TEXTURE_MIN_FILTER, GL::LINEAR);
    GL::texParameteri(GL::TEXTURE_2D, GL::TEXTURE_MAG_FILTER, GL::LINEAR);
    GL::framebufferTexture2D(GL::FRAMEBUFFER, GL::COLOR_ATTACHMENT0, GL::TEXTURE_2D, texture, 0);
}

// Leaves the framebuffer bound, so drawing keeps landing here until something binds another one,
// as render does.
void PostProcess::capture() {
    GL::bindFramebuffer(GL::FRAMEBUFFER, framebuffer);
    GL::clear(GL::COLOR_BUFFER_BIT | GL::DEPTH_BUFFER_BIT);
}

void PostProcess::update(double elapsed) {
    time += elapsed;
}

void PostProcess::render(const platform::Rectangle& /*area*/) {
    GL::bindFramebuffer(GL::FRAMEBUFFER, renderTo);
    GL::viewport(0, 0, screenWidth, screenHeight);

    GL::useProgram(postProcessShader ? postProcessShader->program : 0);
    GL::enableVertexAttribArray(vertexSlot);
    GL::enableVertexAttribArray(texCoordSlot);

    GL::activeTexture(GL::TEXTURE0);
    GL::bindTexture(GL::TEXTURE_2D, texture);
    GL::enable(GL::TEXTURE_2D);

    GL::bindBuffer(GL::ARRAY_BUFFER, buffer);
    // Each vertex is four 4-byte floats, giving a stride of 16; the texture coordinates start
    // after x and y, at byte 8. The pointers refer to the buffer bound at this moment.
    GL::vertexAttribPointer(vertexSlot, 2, GL::FLOAT, false, 16, 0);
    GL::vertexAttribPointer(texCoordSlot, 2, GL::FLOAT, false, 16, 8);

    // The value is a texture unit number, not a texture handle: 0 matches TEXTURE0 above.
    GL::uniform1i(imageUniform, 0);
    GL::uniform1f(timeUniform, static_cast<float>(time));
    GL::uniform2f(resolutionUniform, static_cast<float>(screenWidth), static_cast<float>(screenHeight));
    // Uniform writes go to the program in use, so they must follow useProgram.
    for (const auto& entry : uniforms) {
        GL::uniform1f(entry.second.id, static_cast<float>(entry.second.value));
    }

    GL::drawArrays(GL::TRIANGLES, 0, 6);

    // Unbinds what the pass used, so that later drawing does not inherit its buffer, texture or
    // program.
    GL::bindBuffer(GL::ARRAY_BUFFER, 0);
    GL::disable(GL::TEXTURE_2D);
    GL::bindTexture(GL::TEXTURE_2D, 0);
    GL::disableVertexAttribArray(vertexSlot);
    GL::disableVertexAttribArray(texCoordSlot);
    GL::useProgram(0);
    GL::bindFramebuffer(GL::FRAMEBUFFER, 0);

    if (GL::getError() == GL::INVALID_FRAMEBUFFER_OPERATION) {
        platform::Trace::trace("INVALID_FRAMEBUFFER_OPERATION!!");
    }
}

} // namespace qdr
