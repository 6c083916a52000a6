// Long by design: every GL call of the renderer lives here (uploads, program links, the replay) and nowhere
// else; building a draw list calls none.
#include "platform/render/GLBackend.h"

#include "core/QdrAssert.h"
#include "platform/core/Error.h"
#include "platform/core/Trace.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DirectRenderer.h"
#include "platform/filters/ShaderFilter.h"
#include "platform/render/GL.h"
#include "platform/render/GLApi.h"
#include "platform/render/GlslDialect.h"
#include "platform/render/TextureResidency.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace platform {

namespace {

#if defined(__EMSCRIPTEN__)
// A frame of ARGB words as RGBA bytes, rows packed.
std::vector<std::uint32_t> rgbaBytes(const std::uint32_t* argb, int width, int height, int stride) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::uint32_t* to = out.data();
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* row = argb + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        for (int x = 0; x < width; ++x) {
            // 0xFF112233 becomes 0xFF332211: alpha and green stay where they are, red and blue
            // change places.
            const std::uint32_t p = row[x];
            // Little-endian memory: the word 0xAABBGGRR lies as R, G, B, A.
            *to++ = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
        }
    }
    return out;
}
#else
// Where a sampler finds red, green, blue and alpha in a texel whose four bytes are an ARGB word's.
constexpr std::array<GLint, 4> argbSwizzle() {
    // A little-endian word 0xAARRGGBB lies in memory as B, G, R, A, so red is found in the texel's
    // third channel, the one GL calls blue. Big-endian memory holds A, R, G, B: there red sits in
    // the second channel, named green, and alpha in the first, named red.
    if constexpr (std::endian::native == std::endian::little) {
        return {GL_BLUE, GL_GREEN, GL_RED, GL_ALPHA};
    } else {
        return {GL_GREEN, GL_BLUE, GL_ALPHA, GL_RED};
    }
}
#endif

// Pixel positions on the target to clip space. The vertex colour holds straight multipliers (rgb,
// alpha); textures are premultiplied. The plain program premultiplies the colour once a vertex, so a
// fragment is one product: with rgb multipliers within 0..1 that is exact (the target clamps what
// exceeds 1). The colour-transform program passes it on straight.
// Without `colour`, the vertex colour is left out (draws of opaque white vertices).
std::string vertexShader(const char* colour) {
    // Positions count pixels from the top left with y down, while clip space has y up, hence the
    // minus. On an 800 by 600 target the point (400, 150) gives p = (0, -0.5) and ends at (0,
    // 0.5), halfway across in the upper half. uView must hold the bound target's size;
    // bindTarget() sets it.
    std::string src = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColour;
uniform vec2 uView;
out vec2 vUV;
)";
    // The argument is a GLSL expression over aColour, pasted in as it stands. Null drops the
    // output, which suits only a fragment shader that does not read vColour.
    if (colour) {
        src += "out vec4 vColour;\n";
    }
    src += R"(void main() {
    vec2 p = aPos / uView * 2.0 - 1.0;
    gl_Position = vec4(p.x, -p.y, 0.0, 1.0);
    vUV = aUV;
)";
    if (colour) {
        src += std::string("    vColour = ") + colour + ";\n";
    }
    return src + "}\n";
}

const char* kFragmentShader = R"(#version 330 core
uniform sampler2D uTexture;
in vec2 vUV;
in vec4 vColour;
out vec4 fragColour;
void main() {
    fragColour = texture(uTexture, vUV) * vColour;
}
)";

// Opaque white vertices: the texture is the colour.
const char* kSampleFragmentShader = R"(#version 330 core
uniform sampler2D uTexture;
in vec2 vUV;
out vec4 fragColour;
void main() {
    fragColour = texture(uTexture, vUV);
}
)";

