#pragma once

#include <string>
#include <string_view>

namespace platform {

// Post-processing shaders are written in the older GLSL dialect (attribute, varying, gl_FragColor,
// texture2D); our context is OpenGL 3.3 core. This gives the source a version line and maps those words
// (whole identifiers only) to their core forms: in a vertex shader attribute becomes in and varying out; in a
// fragment shader varying becomes in, texture2D texture, and gl_FragColor a declared output. A source
// that starts with its own #version (after blanks) passes unchanged.
std::string toCoreGlsl(std::string_view source, bool fragment);

} // namespace platform
