#include "platform/render/Renderer.h"

#include "core/QdrNum.h"
#include "platform/core/Error.h"
#include "platform/core/Trace.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DirectRenderer.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Tilesheet.h"
#include "platform/filters/ShaderFilter.h"
#include "platform/render/GL.h"
#include "platform/render/GLApi.h"
#include "platform/render/GlslDialect.h"
#include "platform/render/VectorCache.h"
#include "platform/text/TextField.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace platform {

namespace {

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColour;
uniform vec2 uView;
out vec2 vUV;
out vec4 vColour;
void main() {
    vec2 p = aPos / uView * 2.0 - 1.0;
    gl_Position = vec4(p.x, -p.y, 0.0, 1.0);
    vUV = aUV;
    vColour = aColour;
}
)";

// Textures are premultiplied; the vertex colour holds straight multipliers (rgb, alpha).
const char* kFragmentShader = R"(#version 330 core
uniform sampler2D uTexture;
uniform vec4 uOffset;
uniform int uUseOffset;
in vec2 vUV;
in vec4 vColour;
out vec4 fragColour;
void main() {
    vec4 t = texture(uTexture, vUV);
    if (uUseOffset == 0) {
        float a = clamp(t.a * vColour.a, 0.0, 1.0);
        vec3 c = clamp(t.rgb * vColour.rgb * vColour.a, 0.0, 1.0);
        fragColour = vec4(min(c, vec3(a)), a);
    } else {
        vec3 straight = t.a > 0.0 ? t.rgb / t.a : vec3(0.0);
        float a = clamp(t.a * vColour.a + uOffset.a, 0.0, 1.0);
        vec3 c = clamp(straight * vColour.rgb + uOffset.rgb, 0.0, 1.0);
        fragColour = vec4(c * a, a);
    }
}
)";

// Shader filters: pixel positions on the target to clip space, as the main program does.
const char* kFilterVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
uniform vec2 uView;
out vec2 vTexCoord;
void main() {
    vec2 p = aPos / uView * 2.0 - 1.0;
    gl_Position = vec4(p.x, -p.y, 0.0, 1.0);
    vTexCoord = aUV;
}
)";

// A straight ARGB pixel with its colour scaled by its alpha, rounded to nearest.
std::uint32_t premultiply(std::uint32_t p) {
    const std::uint32_t a = p >> 24;
    auto scaled = [a](std::uint32_t c) { return ((c & 0xFFu) * a + 127) / 255; };
    return (a << 24) | (scaled(p >> 16) << 16) | (scaled(p >> 8) << 8) | scaled(p);
}

struct TextureSlot {
    GLuint texture = 0;
    int width = 0;
    int height = 0;
    std::uint64_t version = ~std::uint64_t{0};
    std::weak_ptr<bool> alive;
    ~TextureSlot() {
        // Only while the context that made it still exists.
        if (texture && !alive.expired()) {
            GLApi::get().DeleteTextures(1, &texture);
        }
    }
};

} // namespace

struct Renderer::FilterProgram {
    GLuint program = 0;
    GLint uView = -1;
    GLint uImage = -1;
    GLint uResolution = -1;
    std::weak_ptr<bool> alive;
    ~FilterProgram() {
        if (program && !alive.expired()) {
            GLApi::get().DeleteProgram(program);
        }
    }
};

namespace {

float f(double v) {
    return static_cast<float>(v);
}

GLuint compile(GLApi& gl, GLenum type, const char* src) {
    GLuint s = gl.CreateShader(type);
    gl.ShaderSource(s, 1, &src, nullptr);
    gl.CompileShader(s);
    GLint ok = 0;
    gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        const std::string log = GL::getShaderInfoLog(s);
        gl.DeleteShader(s);
        throw Error("Renderer: shader does not compile: " + log);
    }
    return s;
}

// Surfaces idle for this many frames are dropped, and no more than this many idle ones are kept.
constexpr std::uint64_t kSurfaceIdleFrames = 30;
constexpr std::size_t kMaxIdleSurfaces = 8;

} // namespace

GLuint Renderer::linkProgram(const char* vertexSource, const char* fragmentSource) {
    GLApi& gl = GLApi::get();
    const GLuint vs = compile(gl, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = 0;
    try {
        fs = compile(gl, GL_FRAGMENT_SHADER, fragmentSource);
    } catch (...) {
        gl.DeleteShader(vs);
        throw;
    }
    const GLuint program = gl.CreateProgram();
    gl.AttachShader(program, vs);
    gl.AttachShader(program, fs);
    gl.LinkProgram(program);
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint ok = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        const std::string log = GL::getProgramInfoLog(program);
        gl.DeleteProgram(program);
        throw Error("Renderer: shader program does not link: " + log);
    }
    return program;
}

