/*
 * Converts shader text between GLSL dialects by word and line edits, without parsing the language.
 * toCoreGlsl swaps whole words and puts a header in front, while toEsGlsl replaces just the
 * version line and keeps the rest of the text. The two chain: the header toCoreGlsl writes is
 * exactly the version line toEsGlsl looks for, so its result can go on through toContextGlsl. No
 * state is kept between calls.
 */
#include "platform/render/GlslDialect.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

namespace platform {

namespace {

// GLSL reserves names starting with gl_, so the declared output needs a name of its own, one the
// shader source must not use itself.
constexpr std::string_view kFragOut = "qdr_FragColor";

// The cast matters because isalnum is undefined for negative values, which bytes above 127 give
// where char is signed.
bool identChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Replaces whole identifiers by the table, copying everything else (comments included) as it stands.
std::string mapIdentifiers(std::string_view src,
                           const std::vector<std::pair<std::string_view, std::string_view>>& table,
                           bool& usedFragColor) {
    std::string out;
    out.reserve(src.size() + 32);
    std::size_t i = 0;
    while (i < src.size()) {
        if (!identChar(src[i])) {
            out += src[i++];
            continue;
        }
        // Taking the longest run keeps longer names whole: texture2DLod is read as one word, so
        // the texture2D entry does not match it.
        std::size_t j = i;
        while (j < src.size() && identChar(src[j])) {
            ++j;
        }
        const std::string_view word = src.substr(i, j - i);
        std::string_view replaced = word;
        for (const auto& [from, to] : table) {
            if (word == from) {
                replaced = to;
                break;
            }
        }
        // The flag is only ever set here, so the caller must pass it in as false.
        if (word == "gl_FragColor") {
            usedFragColor = true;
        }
        out += replaced;
        i = j;
    }
    return out;
}

} // namespace

std::string toCoreGlsl(std::string_view source, bool fragment) {
    std::size_t first = 0;
    while (first < source.size() && std::isspace(static_cast<unsigned char>(source[first])) != 0) {
        ++first;
    }
    if (source.substr(first).starts_with("#version")) {
        return std::string(source);
    }
    bool usedFragColor = false;
    std::string body;
    if (fragment) {
        body = mapIdentifiers(
            source, {{"varying", "in"}, {"texture2D", "texture"}, {"gl_FragColor", kFragOut}}, usedFragColor);
    } else {
        body = mapIdentifiers(source, {{"attribute", "in"}, {"varying", "out"}}, usedFragColor);
    }
    std::string out = "#version 330 core\n";
    if (fragment && usedFragColor) {
        out += "out vec4 ";
        out += kFragOut;
        out += ";\n";
    }
    // The version line must come first, so a line directive keeps the compiler's line numbers those of
    // the source as written.
    out += "#line 1\n";
    out += body;
    return out;
}

std::string toEsGlsl(std::string_view source) {
    std::size_t first = 0;
    while (first < source.size() && std::isspace(static_cast<unsigned char>(source[first])) != 0) {
        ++first;
    }
    constexpr std::string_view kCore = "#version 330 core";
    const std::string_view rest = source.substr(first);
    const std::size_t lineEnd = rest.find('\n');
    const std::string_view versionLine = rest.substr(0, lineEnd);
    // Only blanks or a carriage return may follow the version text: "#version 330 core" with a
    // trailing "\r" is converted, while one with a trailing comment is returned as it stands.
    if (!versionLine.starts_with(kCore) ||
        versionLine.find_first_not_of(" \t\r", kCore.size()) != std::string_view::npos) {
        return std::string(source);
    }
    // The version line's own number, counted from the source's start.
    const auto versionLineNumber =
        1 + std::count(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(first), '\n');
    std::string out = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    // With two newlines before it, the version line is number 3, so the text after it is numbered
    // from 4. A source that ends with its version line yields the header alone.
    if (lineEnd != std::string_view::npos) {
        out += "#line " + std::to_string(versionLineNumber + 1) + "\n";
        out += rest.substr(lineEnd + 1);
    }
    return out;
}

std::string toContextGlsl(std::string_view source) {
#if defined(__EMSCRIPTEN__)
    return toEsGlsl(source);
#else
    return std::string(source);
#endif
}

} // namespace platform
