/*
 * Builds a GL program by compiling and attaching each source in turn, then linking once. The
 * lookups and bind work on the resulting handle, and locations are meaningful only after a
 * successful link.
 */
#include "engine/effects/postprocess/Shader.h"

#include "platform/core/Trace.h"
#include "platform/render/GlslDialect.h"

#include <string>

using platform::GL;

namespace qdr {

void Shader::construct(const std::vector<ShaderSource>& sources) {
    program = GL::createProgram();
    for (const ShaderSource& source : sources) {
        const platform::GLShader shader =
            compile(source.src, source.fragment ? GL::FRAGMENT_SHADER : GL::VERTEX_SHADER);
        // Stops at the first source that fails; program keeps its non-zero handle, so that handle
        // alone does not prove a usable program.
        if (!shader) {
            return;
        }
        GL::attachShader(program, shader);
        // An attached shader is only marked for deletion here and lives on until the program
        // releases it.
        GL::deleteShader(shader);
    }
    GL::linkProgram(program);
    if (GL::getProgramParameter(program, GL::LINK_STATUS) == 0) {
        platform::Trace::trace(GL::getProgramInfoLog(program));
        platform::Trace::trace("VALIDATE_STATUS: " +
                               std::to_string(GL::getProgramParameter(program, GL::VALIDATE_STATUS)));
        platform::Trace::trace("ERROR: " + std::to_string(GL::getError()));
    }
}

platform::GLShader Shader::compile(const std::string& src, int type) {
    const platform::GLShader shader = GL::createShader(type);
    // The translation needs to know the stage, because the older dialect's varying becomes an
    // input or an output depending on it.
    GL::shaderSource(shader, platform::toCoreGlsl(src, type == GL::FRAGMENT_SHADER));
    GL::compileShader(shader);
    if (GL::getShaderParameter(shader, GL::COMPILE_STATUS) == 0) {
        platform::Trace::trace(GL::getShaderInfoLog(shader));
        return 0;
    }
    return shader;
}

int Shader::attribute(const std::string& name) {
    return GL::getAttribLocation(program, name);
}

int Shader::uniform(const std::string& name) {
    return GL::getUniformLocation(program, name);
}

void Shader::bind() {
    GL::useProgram(program);
}

} // namespace qdr
