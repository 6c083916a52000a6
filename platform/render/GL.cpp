/*
 * Carries the GL class's calls to the loaded OpenGL entry points, converting int arguments to GL
 * types on the way. Every method looks the entry points up again through one helper, which gives
 * null until they are loaded and a context is current. Without them a call does nothing and a
 * query returns a neutral value: 0, -1, NO_ERROR or a fixed message. No state is kept here;
 * bindings, the program in use and errors live in the context, so callers must bind an object
 * before the calls that act on it.
 */
#include "platform/render/GL.h"

#include "platform/render/GLApi.h"
#include "platform/render/GlslDialect.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

namespace platform {

// The methods cast these constants straight to GL enums with no translation table, so each value
// must equal the one in the platform's headers. A mismatch stops the build here instead of sending
// a wrong enum at run time.
static_assert(GL::NO_ERROR == GL_NO_ERROR &&
              GL::INVALID_FRAMEBUFFER_OPERATION == GL_INVALID_FRAMEBUFFER_OPERATION);
static_assert(GL::TRIANGLES == GL_TRIANGLES && GL::DEPTH_BUFFER_BIT == GL_DEPTH_BUFFER_BIT &&
              GL::COLOR_BUFFER_BIT == GL_COLOR_BUFFER_BIT);
static_assert(GL::TEXTURE_2D == GL_TEXTURE_2D && GL::UNSIGNED_BYTE == GL_UNSIGNED_BYTE &&
              GL::FLOAT == GL_FLOAT && GL::RGB == GL_RGB && GL::RGBA == GL_RGBA);
static_assert(GL::LINEAR == GL_LINEAR && GL::NEAREST == GL_NEAREST &&
              GL::TEXTURE_MAG_FILTER == GL_TEXTURE_MAG_FILTER &&
              GL::TEXTURE_MIN_FILTER == GL_TEXTURE_MIN_FILTER && GL::TEXTURE_WRAP_S == GL_TEXTURE_WRAP_S &&
              GL::TEXTURE_WRAP_T == GL_TEXTURE_WRAP_T && GL::CLAMP_TO_EDGE == GL_CLAMP_TO_EDGE);
static_assert(GL::DEPTH_COMPONENT16 == GL_DEPTH_COMPONENT16 && GL::TEXTURE0 == GL_TEXTURE0 &&
              GL::ARRAY_BUFFER == GL_ARRAY_BUFFER && GL::STATIC_DRAW == GL_STATIC_DRAW);
static_assert(GL::FRAGMENT_SHADER == GL_FRAGMENT_SHADER && GL::VERTEX_SHADER == GL_VERTEX_SHADER &&
              GL::COMPILE_STATUS == GL_COMPILE_STATUS && GL::LINK_STATUS == GL_LINK_STATUS &&
              GL::VALIDATE_STATUS == GL_VALIDATE_STATUS);
static_assert(GL::FRAMEBUFFER_COMPLETE == GL_FRAMEBUFFER_COMPLETE &&
              GL::FRAMEBUFFER_INCOMPLETE_ATTACHMENT == GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT &&
              GL::FRAMEBUFFER_UNSUPPORTED == GL_FRAMEBUFFER_UNSUPPORTED &&
              GL::COLOR_ATTACHMENT0 == GL_COLOR_ATTACHMENT0 && GL::DEPTH_ATTACHMENT == GL_DEPTH_ATTACHMENT &&
              GL::FRAMEBUFFER == GL_FRAMEBUFFER && GL::RENDERBUFFER == GL_RENDERBUFFER);

namespace {

// Returned in place of an info log, so a caller that prints the log after a failed compile or link
// shows this reason and not an empty string.
constexpr const char* kNoContext = "no OpenGL context";

// Loaded entry points alone are not enough: SDL is also asked for the context current on the
// calling thread. The result is fetched per call and not cached, because a context can be made
// current or released between two calls.
GLApi* api() {
    GLApi& gl = GLApi::get();
    return gl.loaded() && SDL_GL_GetCurrentContext() ? &gl : nullptr;
}

// Nothing for location -1 (no such uniform), which GL ignores: the browser's binding stops the program on
// it when the program in use never linked.
GLApi* uniformApi(int location) {
    return location < 0 ? nullptr : api();
}

// For enum arguments only. Parameters GL itself declares as signed, such as the internal format of
// a texture or the value of a texture parameter, are passed without it.
GLenum e(int v) {
    return static_cast<GLenum>(v);
}

// Shared by shaders and programs, whose query functions have the same shape; the caller passes the
// matching pair.
template <class GetLength, class GetLog>
std::string infoLog(GLuint object, GetLength getLength, GetLog getLog) {
    // GL counts the terminating null in this length and reports 0 when there is no log. Starting
    // at 0 also covers a query that fails and writes nothing.
    GLint length = 0;
    getLength(object, GL_INFO_LOG_LENGTH, &length);
    // At least one byte, so there is room for the terminator even when the length is 0.
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    getLog(object, static_cast<GLsizei>(log.size()), nullptr, log.data());
    // Drops the terminator and any unused tail: for the log "error" GL reports 6, the buffer holds
    // 6 characters and the string ends up with 5.
    log.resize(std::strlen(log.c_str()));
    // Logs often end in a newline. The cast is needed because isspace is undefined for negative
    // char values.
    while (!log.empty() && std::isspace(static_cast<unsigned char>(log.back()))) {
        log.pop_back();
    }
    return log;
}

} // namespace

bool GL::hasContext() {
    return api() != nullptr;
}

GLShader GL::createShader(int type) {
    GLApi* gl = api();
    return gl ? gl->CreateShader(e(type)) : 0;
}

void GL::shaderSource(GLShader shader, const std::string& source) {
    if (GLApi* gl = api()) {
        // The source is rewritten for the current context's GLSL dialect first. The string must
        // stay alive until the call below returns; GL then has its own copy.
        const std::string forContext = toContextGlsl(source);
        const char* text = forContext.c_str();
        const auto length = static_cast<GLint>(forContext.size());
        gl->ShaderSource(shader, 1, &text, &length);
    }
}

void GL::compileShader(GLShader shader) {
    if (GLApi* gl = api()) {
        gl->CompileShader(shader);
    }
}

int GL::getShaderParameter(GLShader shader, int pname) {
    // Stays 0 without a context or when GL rejects the query, so a COMPILE_STATUS check reads as
    // failed.
    GLint v = 0;
    if (GLApi* gl = api()) {
        gl->GetShaderiv(shader, e(pname), &v);
    }
    return v;
}

std::string GL::getShaderInfoLog(GLShader shader) {
    GLApi* gl = api();
    return gl ? infoLog(shader, gl->GetShaderiv, gl->GetShaderInfoLog) : kNoContext;
}

// GL only marks a shader that is still attached to a program; it is freed once detached or once
// the program goes.
void GL::deleteShader(GLShader shader) {
    if (GLApi* gl = api()) {
        gl->DeleteShader(shader);
    }
}

GLProgram GL::createProgram() {
    GLApi* gl = api();
    return gl ? gl->CreateProgram() : 0;
}

void GL::attachShader(GLProgram program, GLShader shader) {
    if (GLApi* gl = api()) {
        gl->AttachShader(program, shader);
    }
}

void GL::linkProgram(GLProgram program) {
    if (GLApi* gl = api()) {
        gl->LinkProgram(program);
    }
}

int GL::getProgramParameter(GLProgram program, int pname) {
    GLint v = 0;
    if (GLApi* gl = api()) {
        gl->GetProgramiv(program, e(pname), &v);
    }
    return v;
}

std::string GL::getProgramInfoLog(GLProgram program) {
    GLApi* gl = api();
    return gl ? infoLog(program, gl->GetProgramiv, gl->GetProgramInfoLog) : kNoContext;
}

void GL::useProgram(GLProgram program) {
    if (GLApi* gl = api()) {
        gl->UseProgram(program);
    }
}

int GL::getAttribLocation(GLProgram program, const std::string& name) {
    GLApi* gl = api();
    return gl ? gl->GetAttribLocation(program, name.c_str()) : -1;
}

int GL::getUniformLocation(GLProgram program, const std::string& name) {
    GLApi* gl = api();
    // Program 0 is what createProgram returns on failure. Stopping here keeps the link query below
    // from raising a GL error. The resulting -1 makes the uniform setters do nothing.
    if (!gl || program == 0) {
        return -1;
    }
    // A program never linked (a shader of it did not compile) has no uniforms: desktop GL answers -1,
    // the browser's binding stops the program instead.
    GLint linked = 0;
    gl->GetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked ? gl->GetUniformLocation(program, name.c_str()) : -1;
}

// Sets the uniform in the program in use, so useProgram comes first. A sampler takes the unit's
// index here, 0 for TEXTURE0, while activeTexture takes the enum.
void GL::uniform1i(int location, int v) {
    if (GLApi* gl = uniformApi(location)) {
        gl->Uniform1i(location, v);
    }
}

void GL::uniform1f(int location, float v) {
    if (GLApi* gl = uniformApi(location)) {
        gl->Uniform1f(location, v);
    }
}

void GL::uniform2f(int location, float x, float y) {
    if (GLApi* gl = uniformApi(location)) {
        gl->Uniform2f(location, x, y);
    }
}

GLBuffer GL::createBuffer() {
    GLuint b = 0;
    if (GLApi* gl = api()) {
        gl->GenBuffers(1, &b);
    }
    return b;
}

void GL::bindBuffer(int target, GLBuffer buffer) {
    if (GLApi* gl = api()) {
        gl->BindBuffer(e(target), buffer);
    }
}

// Replaces the whole store of the buffer bound to the target. The size is in bytes: 6 floats give
// 24.
void GL::bufferData(int target, std::span<const float> data, int usage) {
    if (GLApi* gl = api()) {
        gl->BufferData(e(target), static_cast<GLsizeiptr>(data.size_bytes()), data.data(), e(usage));
    }
}

void GL::enableVertexAttribArray(int index) {
    GLApi* gl = api();
    // getAttribLocation gives -1 for an attribute that is absent; cast to unsigned it would become
    // a huge index that GL rejects with an error.
    if (gl && index >= 0) {
        gl->EnableVertexAttribArray(static_cast<GLuint>(index));
    }
}

void GL::disableVertexAttribArray(int index) {
    GLApi* gl = api();
    if (gl && index >= 0) {
        gl->DisableVertexAttribArray(static_cast<GLuint>(index));
    }
}

// Records the buffer bound to ARRAY_BUFFER at this moment, so bindBuffer must come first. Stride
// and offset are in bytes, and a negative offset is taken as 0.
void GL::vertexAttribPointer(int index, int size, int type, bool normalized, int stride, int offset) {
    GLApi* gl = api();
    if (gl && index >= 0) {
        // GL takes the offset into the bound buffer as its pointer argument.
        gl->VertexAttribPointer(static_cast<GLuint>(index), size, e(type), normalized ? GL_TRUE : GL_FALSE,
                                stride,
                                reinterpret_cast<const void*>(static_cast<std::uintptr_t>(
                                    std::max(offset, 0)))); // NOLINT(performance-no-int-to-ptr)
    }
}

void GL::drawArrays(int mode, int first, int count) {
    if (GLApi* gl = api()) {
        gl->DrawArrays(e(mode), first, count);
    }
}

GLTexture GL::createTexture() {
    GLuint t = 0;
    if (GLApi* gl = api()) {
        gl->GenTextures(1, &t);
    }
    return t;
}

void GL::deleteTexture(GLTexture texture) {
    if (GLApi* gl = api()) {
        gl->DeleteTextures(1, &texture);
    }
}

void GL::bindTexture(int target, GLTexture texture) {
    if (GLApi* gl = api()) {
        gl->BindTexture(e(target), texture);
    }
}

void GL::activeTexture(int unit) {
    if (GLApi* gl = api()) {
        gl->ActiveTexture(e(unit));
    }
}

// The null data pointer allocates storage without filling it, so the texels are undefined until
// something is drawn or uploaded into them.
void GL::texImage2D(int target, int level, int internalFormat, int width, int height, int border, int format,
                    int type) {
    if (GLApi* gl = api()) {
        gl->TexImage2D(e(target), level, internalFormat, width, height, border, e(format), e(type), nullptr);
    }
}

void GL::texParameteri(int target, int pname, int value) {
    if (GLApi* gl = api()) {
        gl->TexParameteri(e(target), e(pname), value);
    }
}

GLFramebuffer GL::createFramebuffer() {
    GLuint f = 0;
    if (GLApi* gl = api()) {
        gl->GenFramebuffers(1, &f);
    }
    return f;
}

void GL::bindFramebuffer(int target, GLFramebuffer framebuffer) {
    if (GLApi* gl = api()) {
        gl->BindFramebuffer(e(target), framebuffer);
    }
}

int GL::checkFramebufferStatus(int target) {
    GLApi* gl = api();
    // The 0 given without a context differs from FRAMEBUFFER_COMPLETE, so a completeness check
    // fails then.
    return gl ? static_cast<int>(gl->CheckFramebufferStatus(e(target))) : 0;
}

void GL::framebufferTexture2D(int target, int attachment, int textarget, GLTexture texture, int level) {
    if (GLApi* gl = api()) {
        gl->FramebufferTexture2D(e(target), e(attachment), e(textarget), texture, level);
    }
}

GLRenderbuffer GL::createRenderbuffer() {
    GLuint r = 0;
    if (GLApi* gl = api()) {
        gl->GenRenderbuffers(1, &r);
    }
    return r;
}

void GL::deleteRenderbuffer(GLRenderbuffer renderbuffer) {
    if (GLApi* gl = api()) {
        gl->DeleteRenderbuffers(1, &renderbuffer);
    }
}

void GL::bindRenderbuffer(int target, GLRenderbuffer renderbuffer) {
    if (GLApi* gl = api()) {
        gl->BindRenderbuffer(e(target), renderbuffer);
    }
}

// Allocates for the renderbuffer currently bound to the target, not for one passed in.
void GL::renderbufferStorage(int target, int internalFormat, int width, int height) {
    if (GLApi* gl = api()) {
        gl->RenderbufferStorage(e(target), e(internalFormat), width, height);
    }
}

void GL::framebufferRenderbuffer(int target, int attachment, int renderbufferTarget,
                                 GLRenderbuffer renderbuffer) {
    if (GLApi* gl = api()) {
        gl->FramebufferRenderbuffer(e(target), e(attachment), e(renderbufferTarget), renderbuffer);
    }
}

void GL::viewport(int x, int y, int width, int height) {
    if (GLApi* gl = api()) {
        gl->Viewport(x, y, width, height);
    }
}

void GL::clear(int mask) {
    if (GLApi* gl = api()) {
        gl->Clear(static_cast<GLbitfield>(mask));
    }
}

void GL::enable(int capability) {
    GLApi* gl = api();
    // TEXTURE_2D is a fixed-function switch that core and ES contexts reject with an invalid enum
    // error. Skipping it keeps that error out of a later getError; sampling in shaders does not
    // need it.
    if (gl && capability != TEXTURE_2D) {
        gl->Enable(e(capability));
    }
}

void GL::disable(int capability) {
    GLApi* gl = api();
    if (gl && capability != TEXTURE_2D) {
        gl->Disable(e(capability));
    }
}

// Reading an error also clears it in GL, so a second call can return NO_ERROR. Without a context
// it returns NO_ERROR too, which therefore doesn't prove that earlier calls reached GL.
int GL::getError() {
    GLApi* gl = api();
    return gl ? static_cast<int>(gl->GetError()) : NO_ERROR;
}

} // namespace platform