int Renderer::surfaceSizeLimit() {
    GLApi& gl = GLApi::get();
    if (!gl.loaded() || !SDL_GL_GetCurrentContext()) {
        return 4096;
    }
    GLint texture = 0;
    GLint renderbuffer = 0;
    GLint viewport[2] = {0, 0};
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    gl.GetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    gl.GetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    int limit = texture;
    for (GLint v : {renderbuffer, viewport[0], viewport[1]}) {
        if (v > 0) {
            limit = std::min(limit, static_cast<int>(v));
        }
    }
    return limit > 0 ? limit : 4096;
}

bool Renderer::DrawState::operator==(const DrawState& o) const {
    return texture == o.texture && sampler == o.sampler && blend == o.blend && useOffset == o.useOffset &&
           (!useOffset || (offset[0] == o.offset[0] && offset[1] == o.offset[1] && offset[2] == o.offset[2] &&
                           offset[3] == o.offset[3]));
}

Renderer::Renderer() : _vectors(std::make_unique<VectorCache>()), _alive(std::make_shared<bool>(true)) {
    GLApi& gl = GLApi::get();
    const char* missing = nullptr;
    if (!gl.load(&missing)) {
        throw Error(std::string("Renderer: OpenGL entry point missing: ") + (missing ? missing : "?"));
    }
    _program = linkProgram(kVertexShader, kFragmentShader);
    _maxSurfaceSide = surfaceSizeLimit();
    _uView = gl.GetUniformLocation(_program, "uView");
    _uOffset = gl.GetUniformLocation(_program, "uOffset");
    _uUseOffset = gl.GetUniformLocation(_program, "uUseOffset");
    gl.UseProgram(_program);
    gl.Uniform1i(gl.GetUniformLocation(_program, "uTexture"), 0);

    gl.GenVertexArrays(1, &_directVao);
    gl.GenVertexArrays(1, &_vao);
    gl.BindVertexArray(_vao);
    gl.GenBuffers(1, &_vbo);
    gl.GenBuffers(1, &_ibo);
    gl.GenBuffers(1, &_quadIbo);
    gl.BindBuffer(GL_ARRAY_BUFFER, _vbo);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(
        1, 2, GL_FLOAT, GL_FALSE, stride,
        reinterpret_cast<const void*>(2 * sizeof(float))); // NOLINT(performance-no-int-to-ptr)
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(
        2, 4, GL_FLOAT, GL_FALSE, stride,
        reinterpret_cast<const void*>(4 * sizeof(float))); // NOLINT(performance-no-int-to-ptr)

    gl.GenSamplers(4, _samplers);
    for (int i = 0; i < 4; ++i) {
        const GLint filter = (i & 1) ? GL_LINEAR : GL_NEAREST;
        const GLint wrap = (i & 2) ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        gl.SamplerParameteri(_samplers[i], GL_TEXTURE_MIN_FILTER, filter);
        gl.SamplerParameteri(_samplers[i], GL_TEXTURE_MAG_FILTER, filter);
        gl.SamplerParameteri(_samplers[i], GL_TEXTURE_WRAP_S, wrap);
        gl.SamplerParameteri(_samplers[i], GL_TEXTURE_WRAP_T, wrap);
    }
    const std::uint8_t white[4] = {255, 255, 255, 255};
    gl.GenTextures(1, &_white);
    gl.BindTexture(GL_TEXTURE_2D, _white);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
}

Renderer::~Renderer() {
    GLApi& gl = GLApi::get();
    _vectors.reset();
    for (auto& s : _surfaces) {
        gl.DeleteFramebuffers(1, &s->fbo);
        gl.DeleteTextures(1, &s->texture);
    }
    gl.DeleteTextures(1, &_white);
    gl.DeleteSamplers(4, _samplers);
    gl.DeleteBuffers(1, &_vbo);
    gl.DeleteBuffers(1, &_ibo);
    gl.DeleteBuffers(1, &_quadIbo);
    gl.DeleteVertexArrays(1, &_vao);
    gl.DeleteVertexArrays(1, &_directVao);
    gl.DeleteProgram(_program);
    // Textures still held by bitmaps die with the context.
    _alive.reset();
}

int Renderer::maxTextureSize() {
    GLApi& gl = GLApi::get();
    if (!gl.loaded() || !SDL_GL_GetCurrentContext()) {
        return 4096;
    }
    GLint v = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &v);
    return v > 0 ? v : 4096;
}

Renderer::Blend Renderer::blendOfTileFlags(int flags) {
    if (flags & Tilesheet::TILE_BLEND_ADD) {
        return BLEND_ADD;
    }
    if (flags & Tilesheet::TILE_BLEND_MULTIPLY) {
        return BLEND_MULTIPLY;
    }
    if (flags & Tilesheet::TILE_BLEND_SCREEN) {
        return BLEND_SCREEN;
    }
    if (flags & Tilesheet::TILE_BLEND_SUBTRACT) {
        return BLEND_SUBTRACT;
    }
    return BLEND_NORMAL;
}

