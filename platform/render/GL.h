#pragma once

#include <span>
#include <string>

namespace platform {

// GL objects as code above the renderer holds them; 0 is null (for a framebuffer: the screen).
using GLProgram = unsigned int;
using GLShader = unsigned int;
using GLBuffer = unsigned int;
using GLFramebuffer = unsigned int;
using GLRenderbuffer = unsigned int;
using GLTexture = unsigned int;

/// The GL functions that display objects drawing for themselves (post-processing passes) call on the
/// renderer's context, without any GL header. The context is 3.3 core: `enable`/`disable` ignore
/// TEXTURE_2D, a fixed-function switch core does not have (it would only raise INVALID_ENUM), and attribute
/// arrays at a negative location (a name the program lacks) are skipped. Without a current context every
/// call does nothing: creations give null, locations -1, parameters and statuses 0, logs "no OpenGL context".
class GL {
public:
    static constexpr int NO_ERROR = 0;
    static constexpr int INVALID_FRAMEBUFFER_OPERATION = 0x0506;
    static constexpr int TRIANGLES = 0x0004;
    static constexpr int DEPTH_BUFFER_BIT = 0x0100;
    static constexpr int COLOR_BUFFER_BIT = 0x4000;
    static constexpr int TEXTURE_2D = 0x0DE1;
    static constexpr int UNSIGNED_BYTE = 0x1401;
    static constexpr int FLOAT = 0x1406;
    static constexpr int RGB = 0x1907;
    static constexpr int RGBA = 0x1908;
    static constexpr int LINEAR = 0x2601;
    static constexpr int NEAREST = 0x2600;
    static constexpr int TEXTURE_MAG_FILTER = 0x2800;
    static constexpr int TEXTURE_MIN_FILTER = 0x2801;
    static constexpr int TEXTURE_WRAP_S = 0x2802;
    static constexpr int TEXTURE_WRAP_T = 0x2803;
    static constexpr int CLAMP_TO_EDGE = 0x812F;
    static constexpr int DEPTH_COMPONENT16 = 0x81A5;
    static constexpr int TEXTURE0 = 0x84C0;
    static constexpr int ARRAY_BUFFER = 0x8892;
    static constexpr int STATIC_DRAW = 0x88E4;
    static constexpr int FRAGMENT_SHADER = 0x8B30;
    static constexpr int VERTEX_SHADER = 0x8B31;
    static constexpr int COMPILE_STATUS = 0x8B81;
    static constexpr int LINK_STATUS = 0x8B82;
    static constexpr int VALIDATE_STATUS = 0x8B83;
    static constexpr int FRAMEBUFFER_COMPLETE = 0x8CD5;
    static constexpr int FRAMEBUFFER_INCOMPLETE_ATTACHMENT = 0x8CD6;
    static constexpr int FRAMEBUFFER_UNSUPPORTED = 0x8CDD;
    static constexpr int COLOR_ATTACHMENT0 = 0x8CE0;
    static constexpr int DEPTH_ATTACHMENT = 0x8D00;
    static constexpr int FRAMEBUFFER = 0x8D40;
    static constexpr int RENDERBUFFER = 0x8D41;

    // Whether GL calls reach a context (one is current and its entry points are loaded).
    static bool hasContext();

    static GLShader createShader(int type);
    static void shaderSource(GLShader shader, const std::string& source);
    static void compileShader(GLShader shader);
    static int getShaderParameter(GLShader shader, int pname);
    static std::string getShaderInfoLog(GLShader shader);
    static void deleteShader(GLShader shader);

    static GLProgram createProgram();
    static void attachShader(GLProgram program, GLShader shader);
    static void linkProgram(GLProgram program);
    static int getProgramParameter(GLProgram program, int pname);
    static std::string getProgramInfoLog(GLProgram program);
    static void useProgram(GLProgram program);
    static int getAttribLocation(GLProgram program, const std::string& name);
    static int getUniformLocation(GLProgram program, const std::string& name);
    static void uniform1i(int location, int v);
    static void uniform1f(int location, float v);
    static void uniform2f(int location, float x, float y);

    static GLBuffer createBuffer();
    static void bindBuffer(int target, GLBuffer buffer);
    static void bufferData(int target, std::span<const float> data, int usage);
    static void enableVertexAttribArray(int index);
    static void disableVertexAttribArray(int index);
    static void vertexAttribPointer(int index, int size, int type, bool normalized, int stride, int offset);
    static void drawArrays(int mode, int first, int count);

    static GLTexture createTexture();
    static void deleteTexture(GLTexture texture);
    static void bindTexture(int target, GLTexture texture);
    static void activeTexture(int unit);
    // Allocates the level without initial pixels.
    static void texImage2D(int target, int level, int internalFormat, int width, int height, int border,
                           int format, int type);
    static void texParameteri(int target, int pname, int value);

    static GLFramebuffer createFramebuffer();
    static void bindFramebuffer(int target, GLFramebuffer framebuffer);
    static int checkFramebufferStatus(int target);
    static void framebufferTexture2D(int target, int attachment, int textarget, GLTexture texture, int level);
    static GLRenderbuffer createRenderbuffer();
    static void deleteRenderbuffer(GLRenderbuffer renderbuffer);
    static void bindRenderbuffer(int target, GLRenderbuffer renderbuffer);
    static void renderbufferStorage(int target, int internalFormat, int width, int height);
    static void framebufferRenderbuffer(int target, int attachment, int renderbufferTarget,
                                        GLRenderbuffer renderbuffer);

    static void viewport(int x, int y, int width, int height);
    static void clear(int mask);
    static void enable(int capability);
    static void disable(int capability);
    static int getError();
};

} // namespace platform
