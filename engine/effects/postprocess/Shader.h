#pragma once

#include "core/QdrRefCounted.h"
#include "platform/render/GL.h"

#include <string>
#include <vector>

namespace qdr {

/// One source of a shader program.
struct ShaderSource {
    std::string src;
    // True: a fragment shader; false: a vertex shader.
    bool fragment = false;
};

/// A GL program compiled and linked from its sources, which may be written in the older GLSL dialect
/// (attribute, varying, gl_FragColor, texture2D): each is brought to the 3.3 core profile first, and one
/// with its own `#version` line is compiled as it stands. Failures are traced, never raised: a source that
/// does not compile ends construction before linking, and the program stays unlinked.
class Shader : public QdrRefCounted {
public:
    Shader() = default;
    void construct(const std::vector<ShaderSource>& sources);

    // The compiled shader, or null (0) when it does not compile (its log is traced).
    virtual platform::GLShader compile(const std::string& src, int type);
    virtual int attribute(const std::string& name);
    virtual int uniform(const std::string& name);
    virtual void bind();

    platform::GLProgram program = 0;
};

} // namespace qdr