GLuint Renderer::textureOf(const BitmapData& bitmap) {
    const int w = bitmap.get_width();
    const int h = bitmap.get_height();
    if (bitmap.isDisposed() || w <= 0 || h <= 0) {
        return 0;
    }
    auto* slot = static_cast<TextureSlot*>(bitmap.get_textureSlot().get());
    if (!slot || slot->alive.expired()) {
        auto fresh = std::make_shared<TextureSlot>();
        fresh->alive = _alive;
        slot = fresh.get();
        const_cast<BitmapData&>(bitmap).set_textureSlot(std::shared_ptr<void>(fresh, fresh.get()));
    }
    if (slot->version == bitmap.get_version() && slot->texture) {
        return slot->texture;
    }
    // A changed bitmap is drawn by the batch that follows: earlier draws must not see the new pixels.
    flush();
    GLApi& gl = GLApi::get();
    // ARGB words as GL_BGRA with GL_UNSIGNED_INT_8_8_8_8_REV reads them: straight from the bitmap when no
    // pixel needs premultiplying, else from a premultiplied copy left uncleared (every word is written).
    const std::vector<std::uint32_t>& pixels = bitmap.pixels();
    std::unique_ptr<std::uint32_t[]> premultiplied;
    const std::uint32_t* argb = pixels.data();
    if (bitmap.get_transparent() &&
        !std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return (p >> 24) == 0xFFu; })) {
        premultiplied = std::make_unique_for_overwrite<std::uint32_t[]>(pixels.size());
        std::transform(pixels.begin(), pixels.end(), premultiplied.get(), premultiply);
        argb = premultiplied.get();
    }
    if (!slot->texture) {
        gl.GenTextures(1, &slot->texture);
    }
    gl.BindTexture(GL_TEXTURE_2D, slot->texture);
    if (slot->width == w && slot->height == h) {
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb);
    } else {
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        slot->width = w;
        slot->height = h;
    }
    slot->version = bitmap.get_version();
    return slot->texture;
}

Renderer::Colour Renderer::colourOf(const ColorTransform& ct) {
    Colour c;
    c.r = f(ct.redMultiplier);
    c.g = f(ct.greenMultiplier);
    c.b = f(ct.blueMultiplier);
    c.a = f(ct.alphaMultiplier);
    c.useOffset = ct.redOffset != 0 || ct.greenOffset != 0 || ct.blueOffset != 0 || ct.alphaOffset != 0;
    if (c.useOffset) {
        c.offset[0] = f(ct.redOffset / 255);
        c.offset[1] = f(ct.greenOffset / 255);
        c.offset[2] = f(ct.blueOffset / 255);
        c.offset[3] = f(ct.alphaOffset / 255);
    }
    return c;
}

void Renderer::render(DisplayObject& root, int width, int height, std::uint32_t clearRGB) {
    GLApi& gl = GLApi::get();
    ++_frame;
    _drawCalls = 0;
    for (auto& s : _surfaces) {
        s->inUse = false;
    }
    gl.UseProgram(_program);
    gl.BindVertexArray(_vao);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_SCISSOR_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.Enable(GL_BLEND);
    gl.ActiveTexture(GL_TEXTURE0);
    GLint captured = 0;
    gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &captured);
    _frameWidth = std::max(width, 1);
    _frameHeight = std::max(height, 1);
    _targets.clear();
    beginTarget(Target{0, _frameWidth, _frameHeight});
    gl.ClearColor(f(((clearRGB >> 16) & 0xFF) / 255.0), f(((clearRGB >> 8) & 0xFF) / 255.0),
                  f((clearRGB & 0xFF) / 255.0), 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    if (captured > 0) {
        _targets.clear();
        beginTarget(Target{static_cast<GLuint>(captured), _frameWidth, _frameHeight});
        gl.Clear(GL_COLOR_BUFFER_BIT);
    }
    drawObject(root, Matrix(), ColorTransform());
    flush();
    _targets.clear();
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    _vectors->endFrame(_frame);
    trimSurfaces();
}

void Renderer::beginTarget(const Target& t) {
    GLApi& gl = GLApi::get();
    _targets.push_back(t);
    gl.BindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    gl.Viewport(0, 0, t.width, t.height);
    gl.Uniform2f(_uView, f(t.width), f(t.height));
}

void Renderer::drawObject(DisplayObject& obj, const Matrix& parent, const ColorTransform& parentColour) {
    if (!obj.get_visible()) {
        return;
    }
    Matrix world = obj.get_localMatrix();
    world.concat(parent);
    ColorTransform colour = obj.colorTransform();
    colour.alphaMultiplier *= obj.get_alpha();
    colour.concat(parentColour);
    if (!obj.get_filters().empty()) {
        drawFiltered(obj, world, colour);
        return;
    }
    drawUnfiltered(obj, world, colour);
}

void Renderer::drawUnfiltered(DisplayObject& obj, const Matrix& world, const ColorTransform& colour) {
    if (obj.hasScrollRect()) {
        drawScrolled(obj, world, colour);
        return;
    }
    drawContent(obj, world, colour);
    if (DisplayObjectContainer* c = obj.asContainer()) {
        for (int i = 0; i < c->get_numChildren(); ++i) {
            drawObject(*c->children()[static_cast<std::size_t>(i)], world, colour);
        }
    }
}

