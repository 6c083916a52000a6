/*
 * One macro list of pointer types and names drives the whole table. Expanded inside the struct it
 * declares a null member for each entry; expanded again in load() it asks SDL for each by name, so
 * a new function takes one line in the list and no other change. Callers reach the shared table
 * through get() and call GL through its members. load() must have succeeded with a context current
 * before that, since until then the members are null and calling one crashes. GLBackend does this
 * at the start of its constructor, ahead of its first GL call.
 */
#pragma once

#include <GL/glcorearb.h>

namespace platform {

// The OpenGL 3.3 core entry points the renderer (and its tests and benchmarks) call, loaded through SDL once
// a context is current. Kept as a plain table so nothing links against libGL symbols directly (EGL and GLX
// both work). Only functions something calls belong here: each one is required at load.
#define QDR_GL_FUNCTIONS(X)                                                                                  \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                                                     \
    X(PFNGLVIEWPORTPROC, Viewport)                                                                           \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                                                       \
    X(PFNGLCLEARPROC, Clear)                                                                                 \
    X(PFNGLENABLEPROC, Enable)                                                                               \
    X(PFNGLDISABLEPROC, Disable)                                                                             \
    X(PFNGLSCISSORPROC, Scissor)                                                                             \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                                                         \
    X(PFNGLBLENDEQUATIONSEPARATEPROC, BlendEquationSeparate)                                                 \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                                     \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                                                       \
    X(PFNGLFINISHPROC, Finish)                                                                               \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                                                     \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                                               \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                                                     \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                                                 \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                                       \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                                                 \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                                                 \
    X(PFNGLTEXPARAMETERIVPROC, TexParameteriv)                                                               \
    X(PFNGLGENSAMPLERSPROC, GenSamplers)                                                                     \
    X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                                                               \
    X(PFNGLBINDSAMPLERPROC, BindSampler)                                                                     \
    X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)                                                         \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                                                       \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                                                 \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                                                       \
    X(PFNGLBUFFERDATAPROC, BufferData)                                                                       \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                                                 \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                                             \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                                       \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                             \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                             \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                                     \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray)                                           \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                                                                   \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                                                       \
    X(PFNGLGETERRORPROC, GetError)                                                                           \
    X(PFNGLCREATESHADERPROC, CreateShader)                                                                   \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                                                   \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                                   \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                                                 \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                                     \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                                           \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                                 \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                                                 \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                                                   \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                                     \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                                   \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                                         \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                                       \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                                       \
    X(PFNGLGETATTRIBLOCATIONPROC, GetAttribLocation)                                                         \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                                                         \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                                                         \
    X(PFNGLUNIFORM2FPROC, Uniform2f)                                                                         \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                                                                         \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                                             \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                                       \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                             \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                                   \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                                               \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                                           \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                                                     \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                                           \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                                                     \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                                             \
    QDR_GL_DESKTOP_FUNCTIONS(X)

// The tests read a texture's size back; OpenGL ES 3.0 (WebGL 2) has no such query.
#if defined(__EMSCRIPTEN__)
#define QDR_GL_DESKTOP_FUNCTIONS(X)
#else
// Tacked on to the end of the main list, so on desktop this entry is declared and required at load
// like the others. Defining it below the list that names it works because a macro body is expanded
// only where the macro is used, and the first use is in the struct further down. Under Emscripten
// the empty version removes the member itself, so code that calls GetTexLevelParameteriv must be
// left out of that build too.
#define QDR_GL_DESKTOP_FUNCTIONS(X) X(PFNGLGETTEXLEVELPARAMETERIVPROC, GetTexLevelParameteriv)
#endif

// Members carry the GL name without its prefix: the entry Clear is the member Clear and is looked
// up as glClear. The struct is a plain value, and copying it takes the pointers and the loaded
// flag together. load() relies on this to put a complete table in place with one assignment, so a
// member added here should stay cheap and correct to copy.
struct GLApi {
// The entry X(PFNGLCLEARPROC, Clear) turns into a member Clear of type PFNGLCLEARPROC that starts
// as null. Names must be unique in the list, because two entries with the same one would declare
// the same member twice.
#define QDR_GL_DECLARE(type, name) type name = nullptr;
    // No semicolon follows, as each expansion brings its own.
    QDR_GL_FUNCTIONS(QDR_GL_DECLARE)
#undef QDR_GL_DECLARE

    // Loads every entry point from the current context; false (with the missing name in `missing`) when
    // one is absent.
    bool load(const char** missing = nullptr);
    // True once a load() has found every entry point. Nothing here sets it back: a later load()
    // that fails leaves it true along with the old pointers, and so does the end of the context.
    // Code that may run without a context must therefore also ask SDL for the current one, as
    // GLBackend does before it queries size limits.
    bool loaded() const {
        return _loaded;
    }

    // The table of the process's one context.
    static GLApi& get();

private:
    // Tells a complete table from a fresh one without testing the pointers one by one; load() sets
    // it only when none was missing.
    bool _loaded = false;
};

} // namespace platform