// Colour transforms with offsets (or multipliers above 1) work on straight colour.
const char* kOffsetFragmentShader = R"(#version 330 core
uniform sampler2D uTexture;
uniform vec4 uOffset;
in vec2 vUV;
in vec4 vColour;
out vec4 fragColour;
void main() {
    vec4 t = texture(uTexture, vUV);
    vec3 straight = t.a > 0.0 ? t.rgb / t.a : vec3(0.0);
    float a = clamp(t.a * vColour.a + uOffset.a, 0.0, 1.0);
    vec3 c = clamp(straight * vColour.rgb + uOffset.rgb, 0.0, 1.0);
    fragColour = vec4(c * a, a);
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

// What a texture or program slot leaves behind when its bitmap or filter goes: the backend deletes them after
// its next replay, or at its end.
template <class Names>
void retire(const std::weak_ptr<Names>& retired, std::vector<GLuint> Names::*list, GLuint name) {
    // With the backend gone the lock fails and nothing is recorded, as its names die with the
    // context. Name 0 is skipped: a slot that never got a texture or program has nothing to
    // delete.
    if (const auto r = retired.lock(); r && name) {
        ((*r).*list).push_back(name);
    }
}

// Returns a shader the caller must delete. On failure it deletes the shader itself and throws with
// the compiler's log, so the caller has only its earlier objects to clean up.
GLuint compile(GLApi& gl, GLenum type, const char* source) {
    GLuint s = gl.CreateShader(type);
    const std::string text = toContextGlsl(source);
    const char* src = text.c_str();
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

// The slot an object holds for this backend (`held`), made and handed to `keep` when it holds none made by
// a live one.
template <class Slot, class Retired, class Keep>
Slot& slotIn(const std::shared_ptr<void>& held, const std::shared_ptr<Retired>& retired, Keep keep) {
    // An expired pointer means the backend that made the slot has been destroyed and its names are
    // void, so a fresh slot takes its place. The cast is unchecked: each kind of slot needs a
    // holder of its own. keep must store the pointer, since otherwise the slot dies on return and
    // the reference dangles.
    auto* slot = static_cast<Slot*>(held.get());
    if (!slot || slot->retired.expired()) {
        auto fresh = std::make_shared<Slot>();
        fresh->retired = retired;
        slot = fresh.get();
        keep(std::shared_ptr<void>(fresh, fresh.get()));
    }
    return *slot;
}

// An offset into the bound index buffer, passed as GL's pointer argument.
const void* indexOffset(std::uint32_t first) {
    const std::uintptr_t offset = std::uintptr_t{first} * sizeof(std::uint32_t);
    return reinterpret_cast<const void*>(offset); // NOLINT(performance-no-int-to-ptr)
}

// Surfaces idle for this many frames are dropped, and no more than this many idle ones are kept.
constexpr std::uint64_t kSurfaceIdleFrames = 30;
constexpr std::size_t kMaxIdleSurfaces = 8;

} // namespace

// The GL side of one shader filter, held by the filter. programOf() makes it empty, and link()
// fills in the program and its uniform locations. The destructor only hands the name over, because
// draws not yet replayed may still use the program.
struct GLBackend::FilterProgram : TextureSource::Program {
    GLuint program = 0;
    GLint uView = -1;
    GLint uImage = -1;
    GLint uResolution = -1;
    std::weak_ptr<Retired> retired;
    ~FilterProgram() { retire(retired, &Retired::programs, program); }
};

struct GLBackend::TextureSlot {
    // The texture's name, what it holds, and what its next upload does.
    TextureResidency residency;
    std::weak_ptr<Retired> retired;
    ~TextureSlot() { retire(retired, &Retired::textures, residency.texture()); }
};

GLuint GLBackend::linkProgram(const char* vertexSource, const char* fragmentSource) {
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
    // Shaders deleted while attached live on until the program goes, so the linked program is
    // unaffected and their names need not be kept.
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

// Answers 4096 while there is no context to ask, and also when the query yields nothing, so the
// result is positive in every case.
int GLBackend::maxTextureSize() {
    GLApi& gl = GLApi::get();
    // loaded() alone is not enough, as it stays true after a context has gone.
    if (!gl.loaded() || !SDL_GL_GetCurrentContext()) {
        return 4096;
    }
    GLint v = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &v);
    return v > 0 ? v : 4096;
}

// An offscreen surface must fit in a texture and under one viewport, so the smallest limit counts:
// texture 16384, renderbuffer 8192 and viewport 16384 by 16384 give 8192.
int GLBackend::surfaceSizeLimit() {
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

// Needs a current context. The entry points come first, because everything after them, linking
// included, calls through the table.
GLBackend::GLBackend() : _retired(std::make_shared<Retired>()) {
    GLApi& gl = GLApi::get();
    const char* missing = nullptr;
    if (!gl.load(&missing)) {
        throw Error(std::string("Renderer: OpenGL entry point missing: ") + (missing ? missing : "?"));
    }
    _program = linkProgram(vertexShader("vec4(aColour.rgb * aColour.a, aColour.a)").c_str(), kFragmentShader);
    _offsetProgram = linkProgram(vertexShader("aColour").c_str(), kOffsetFragmentShader);
    _sampleProgram = linkProgram(vertexShader(nullptr).c_str(), kSampleFragmentShader);
    _uView = gl.GetUniformLocation(_program, "uView");
    _uSampleView = gl.GetUniformLocation(_sampleProgram, "uView");
    // Uniform1i acts on the program in use, hence the switching. The program stores the value, so
    // setting the texture unit once is enough.
    gl.UseProgram(_sampleProgram);
    gl.Uniform1i(gl.GetUniformLocation(_sampleProgram, "uTexture"), 0);
    _uOffsetView = gl.GetUniformLocation(_offsetProgram, "uView");
    _uOffset = gl.GetUniformLocation(_offsetProgram, "uOffset");
    gl.UseProgram(_offsetProgram);
    gl.Uniform1i(gl.GetUniformLocation(_offsetProgram, "uTexture"), 0);
    gl.UseProgram(_program);
    gl.Uniform1i(gl.GetUniformLocation(_program, "uTexture"), 0);

    // A separate vertex array for render callbacks: attribute arrays they enable or repoint are
    // recorded there and do not disturb the layout set up in _vao.
    gl.GenVertexArrays(1, &_directVao);
    gl.GenVertexArrays(1, &_vao);
    gl.BindVertexArray(_vao);
    gl.GenBuffers(1, &_vbo);
    gl.GenBuffers(1, &_ibo);
    gl.GenBuffers(1, &_quadIbo);
    gl.BindBuffer(GL_ARRAY_BUFFER, _vbo);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    // DrawList::Vertex must start with two floats of position, two of UV and four of colour, which
    // puts them at bytes 0, 8 and 16. Each pointer remembers the buffer bound at this moment,
    // _vbo, so replay() can refill that buffer without setting the pointers again.
    const auto stride = static_cast<GLsizei>(sizeof(DrawList::Vertex));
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
    // Bit 0 of the index picks smoothing, bit 1 repeating: 0 is nearest and clamped, 3 is linear
    // and repeated. A draw's sampler number indexes this array directly, so it must stay within
    // 0..3.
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

// The context must still be current here, since the names are deleted through it.
GLBackend::~GLBackend() {
    GLApi& gl = GLApi::get();
    for (auto& s : _surfaces) {
        gl.DeleteFramebuffers(1, &s->fbo);
        gl.DeleteTextures(1, &s->texture);
    }
    gl.DeleteTextures(1, &_white);
    // Comes before the list itself is released; slots destroyed after that find it expired and
    // delete nothing.
    deleteRetired();
    gl.DeleteSamplers(4, _samplers);
    gl.DeleteBuffers(1, &_vbo);
    gl.DeleteBuffers(1, &_ibo);
    gl.DeleteBuffers(1, &_quadIbo);
    gl.DeleteVertexArrays(1, &_vao);
    gl.DeleteVertexArrays(1, &_directVao);
    gl.DeleteProgram(_program);
    gl.DeleteProgram(_offsetProgram);
    gl.DeleteProgram(_sampleProgram);
    // Textures and programs still held by bitmaps and filters die with the context.
    _retired.reset();
}

std::uint32_t GLBackend::textureOf(BitmapData& bitmap) {
    return textureOf(bitmap, TexturePixels());
}

// Returns 0 for a bitmap that is disposed or empty. The name holds only until the bitmap's next
// upload, which makes a new one, so ask again rather than keep it. The pixels in ready are used
// only when the texture is out of date.
std::uint32_t GLBackend::textureOf(BitmapData& bitmap, TexturePixels ready) {
    TextureResidency* residency = residencyOf(bitmap);
    if (!residency) {
        return 0;
    }
    if (!residency->current(bitmap)) {
        // The same staged update a frame's walk makes, carried out at once.
        DrawList once;
        once.stageTexture(bitmap, *residency, std::move(ready));
        once.carryOut(*this);
    }
    return residency->texture();
}

TextureResidency* GLBackend::residencyOf(const BitmapData& bitmap) {
    if (bitmap.isDisposed() || bitmap.get_width() <= 0 || bitmap.get_height() <= 0) {
        return nullptr;
    }
    return &slotIn<TextureSlot>(bitmap.get_textureSlot(), _retired, [&](std::shared_ptr<void> slot) {
                bitmap.set_textureSlot(std::move(slot));
            }).residency;
}

// The name in held is queued for deletion here, so the caller must go over to the returned one.
std::uint32_t GLBackend::upload(std::uint32_t held, const TextureResidency::Upload& up,
                                const std::uint32_t* argb, int stride) {
    GLApi& gl = GLApi::get();
    const TexelFrame& frame = up.frame;
    // Every upload into a name of its own: writing over a texture that draws of the frame before still read
    // would have the driver wait for them (the splash's frames that re-render their text: the longest frame
    // up to the menu).
    if (held) {
        // Lives until the frame is drawn.
        _retired->textures.push_back(held);
    }
    GLuint texture = 0;
    gl.GenTextures(1, &texture);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    // Only the frame's part of the bitmap goes up: with a stride of 256, a frame at (4, 2) starts
    // at word 2 * 256 + 4 = 516.
    const std::uint32_t* first = argb + static_cast<std::size_t>(frame.y) * static_cast<std::size_t>(stride) +
                                 static_cast<std::size_t>(frame.x);
#if defined(__EMSCRIPTEN__)
    // WebGL 2 has neither BGRA uploads nor swizzled samplers: the texels go up in RGBA byte order.
    const std::vector<std::uint32_t> rgba = rgbaBytes(first, frame.width, frame.height, stride);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, frame.width, frame.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                  rgba.data());
#else
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, frame.width == stride ? 0 : stride);
    // The ARGB words go in as they lie in memory, four bytes a texel, and the sampler puts the channels
    // back in order: Mesa copies such an upload straight, where it rearranges every texel's bytes of a
    // GL_BGRA one into its RGBA8 storage, at a sixth of the speed. These textures are only ever sampled.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, frame.width, frame.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, first);
    gl.TexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, argbSwizzle().data());
#endif
    // There is one level only. Without this limit the texture would be incomplete under its
    // default minifying filter, which wants mipmaps, whenever no sampler object overrides that
    // filter.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Row length is context state and would skew the next upload made by other code.
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return texture;
}