const Renderer::FilterProgram* Renderer::filterProgram(const ShaderFilter& filter) {
    auto* slot = static_cast<FilterProgram*>(filter.get_programSlot().get());
    if (slot && !slot->alive.expired()) {
        return slot->program ? slot : nullptr;
    }
    auto fresh = std::make_shared<FilterProgram>();
    fresh->alive = _alive;
    filter.set_programSlot(std::shared_ptr<void>(fresh, fresh.get()));
    try {
        const std::string fragment = toCoreGlsl(filter.get_fragmentSource(), true);
        fresh->program = linkProgram(kFilterVertexShader, fragment.c_str());
    } catch (const Error& e) {
        Trace::warn(std::string("ShaderFilter: drawn unfiltered: ") + e.what());
        return nullptr;
    }
    GLApi& gl = GLApi::get();
    fresh->uView = gl.GetUniformLocation(fresh->program, "uView");
    fresh->uImage = gl.GetUniformLocation(fresh->program, "uImage0");
    fresh->uResolution = gl.GetUniformLocation(fresh->program, "uResolution");
    return fresh.get();
}

void Renderer::drawFiltered(DisplayObject& obj, const Matrix& world, const ColorTransform& colour) {
    std::vector<const FilterProgram*> programs;
    for (const Ref<BitmapFilter>& filter : obj.get_filters()) {
        if (auto* shader = dynamic_cast<const ShaderFilter*>(filter.get())) {
            if (const FilterProgram* p = filterProgram(*shader)) {
                programs.push_back(p);
            }
        }
    }
    if (programs.empty()) {
        drawUnfiltered(obj, world, colour);
        return;
    }
    flush();
    GLApi& gl = GLApi::get();
    const Target outer = _targets.back();
    auto take = [&]() -> OffscreenSurface& {
        OffscreenSurface& s = surface(outer.width, outer.height);
        s.inUse = true;
        s.lastUsed = _frame;
        beginTarget(Target{s.fbo, s.width, s.height});
        gl.ClearColor(0, 0, 0, 0);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        return s;
    };
    // The object at its place on a transparent copy of the target, then through each filter in turn.
    OffscreenSurface* source = &take();
    drawUnfiltered(obj, world, colour);
    flush();
    _targets.pop_back();
    for (std::size_t i = 0; i < programs.size(); ++i) {
        OffscreenSurface* next = nullptr;
        if (i + 1 < programs.size()) {
            next = &take();
        } else {
            _targets.pop_back();
            beginTarget(outer);
        }
        drawThrough(*programs[i], source->texture);
        if (next) {
            _targets.pop_back();
            source = next;
        }
    }
}

void Renderer::drawThrough(const FilterProgram& p, GLuint texture) {
    GLApi& gl = GLApi::get();
    const Target& t = _targets.back();
    const float w = f(t.width);
    const float h = f(t.height);
    // The surface's bottom row is its first texture row.
    const Vertex quad[4] = {
        {0, 0, 0, 1, 1, 1, 1, 1},
        {w, 0, 1, 1, 1, 1, 1, 1},
        {w, h, 1, 0, 1, 1, 1, 1},
        {0, h, 0, 0, 1, 1, 1, 1},
    };
    gl.BindBuffer(GL_ARRAY_BUFFER, _vbo);
    gl.BufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STREAM_DRAW);
    ensureQuadIndices(1);
    gl.UseProgram(p.program);
    gl.Uniform2f(p.uView, w, h);
    gl.Uniform1i(p.uImage, 0);
    gl.Uniform2f(p.uResolution, w, h);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.BindSampler(0, _samplers[0]);
    gl.BlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    gl.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    ++_drawCalls;
    gl.UseProgram(_program);
}

void Renderer::drawScrolled(DisplayObject& obj, const Matrix& world, const ColorTransform& colour) {
    const Rectangle& r = obj.scrollRectValue();
    if (!(r.width > 0 && r.height > 0)) {
        return;
    }
    // Resolution of the offscreen copy: the larger axis scale of the object on its target.
    const double sx = std::hypot(world.a, world.b);
    const double sy = std::hypot(world.c, world.d);
    const double scale = std::clamp(std::max(sx, sy), 1e-3, 8.0);
    const int w = qdr::clampedInt(std::ceil(r.width * scale - 1e-9), 1, _maxSurfaceSide);
    const int h = qdr::clampedInt(std::ceil(r.height * scale - 1e-9), 1, _maxSurfaceSide);
    flush();
    OffscreenSurface& s = surface(w, h);
    s.inUse = true;
    s.lastUsed = _frame;
    const Target outer = _targets.back();
    beginTarget(Target{s.fbo, w, h});
    GLApi& gl = GLApi::get();
    gl.ClearColor(0, 0, 0, 0);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    // Content space: the scroll rectangle's top-left at the origin, scaled to the surface.
    Matrix inner(w / r.width, 0, 0, h / r.height, -r.x * (w / r.width), -r.y * (h / r.height));
    drawContent(obj, inner, colour);
    if (DisplayObjectContainer* c = obj.asContainer()) {
        for (int i = 0; i < c->get_numChildren(); ++i) {
            drawObject(*c->children()[static_cast<std::size_t>(i)], inner, colour);
        }
    }
    flush();
    _targets.pop_back();
    _targets.pop_back();
    beginTarget(outer);
    // The surface's bottom row is its first texture row.
    DrawState st;
    st.texture = s.texture;
    const bool exact = world.b == 0 && world.c == 0 && world.a == w / r.width && world.d == h / r.height;
    st.sampler = exact ? 0 : 1;
    quad(st, world, 0, 0, r.width, r.height, 0, 1, 1, 0, Colour());
}

