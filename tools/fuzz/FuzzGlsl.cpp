// Fuzz target: the mapping of the older GLSL dialect to the 3.3 core profile, as a vertex and as a
// fragment shader. A source with its own #version passes unchanged; any other gets the version line, the
// fragment output when it writes gl_FragColor, a line directive, and its own text with exactly the mapped
// words replaced (whole identifiers only, everything else as it stood).
#include "platform/render/GlslDialect.h"
#include "tools/fuzz/FuzzCheck.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

bool identChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The text as identifiers and the runs between them.
std::vector<std::pair<bool, std::string_view>> tokens(std::string_view s) {
    std::vector<std::pair<bool, std::string_view>> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const bool word = identChar(s[i]);
        std::size_t j = i;
        while (j < s.size() && identChar(s[j]) == word) {
            ++j;
        }
        out.emplace_back(word, s.substr(i, j - i));
        i = j;
    }
    return out;
}

std::string_view mapped(std::string_view word, bool fragment) {
    if (fragment) {
        return word == "varying"        ? "in"
               : word == "texture2D"    ? "texture"
               : word == "gl_FragColor" ? "qdr_FragColor"
                                        : word;
    }
    return word == "attribute" ? "in" : word == "varying" ? "out" : word;
}

void checkMapping(std::string_view source, bool fragment) {
    const std::string out = platform::toCoreGlsl(source, fragment);
    std::size_t first = 0;
    while (first < source.size() && std::isspace(static_cast<unsigned char>(source[first])) != 0) {
        ++first;
    }
    if (source.substr(first).starts_with("#version")) {
        fuzz::check(out == source, "a source with its own version passes unchanged");
        return;
    }
    bool writesFragColor = false;
    std::string expected;
    for (const auto& [word, text] : tokens(source)) {
        writesFragColor = writesFragColor || (word && text == "gl_FragColor");
        expected += word ? mapped(text, fragment) : text;
    }
    std::string header = "#version 330 core\n";
    if (fragment && writesFragColor) {
        header += "out vec4 qdr_FragColor;\n";
    }
    header += "#line 1\n";
    fuzz::check(out.starts_with(header), "the version line, the output and the line directive come first");
    fuzz::check(std::string_view(out).substr(header.size()) == expected, "exactly the mapped words change");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    checkMapping(source, false);
    checkMapping(source, true);
    return 0;
}