// Only finds or makes the slot; nothing is compiled until link() is called with it.
TextureSource::Program& GLBackend::programOf(const ShaderFilter& filter) {
    return slotIn<FilterProgram>(filter.get_programSlot(), _retired, [&](std::shared_ptr<void> slot) {
        filter.set_programSlot(std::move(slot));
    });
}

// The program must come from programOf(), as the cast is unchecked. A source that does not
// convert, compile or link costs a warning and sets Failed; the Error stops here and the frame
// goes on.
void GLBackend::link(const ShaderFilter& filter, Program& program) {
    auto& p = static_cast<FilterProgram&>(program);
    try {
        const std::string fragment = toCoreGlsl(filter.get_fragmentSource(), true);
        p.program = linkProgram(kFilterVertexShader, fragment.c_str());
    } catch (const Error& e) {
        Trace::warn(std::string("ShaderFilter: drawn unfiltered: ") + e.what());
        p.status = Program::Status::Failed;
        return;
    }
    GLApi& gl = GLApi::get();
    // A uniform that the filter's source lacks, or that the linker drops as unused, gets location
    // -1, and GL ignores values sent there.
    p.uView = gl.GetUniformLocation(p.program, "uView");
    p.uImage = gl.GetUniformLocation(p.program, "uImage0");
    p.uResolution = gl.GetUniformLocation(p.program, "uResolution");
    p.status = Program::Status::Linked;
}