Renderer::OffscreenSurface& Renderer::surface(int width, int height) {
    for (auto& s : _surfaces) {
        if (!s->inUse && s->width == width && s->height == height) {
            return *s;
        }
    }
    GLApi& gl = GLApi::get();
    auto s = std::make_unique<OffscreenSurface>();
    s->width = width;
    s->height = height;
    gl.GenTextures(1, &s->texture);
    gl.BindTexture(GL_TEXTURE_2D, s->texture);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl.GenFramebuffers(1, &s->fbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, s->fbo);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s->texture, 0);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        throw Error("Renderer: offscreen framebuffer incomplete");
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, _targets.empty() ? 0 : _targets.back().fbo);
    _surfaces.push_back(std::move(s));
    return *_surfaces.back();
}

void Renderer::trimSurfaces() {
    // Most recently used first; then drop what idled too long and whatever passes the count.
    std::stable_sort(_surfaces.begin(), _surfaces.end(),
                     [](const auto& a, const auto& b) { return a->lastUsed > b->lastUsed; });
    GLApi& gl = GLApi::get();
    std::size_t kept = 0;
    for (auto& s : _surfaces) {
        if (kept < kMaxIdleSurfaces && _frame - s->lastUsed <= kSurfaceIdleFrames) {
            ++kept;
            continue;
        }
        gl.DeleteFramebuffers(1, &s->fbo);
        gl.DeleteTextures(1, &s->texture);
        s.reset();
    }
    std::erase(_surfaces, nullptr);
}

std::vector<std::pair<int, int>> Renderer::offscreenSurfaceSizes() const {
    std::vector<std::pair<int, int>> sizes;
    for (const auto& s : _surfaces) {
        sizes.emplace_back(s->width, s->height);
    }
    return sizes;
}

void Renderer::drawContent(DisplayObject& obj, const Matrix& world, const ColorTransform& colour) {
    // Bitmaps, and text fields through the bitmap they cache of themselves, are one textured quad.
    auto drawBitmap = [&](const BitmapData& data, bool smoothing, double x) {
        DrawState s;
        s.texture = textureOf(data);
        if (!s.texture) {
            return;
        }
        s.sampler = smoothing ? 1 : 0;
        const Colour c = colourOf(colour);
        s.useOffset = c.useOffset;
        std::copy_n(c.offset, 4, s.offset);
        quad(s, world, x, 0, x + data.get_width(), data.get_height(), 0, 0, 1, 1, c);
    };
    if (auto* direct = dynamic_cast<DirectRenderer*>(&obj)) {
        drawDirect(*direct);
        return;
    }
    if (auto* bmp = dynamic_cast<Bitmap*>(&obj)) {
        if (const Ref<BitmapData>& data = bmp->get_bitmapData()) {
            drawBitmap(*data, bmp->get_smoothing(), 0);
        }
        return;
    }
    if (auto* text = dynamic_cast<TextField*>(&obj)) {
        Rectangle box;
        text->contentBounds(box);
        if (Ref<BitmapData> data = text->renderedBitmap()) {
            drawBitmap(*data, false, box.x);
        }
        return;
    }
    if (auto* sp = dynamic_cast<Sprite*>(&obj)) {
        drawGraphics(*sp->get_graphics(), world, colour);
    } else if (auto* sh = dynamic_cast<Shape*>(&obj)) {
        drawGraphics(*sh->get_graphics(), world, colour);
    }
}

void Renderer::drawDirect(DirectRenderer& obj) {
    const DirectRenderer::RenderFunction& render = obj.get_render();
    if (!render) {
        return;
    }
    flush();
    GLApi& gl = GLApi::get();
    const Target current = _targets.back();
    gl.Disable(GL_BLEND);
    gl.BindSampler(0, 0);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.UseProgram(0);
    gl.BindVertexArray(_directVao);
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    // Whatever the callback does, the list goes on drawing with the renderer's own state.
    struct Restore {
        Renderer& r;
        GLApi& gl;
        Target current;
        ~Restore() {
            GLint bound = 0;
            gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
            gl.UseProgram(r._program);
            gl.BindVertexArray(r._vao);
            gl.ActiveTexture(GL_TEXTURE0);
            gl.Disable(GL_DEPTH_TEST);
            gl.Disable(GL_SCISSOR_TEST);
            gl.Disable(GL_CULL_FACE);
            gl.Enable(GL_BLEND);
            r._targets.pop_back();
            r.beginTarget(
                static_cast<GLuint>(bound) == current.fbo
                    ? current
                    : Target{static_cast<GLuint>(std::max(bound, 0)), r._frameWidth, r._frameHeight});
        }
    } restore{*this, gl, current};
    render(Rectangle(0, 0, current.width, current.height));
}

