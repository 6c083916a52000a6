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

// A 3.3 core source as GLSL ES 3.00 (WebGL 2): its "#version 330 core" line becomes "#version 300 es" with
// high float and int precision declared, and a #line directive keeps the numbering as written. Any other
// source passes unchanged.
std::string toEsGlsl(std::string_view source);

// The source as the context compiles it: 3.3 core on the desktop, toEsGlsl's in the browser. Every shader
// goes through it, so one source serves both.
std::string toContextGlsl(std::string_view source);

} // namespace platform