// Call before each replay to free the surfaces for reuse. Those still marked from the frame before
// would be passed over by surface(), which would then make new ones.
void GLBackend::beginFrame() {
    ++_frame;
    for (auto& s : _surfaces) {
        s->inUse = false;
    }
}

// Puts the top of the target stack into effect: framebuffer, viewport, clip, and the view size in
// all three programs. It ends with _program in use, and replay() counts on that after a push or a
// pop.
void GLBackend::bindTarget() {
    GLApi& gl = GLApi::get();
    const Target& t = _targets.back();
    gl.BindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    gl.Viewport(0, 0, t.width, t.height);
    if (t.clip.on) {
        gl.Enable(GL_SCISSOR_TEST);
        // Clips count y from the top, GL from the bottom: on a target 600 high, a clip at y 100
        // with height 200 starts at 600 - 100 - 200 = 300.
        gl.Scissor(t.clip.x, t.height - t.clip.y - t.clip.height, t.clip.width, t.clip.height);
    } else {
        gl.Disable(GL_SCISSOR_TEST);
    }
    gl.UseProgram(_offsetProgram);
    gl.Uniform2f(_uOffsetView, static_cast<float>(t.width), static_cast<float>(t.height));
    gl.UseProgram(_sampleProgram);
    gl.Uniform2f(_uSampleView, static_cast<float>(t.width), static_cast<float>(t.height));
    gl.UseProgram(_program);
    gl.Uniform2f(_uView, static_cast<float>(t.width), static_cast<float>(t.height));
}