void Renderer::drawGraphics(const Graphics& g, const Matrix& world, const ColorTransform& colour) {
    const std::vector<GraphicsCommand>& cmds = g.get_commands();
    if (cmds.empty()) {
        return;
    }
    const Colour c = colourOf(colour);
    // Commands the GPU takes directly (tiles, triangles, solid rectangles outside any path) split the list
    // into runs; everything between them is vector work for the CPU rasteriser.
    const GraphicsCommand* fill = nullptr;
    bool lines = false;
    bool pathOpen = false;
    std::size_t runStart = 0;
    bool runHasDrawing = false;
    auto endRun = [&](std::size_t at) {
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
            pathOpen = false;
            break;
        case GraphicsOp::EndFill:
            fill = nullptr;
            pathOpen = false;
            break;
        case GraphicsOp::LineStyle:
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
            endRun(i);
            drawTiles(g, cmd, world, c);
            runStart = i + 1;
            break;
        case GraphicsOp::DrawTriangles:
            endRun(i);
            drawTriangles(cmd, fill, world, c);
            runStart = i + 1;
            break;
        }
    }
    endRun(cmds.size());
}

void Renderer::drawVectorRun(const Graphics& g, std::size_t begin, std::size_t end, const Matrix& world,
                             const Colour& colour) {
    const VectorCache::Entry* e = _vectors->get(g, begin, end, world, _frame, *this);
    if (!e || !e->texture) {
        return;
    }
    DrawState s;
    s.texture = e->texture;
    s.sampler = e->exact ? 0 : 1;
    s.useOffset = colour.useOffset;
    std::copy_n(colour.offset, 4, s.offset);
    // The raster covers e->bounds in local space; its first row is the top.
    quad(s, world, e->x, e->y, e->x + e->width, e->y + e->height, 0, 0, 1, 1, colour);
}

std::uint32_t Renderer::reserveQuads(const DrawState& s, std::size_t quads) {
    if (_calls.empty() || !(_calls.back().state == s)) {
        // Quads from the fixed index buffer start on a whole quad; triangles before may leave a few unused
        // vertices.
        _vertices.resize((_vertices.size() + 3) / 4 * 4);
        DrawCall call;
        call.state = s;
        call.quads = true;
        call.first = static_cast<std::uint32_t>(_vertices.size() / 4 * 6);
        _calls.push_back(call);
    }
    DrawCall& call = _calls.back();
    const auto base = static_cast<std::uint32_t>(_vertices.size());
    if (!call.quads) {
        appendQuadIndices(_indices, base, quads);
    }
    call.count += static_cast<std::uint32_t>(quads * 6);
    return base;
}

std::uint32_t Renderer::reserveTriangles(const DrawState& s, std::size_t indices) {
    if (_calls.empty() || !(_calls.back().state == s)) {
        DrawCall call;
        call.state = s;
        call.first = static_cast<std::uint32_t>(_indices.size());
        _calls.push_back(call);
    } else if (_calls.back().quads) {
        // Triangles join a run of quads: the run streams its indices too, so the batch stays one call.
        DrawCall& call = _calls.back();
        const std::uint32_t firstVertex = call.first / 6 * 4;
        call.first = static_cast<std::uint32_t>(_indices.size());
        call.quads = false;
        appendQuadIndices(_indices, firstVertex, call.count / 6);
    }
    _calls.back().count += static_cast<std::uint32_t>(indices);
    return static_cast<std::uint32_t>(_vertices.size());
}

void Renderer::appendQuadIndices(std::vector<std::uint32_t>& out, std::uint32_t base, std::size_t quads) {
    const std::size_t first = out.size();
    out.resize(first + quads * 6);
    std::uint32_t* ix = out.data() + first;
    for (std::size_t q = 0; q < quads; ++q, ix += 6) {
        const auto vi = static_cast<std::uint32_t>(base + q * 4);
        ix[0] = vi;
        ix[1] = vi + 1;
        ix[2] = vi + 2;
        ix[3] = vi + 2;
        ix[4] = vi + 3;
        ix[5] = vi;
    }
}

void Renderer::ensureQuadIndices(std::size_t quads) {
    GLApi& gl = GLApi::get();
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _quadIbo);
    if (quads <= _quadIboQuads) {
        return;
    }
    _quadIboQuads = std::max({quads, _quadIboQuads * 2, std::size_t{1024}});
    std::vector<std::uint32_t> idx;
    appendQuadIndices(idx, 0, _quadIboQuads);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)),
                  idx.data(), GL_STATIC_DRAW);
}

void Renderer::quad(const DrawState& s, const Matrix& m, double x0, double y0, double x1, double y1, float u0,
                    float v0, float u1, float v1, const Colour& c) {
    reserveQuads(s, 1);
    auto corner = [&](double x, double y, float u, float v) {
        _vertices.push_back(
            Vertex{f(m.a * x + m.c * y + m.tx), f(m.b * x + m.d * y + m.ty), u, v, c.r, c.g, c.b, c.a});
    };
    corner(x0, y0, u0, v0);
    corner(x1, y0, u1, v0);
    corner(x1, y1, u1, v1);
    corner(x0, y1, u0, v1);
}

void Renderer::solidRect(const Matrix& m, double x, double y, double w, double h, std::uint32_t rgb,
                         double alpha, const Colour& c) {
    DrawState s;
    s.texture = _white;
    s.useOffset = c.useOffset;
    std::copy_n(c.offset, 4, s.offset);
    Colour k = c;
    k.r *= f(((rgb >> 16) & 0xFF) / 255.0);
    k.g *= f(((rgb >> 8) & 0xFF) / 255.0);
    k.b *= f((rgb & 0xFF) / 255.0);
    k.a *= f(alpha);
    quad(s, m, x, y, x + w, y + h, 0, 0, 1, 1, k);
}

void Renderer::drawTiles(const Graphics& g, const GraphicsCommand& c, const Matrix& world,
                         const Colour& colour) {
    const Ref<BitmapData>& bmp = c.sheet->get_bitmapData();
    if (!bmp) {
        return;
    }
    DrawState s;
    s.texture = textureOf(*bmp);
    if (!s.texture) {
        return;
    }
    s.sampler = c.smooth ? 1 : 0;
    s.blend = blendOfTileFlags(c.flags);
    s.useOffset = colour.useOffset;
    std::copy_n(colour.offset, 4, s.offset);
    const int flags = c.flags;
    const std::size_t len = static_cast<std::size_t>(Tilesheet::recordLength(flags));
    const std::span<const double> d = g.tileData(c);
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
    const std::uint32_t base = reserveQuads(s, n);
    _vertices.resize(_vertices.size() + n * 4);
    Vertex* out = _vertices.data() + base;
    for (std::size_t q = 0; q < n; ++q) {
        const double* r = d.data() + q * len;
        const double tx = r[0];
        const double ty = r[1];
        std::size_t k = 2;
        double rx = 0, ry = 0, rw = texW, rh = texH;
        if (hasRect) {
            rx = r[2];
            ry = r[3];
            rw = r[4];
            rh = r[5];
            k = 6;
        } else {
            k = 3;
        }
        double a = 1, b = 0, cc = 0, dd = 1;
        if (hasTrans) {
            a = r[k];
            b = r[k + 1];
            cc = r[k + 2];
            dd = r[k + 3];
            k += 4;
        }
        float cr = colour.r, cg = colour.g, cb = colour.b, ca = colour.a;
        if (hasRGB) {
            cr *= f(r[k]);
            cg *= f(r[k + 1]);
            cb *= f(r[k + 2]);
            k += 3;
        }
        if (hasAlpha) {
            ca *= f(r[k]);
        }
        // Tile matrix, then the object's.
        const double ma = a * world.a + b * world.c;
        const double mb = a * world.b + b * world.d;
        const double mc = cc * world.a + dd * world.c;
        const double md = cc * world.b + dd * world.d;
        const double mtx = tx * world.a + ty * world.c + world.tx;
        const double mty = tx * world.b + ty * world.d + world.ty;
        const float u0 = f(rx / texW);
        const float v0 = f(ry / texH);
        const float u1 = f((rx + rw) / texW);
        const float v1 = f((ry + rh) / texH);
        Vertex* v = out + q * 4;
        v[0] = Vertex{f(mtx), f(mty), u0, v0, cr, cg, cb, ca};
        v[1] = Vertex{f(ma * rw + mtx), f(mb * rw + mty), u1, v0, cr, cg, cb, ca};
        v[2] = Vertex{f(ma * rw + mc * rh + mtx), f(mb * rw + md * rh + mty), u1, v1, cr, cg, cb, ca};
        v[3] = Vertex{f(mc * rh + mtx), f(md * rh + mty), u0, v1, cr, cg, cb, ca};
    }
}