void GLBackend::applyBlend(DrawList::Blend blend) {
    GLApi& gl = GLApi::get();
    switch (blend) {
    case DrawList::BLEND_ADD:
        gl.BlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
        gl.BlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case DrawList::BLEND_MULTIPLY:
        // Source 0.25 at alpha 0.5 over 0.8 gives 0.25 * 0.8 + 0.8 * (1 - 0.5) = 0.6, halfway
        // between 0.8 and the full product 0.5 * 0.8 = 0.4.
        gl.BlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
        gl.BlendFuncSeparate(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case DrawList::BLEND_SCREEN:
        gl.BlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
        gl.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_COLOR, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case DrawList::BLEND_SUBTRACT:
        // Reversed, so the source is taken away from the target: 0.8 less 0.3 leaves 0.5, and a
        // result below 0 is clamped. The target's alpha stays as it is.
        gl.BlendEquationSeparate(GL_FUNC_REVERSE_SUBTRACT, GL_FUNC_ADD);
        gl.BlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
        break;
    default:
        gl.BlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
        gl.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    }
}

// Runs in stages: staged uploads and links, the frame's surfaces, clearing, vertex and index
// upload, then the commands in order. The size given applies both to the screen and to a
// framebuffer the caller left bound.
void GLBackend::replay(DrawList& list, int width, int height, std::uint32_t clearRGB) {
    // What the walk staged first, so that every name the draws take is known.
    list.carryOut(*this);
    GLApi& gl = GLApi::get();
    GLint captured = 0;
    // Read before surfaces are requested, because making one rebinds the framebuffer.
    gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &captured);
    _frameWidth = std::max(width, 1);
    _frameHeight = std::max(height, 1);
    _frameSurfaces.clear();
    for (const auto& [w, h] : list.surfaces()) {
        OffscreenSurface& s = surface(w, h);
        // Marked at once, so that a second request for the same size gets another surface.
        // Commands refer to surfaces by their position in _frameSurfaces, so the order of the list
        // must be kept.
        s.inUse = true;
        s.lastUsed = _frame;
        _frameSurfaces.push_back(&s);
    }
    gl.BindVertexArray(_vao);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.Enable(GL_BLEND);
    gl.ActiveTexture(GL_TEXTURE0);
    _targets.assign(1, Target{0, _frameWidth, _frameHeight, {}});
    bindTarget();
    gl.ClearColor(static_cast<float>(((clearRGB >> 16) & 0xFF) / 255.0),
                  static_cast<float>(((clearRGB >> 8) & 0xFF) / 255.0),
                  static_cast<float>((clearRGB & 0xFF) / 255.0), 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    // A framebuffer bound by the caller receives the frame in place of the screen, which has been
    // cleared all the same.
    if (captured > 0) {
        _targets.assign(1, Target{static_cast<GLuint>(captured), _frameWidth, _frameHeight, {}});
        bindTarget();
        gl.Clear(GL_COLOR_BUFFER_BIT);
    }

    const std::vector<DrawList::Command>& commands = list.commands();
    if (!commands.empty()) {
        // New storage each frame in one step: the driver hands it out while the GPU still reads the old one.
        gl.BindBuffer(GL_ARRAY_BUFFER, _vbo);
        gl.BufferData(GL_ARRAY_BUFFER,
                      static_cast<GLsizeiptr>(list.vertices().size() * sizeof(DrawList::Vertex)),
                      list.vertices().data(), GL_STREAM_DRAW);
        if (!list.indices().empty()) {
            gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
            gl.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                          static_cast<GLsizeiptr>(list.indices().size() * sizeof(std::uint32_t)),
                          list.indices().data(), GL_STREAM_DRAW);
        }
        std::size_t quads = 0;
        for (const DrawList::Command& c : commands) {
            if (c.quads) {
                // Six indices make a quad: a draw of 6 from index 12 reads up to 18, so three
                // quads must be in the shared buffer.
                quads = std::max(quads, std::size_t{c.first + c.count} / 6);
            }
        }
        ensureQuadIndices(quads);
    }
    // State the GL holds now, sent again only when a draw needs another; `fresh` after anything that
    // changed it behind the draws' back.
    DrawList::State current;
    bool fresh = true;
    bool blending = true;
    auto blend = [&](bool on) {
        if (on != blending) {
            on ? gl.Enable(GL_BLEND) : gl.Disable(GL_BLEND);
            blending = on;
        }
    };
    // 0 matches neither index buffer, so the first draw binds its own, whatever the uploads above
    // left bound.
    GLuint boundIndices = 0;
    GLuint boundProgram = _program;
    for (const DrawList::Command& c : commands) {
        switch (c.op) {
        case DrawList::Op::Draw: {
            std::uint32_t first = c.first;
            std::uint32_t count = c.count;
            if (c.cover) {
                // Under the clip's scissor, if any.
                gl.ClearColor(c.coverColour[0], c.coverColour[1], c.coverColour[2], c.coverColour[3]);
                gl.Clear(GL_COLOR_BUFFER_BIT);
                // The clear stands in for the draw's leading quad: 18 indices from 12 become 12
                // from 18. If that quad was all there was, no draw state has been sent and current
                // stays valid.
                first += 6;
                count -= 6;
                if (count == 0) {
                    break;
                }
            }
            const DrawList::State& s = c.state;
            const GLuint indices = c.quads ? _quadIbo : _ibo;
            if (indices != boundIndices) {
                gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
                boundIndices = indices;
            }
            const GLuint program = s.useOffset ? _offsetProgram : c.tinted ? _program : _sampleProgram;
            if (program != boundProgram) {
                gl.UseProgram(program);
                boundProgram = program;
            }
            // Blending a fully opaque source the normal way leaves just the source, s + d * (1 -
            // 1), so it can be switched off. A tint, an offset or another blend mode breaks that
            // equality.
            blend(!c.opaque || c.tinted || s.useOffset || s.blend != DrawList::BLEND_NORMAL);
            if (fresh || s.blend != current.blend) {
                applyBlend(s.blend);
            }
            if (fresh || s.texture != current.texture) {
                // With the SURFACE_TEXTURE bit set, the remaining bits index this frame's
                // surfaces; otherwise the list resolves the number to a texture name.
                const GLuint texture = (s.texture & DrawList::SURFACE_TEXTURE)
                                           ? _frameSurfaces[s.texture & ~DrawList::SURFACE_TEXTURE]->texture
                                           : list.textureName(s.texture);
                if (!texture) {
                    unresolved("a draw's texture");
                }
                gl.BindTexture(GL_TEXTURE_2D, texture);
            }
            if (fresh || s.sampler != current.sampler) {
                gl.BindSampler(0, _samplers[s.sampler]);
            }
            if (s.useOffset && (fresh || !(s == current))) {
                gl.Uniform4f(_uOffset, s.offset[0], s.offset[1], s.offset[2], s.offset[3]);
            }
            gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT, indexOffset(first));
            current = s;
            fresh = false;
            break;
        }
        case DrawList::Op::Push: {
            const OffscreenSurface& s = *_frameSurfaces[c.surface];
            // The new target has no clip, so bindTarget() turns the scissor off and the clear
            // reaches the whole surface, wiping what an earlier use left.
            _targets.push_back(Target{s.fbo, s.width, s.height, {}});
            bindTarget();
            gl.ClearColor(0, 0, 0, 0);
            gl.Clear(GL_COLOR_BUFFER_BIT);
            boundProgram = _program;
            break;
        }
        case DrawList::Op::Pop:
            // Binding the outer target again also brings back its own clip, kept in its Target.
            _targets.pop_back();
            bindTarget();
            boundProgram = _program;
            break;
        case DrawList::Op::Scissor: {
            Target& t = _targets.back();
            // Recorded as well as sent, so that bindTarget() can apply it again after a nested
            // surface or a callback.
            t.clip = DrawList::Clip{true, c.x, c.y, c.width, c.height};
            gl.Enable(GL_SCISSOR_TEST);
            gl.Scissor(t.clip.x, t.height - t.clip.y - t.clip.height, t.clip.width, t.clip.height);
            break;
        }
        case DrawList::Op::NoScissor:
            _targets.back().clip.on = false;
            gl.Disable(GL_SCISSOR_TEST);
            break;
        case DrawList::Op::Filter:
            // drawFilter() counts on blending being on and on the quad index buffer being bound.
            blend(true);
            if (boundIndices != _quadIbo) {
                gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _quadIbo);
                boundIndices = _quadIbo;
            }
            drawFilter(*static_cast<const FilterProgram*>(c.program), _frameSurfaces[c.surface]->texture,
                       c.first);
            boundProgram = _program;
            fresh = true;
            break;
        case DrawList::Op::Callback:
            runCallback(list.callbacks()[c.callback]);
            blending = true;
            boundProgram = _program;
            boundIndices = 0;
            fresh = true;
            break;
        }
    }
    _targets.clear();
    blend(true);
    gl.Disable(GL_SCISSOR_TEST);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    // Trimming and deleting wait until the last draw is issued: the commands read these surfaces,
    // and may read textures retired since the list was built.
    trimSurfaces();
    deleteRetired();
}

void GLBackend::unresolved(const char* what) {
    QDR_ASSERT(false,
               "Renderer: every texture a draw reads is resolved once the list's updates are carried out");
    Trace::warn(std::string("Renderer: ") + what + " is not resolved; drawn with no texture");
}

void GLBackend::deleteRetired() {
    GLApi& gl = GLApi::get();
    if (!_retired->textures.empty()) {
        gl.DeleteTextures(static_cast<GLsizei>(_retired->textures.size()), _retired->textures.data());
        _retired->textures.clear();
    }
    for (const GLuint program : _retired->programs) {
        gl.DeleteProgram(program);
    }
    _retired->programs.clear();
}

void GLBackend::drawFilter(const FilterProgram& p, GLuint texture, std::uint32_t first) {
    GLApi& gl = GLApi::get();
    const Target& t = _targets.back();
    if (p.status == Program::Status::Linked) {
        gl.UseProgram(p.program);
        gl.Uniform2f(p.uView, static_cast<float>(t.width), static_cast<float>(t.height));
        gl.Uniform1i(p.uImage, 0);
        gl.Uniform2f(p.uResolution, static_cast<float>(t.width), static_cast<float>(t.height));
    } else {
        // Asked for in this walk and failed to link before the replay: the surface goes through as it is
        // (later walks leave the filter out).
        gl.UseProgram(_sampleProgram);
    }
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.BindSampler(0, _samplers[0]);
    applyBlend(DrawList::BLEND_NORMAL);
    gl.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, indexOffset(first));
    gl.UseProgram(_program);
}