void Renderer::drawTriangles(const GraphicsCommand& c, const GraphicsCommand* fill, const Matrix& world,
                             const Colour& colour) {
    DrawState s;
    Colour base = colour;
    bool textured = false;
    if (fill && fill->op == GraphicsOp::BeginBitmapFill && fill->bitmap) {
        s.texture = textureOf(*fill->bitmap);
        s.sampler = (fill->smooth ? 1 : 0) | (fill->repeat ? 2 : 0);
        textured = s.texture != 0 && !c.uvtData.empty();
    }
    if (!textured) {
        s.texture = _white;
        if (fill && fill->op == GraphicsOp::BeginFill) {
            base.r *= f(((fill->color >> 16) & 0xFF) / 255.0);
            base.g *= f(((fill->color >> 8) & 0xFF) / 255.0);
            base.b *= f((fill->color & 0xFF) / 255.0);
            base.a *= f(fill->alpha);
        } else if (!fill && c.colors.empty()) {
            return;
        }
    }
    s.blend = blendOfTileFlags(c.blendMode);
    s.useOffset = colour.useOffset;
    std::copy_n(colour.offset, 4, s.offset);
    const std::size_t nv = c.vertices.size() / 2;
    const std::uint32_t first = reserveTriangles(s, c.indices.size());
    _vertices.reserve(_vertices.size() + nv);
    for (std::size_t i = 0; i < nv; ++i) {
        const double x = c.vertices[2 * i];
        const double y = c.vertices[2 * i + 1];
        float u = 0, v = 0;
        if (textured) {
            u = f(c.uvtData[i * static_cast<std::size_t>(c.uvStride)]);
            v = f(c.uvtData[i * static_cast<std::size_t>(c.uvStride) + 1]);
        }
        Colour k = base;
        if (!c.colors.empty()) {
            const std::uint32_t argb = c.colors[i];
            k.a *= f(((argb >> 24) & 0xFF) / 255.0);
            k.r *= f(((argb >> 16) & 0xFF) / 255.0);
            k.g *= f(((argb >> 8) & 0xFF) / 255.0);
            k.b *= f((argb & 0xFF) / 255.0);
        }
        _vertices.push_back(Vertex{f(world.a * x + world.c * y + world.tx),
                                   f(world.b * x + world.d * y + world.ty), u, v, k.r, k.g, k.b, k.a});
    }
    for (int i : c.indices) {
        _indices.push_back(first + static_cast<std::uint32_t>(i));
    }
}

void Renderer::flush() {
    if (_calls.empty()) {
        _vertices.clear();
        _indices.clear();
        return;
    }
    GLApi& gl = GLApi::get();
    // New storage each frame in one step: the driver hands it out while the GPU still reads the old one.
    gl.BindBuffer(GL_ARRAY_BUFFER, _vbo);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertices.size() * sizeof(Vertex)),
                  _vertices.data(), GL_STREAM_DRAW);
    if (!_indices.empty()) {
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                      static_cast<GLsizeiptr>(_indices.size() * sizeof(std::uint32_t)), _indices.data(),
                      GL_STREAM_DRAW);
    }
    std::size_t quads = 0;
    for (const DrawCall& call : _calls) {
        if (call.quads) {
            quads = std::max(quads, std::size_t{call.first + call.count} / 6);
        }
    }
    if (quads > 0) {
        ensureQuadIndices(quads);
    }
    DrawState current;
    bool first = true;
    bool quadIndices = quads > 0;
    if (!quadIndices) {
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    }
    for (const DrawCall& call : _calls) {
        const DrawState& s = call.state;
        if (call.quads != quadIndices) {
            gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, call.quads ? _quadIbo : _ibo);
            quadIndices = call.quads;
        }
        if (first || s.blend != current.blend) {
            switch (s.blend) {
            case BLEND_ADD:
                gl.BlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
                gl.BlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case BLEND_MULTIPLY:
                gl.BlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
                gl.BlendFuncSeparate(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case BLEND_SCREEN:
                gl.BlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
                gl.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_COLOR, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case BLEND_SUBTRACT:
                gl.BlendEquationSeparate(GL_FUNC_REVERSE_SUBTRACT, GL_FUNC_ADD);
                gl.BlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
                break;
            default:
                gl.BlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
                gl.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            }
        }
        if (first || s.texture != current.texture) {
            gl.BindTexture(GL_TEXTURE_2D, s.texture);
        }
        if (first || s.sampler != current.sampler) {
            gl.BindSampler(0, _samplers[s.sampler]);
        }
        if (first || s.useOffset != current.useOffset || !(s == current)) {
            gl.Uniform1i(_uUseOffset, s.useOffset ? 1 : 0);
            gl.Uniform4f(_uOffset, s.offset[0], s.offset[1], s.offset[2], s.offset[3]);
        }
        // An offset into the bound index buffer, passed as GL's pointer argument.
        const std::uintptr_t offset = std::uintptr_t{call.first} * sizeof(std::uint32_t);
        gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(call.count), GL_UNSIGNED_INT,
                        reinterpret_cast<const void*>(offset)); // NOLINT(performance-no-int-to-ptr)
        ++_drawCalls;
        current = s;
        first = false;
    }
    _calls.clear();
    _vertices.clear();
    _indices.clear();
}

std::vector<std::uint32_t> Renderer::readPixels(int x, int y, int width, int height, int viewHeight) const {
    if (width <= 0 || height <= 0) {
        return {};
    }
    GLApi& gl = GLApi::get();
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    gl.ReadPixels(x, viewHeight - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* src =
            rgba.data() + static_cast<std::size_t>(height - 1 - row) * static_cast<std::size_t>(width) * 4;
        std::uint32_t* dst = out.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
        for (int i = 0; i < width; ++i) {
            const std::uint8_t* p = src + static_cast<std::size_t>(i) * 4;
            dst[i] =
                (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
        }
    }
    return out;
}

} // namespace platform