// Hands the context to the callback in a neutral state: no blending, sampler, texture, program or
// array buffer, and a vertex array of its own. Framebuffer, viewport and scissor stay those of the
// current target.
void GLBackend::runCallback(const DrawList::Direct& direct) {
    const DirectRenderer::RenderFunction& render = direct.object->get_render();
    if (!render) {
        return;
    }
    GLApi& gl = GLApi::get();
    const Target current = _targets.back();
    gl.Disable(GL_BLEND);
    gl.BindSampler(0, 0);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.UseProgram(0);
    gl.BindVertexArray(_directVao);
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    // Whatever the callback does, the list goes on drawing with the backend's own state.
    struct Restore {
        GLBackend& b;
        GLApi& gl;
        Target current;
        // A destructor, so the state comes back also when the callback throws.
        ~Restore() {
            // Asked before bindTarget() binds one: a callback that leaves another framebuffer
            // bound sends the following draws of this level into it. That target then gets the
            // frame's size and no clip.
            GLint bound = 0;
            gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
            // The vertex array brings back the attribute layout and its index buffer; the array
            // buffer binding is not part of it and is restored separately.
            gl.BindVertexArray(b._vao);
            gl.BindBuffer(GL_ARRAY_BUFFER, b._vbo);
            gl.ActiveTexture(GL_TEXTURE0);
            gl.Disable(GL_DEPTH_TEST);
            gl.Disable(GL_CULL_FACE);
            gl.Enable(GL_BLEND);
            if (static_cast<GLuint>(bound) != current.fbo) {
                b._targets.back() =
                    Target{static_cast<GLuint>(std::max(bound, 0)), b._frameWidth, b._frameHeight, {}};
            }
            b.bindTarget();
        }
    } restore{*this, gl, current};
    render(direct.area);
}

// The indices depend only on a quad's number, not on the frame, so they are uploaded when the
// buffer must grow and reused otherwise.
void GLBackend::ensureQuadIndices(std::size_t quads) {
    if (quads <= _quadIboQuads) {
        return;
    }
    GLApi& gl = GLApi::get();
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _quadIbo);
    // At least doubles, so a slowly growing scene does not upload afresh each frame: from 1024, a
    // need of 1500 gives 2048 and a need of 5000 gives 5000.
    _quadIboQuads = std::max({quads, _quadIboQuads * 2, std::size_t{1024}});
    std::vector<std::uint32_t> idx;
    DrawList::appendQuadIndices(idx, 0, _quadIboQuads);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)),
                  idx.data(), GL_STATIC_DRAW);
}

// Reuses only an exact match in size. The caller must set inUse before asking again, or it gets
// the same surface twice. The pixels of a new surface are undefined until it is cleared.
GLBackend::OffscreenSurface& GLBackend::surface(int width, int height) {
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
    const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        gl.DeleteFramebuffers(1, &s->fbo);
        gl.DeleteTextures(1, &s->texture);
        throw Error("Renderer: offscreen framebuffer incomplete");
    }
    // Each surface is held by its own pointer, so growing this vector does not move those that
    // _frameSurfaces already points to.
    _surfaces.push_back(std::move(s));
    return *_surfaces.back();
}

// May destroy surfaces that _frameSurfaces points to, so it must follow the draws; replay()
// rebuilds that list before using it again.
void GLBackend::trimSurfaces() {
    // Most recently used first; then drop what idled too long and whatever passes the count.
    std::stable_sort(_surfaces.begin(), _surfaces.end(),
                     [](const auto& a, const auto& b) { return a->lastUsed > b->lastUsed; });
    GLApi& gl = GLApi::get();
    std::size_t kept = 0;
    for (auto& s : _surfaces) {
        // With room under the count, a surface last used in frame 100 is still kept in frame 130
        // and goes in frame 131. The newest come first, so the count drops those unused longest.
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

std::vector<std::pair<int, int>> GLBackend::offscreenSurfaceSizes() const {
    std::vector<std::pair<int, int>> sizes;
    for (const auto& s : _surfaces) {
        sizes.emplace_back(s->width, s->height);
    }
    return sizes;
}

// Takes a rectangle measured from the top left and returns ARGB words, top row first; an empty
// rectangle gives an empty result. It reads the screen and leaves it bound. viewHeight is the
// screen's height in pixels, needed to turn y around.
std::vector<std::uint32_t> GLBackend::readPixels(int x, int y, int width, int height, int viewHeight) const {
    if (width <= 0 || height <= 0) {
        return {};
    }
    GLApi& gl = GLApi::get();
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // In a view 600 high, 20 rows from y 10 start at GL row 600 - 10 - 20 = 570.
    gl.ReadPixels(x, viewHeight - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row) {
        // GL delivers the bottom row first: of 20 rows, the top one is read from row 19.
        const std::uint8_t* src =
            rgba.data() + static_cast<std::size_t>(height - 1 - row) * static_cast<std::size_t>(width) * 4;
        std::uint32_t* dst = out.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
        for (int i = 0; i < width; ++i) {
            const std::uint8_t* p = src + static_cast<std::size_t>(i) * 4;
            // The bytes 0x11, 0x22, 0x33, 0xFF, in the order R, G, B, A, become the word
            // 0xFF112233.
            dst[i] =
                (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
        }
    }
    return out;
}

} // namespace platform
