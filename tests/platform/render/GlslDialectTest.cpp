/*
 * Checks the text rewriting of shader sources by comparing strings, with no GL context needed.
 * toCoreGlsl turns the older dialect into 3.3 core for a given stage, and toEsGlsl turns 3.3 core
 * into ES 3.00. Both leave a source alone when its version line is not one they convert. The last
 * test chains them, since the header the first writes is the one the second accepts.
 */
#include "platform/render/GlslDialect.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::toCoreGlsl;

// The stage flag decides the mapping: varying becomes out in a vertex source but in in a fragment
// one.
TEST(GlslDialectTest, LegacyWordsMapToCoreFormsAsWholeIdentifiersOnly) {
    struct Case {
        const char* source;
        bool fragment;
        const char* body;
    };
    const Case cases[] = {
        {"attribute vec2 aVertex;\nvarying vec2 vUv;", false, "in vec2 aVertex;\nout vec2 vUv;"},
        {"varying vec2 vUv;\nuniform sampler2D s;\nvoid main() { gl_FragColor = texture2D(s, vUv); }", true,
         "in vec2 vUv;\nuniform sampler2D s;\nvoid main() { qdr_FragColor = texture(s, vUv); }"},
        // Longer names and the other stage's words stay.
        {"float attributes; vec4 texture2DLod; varying_x;", true,
         "float attributes; vec4 texture2DLod; varying_x;"},
        {"vec4 t = texture2D(s, p);", false, "vec4 t = texture2D(s, p);"},
    };
    for (const Case& c : cases) {
        const std::string out = toCoreGlsl(c.source, c.fragment);
        // Start and end are matched apart, so a declaration may stand between them, such as that
        // of qdr_FragColor.
        ASSERT_TRUE(out.starts_with("#version 330 core\n")) << out;
        EXPECT_TRUE(out.ends_with(std::string("#line 1\n") + c.body)) << out;
    }
}

TEST(GlslDialectTest, FragmentOutputIsDeclaredOnlyWhenTheSourceWritesIt) {
    EXPECT_NE(toCoreGlsl("void main() { gl_FragColor = vec4(1.0); }", true).find("out vec4 qdr_FragColor;\n"),
              std::string::npos);
    EXPECT_EQ(toCoreGlsl("void main() { }", true).find("qdr_FragColor"), std::string::npos);
    // A vertex source has no colour output to declare.
    EXPECT_EQ(toCoreGlsl("void main() { }", false).find("out vec4"), std::string::npos);
}

TEST(GlslDialectTest, SourcesWithTheirOwnVersionPassUnchanged) {
    // The second source shows that line breaks and spaces before the version line do not hide it.
    for (const char* src : {"#version 330 core\nattribute x;", "\r\n  #version 100\nvarying vec2 v;"}) {
        EXPECT_EQ(toCoreGlsl(src, true), src);
        EXPECT_EQ(toCoreGlsl(src, false), src);
    }
    // Empty text has no version line, so it still gets the header.
    EXPECT_EQ(toCoreGlsl("", true), "#version 330 core\n#line 1\n");
}

TEST(GlslDialectTest, CoreSourcesBecomeEsOnesWithTheirLineNumbersKept) {
    const std::string es = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    const struct {
        std::string source;
        std::string expected;
    } cases[] = {
        {"#version 330 core\nin vec2 a;\n", es + "#line 2\nin vec2 a;\n"},
        // Blank lines before the version line count.
        {"\n\n#version 330 core\nvoid main() {}\n", es + "#line 4\nvoid main() {}\n"},
        {"#version 330 core  \r\nx", es + "#line 2\nx"},
        {"#version 330 core", es},
        // Anything but 3.3 core passes as it is.
        {"#version 300 es\nx", "#version 300 es\nx"},
        {"#version 330\nx", "#version 330\nx"},
        {"#version 330 compatibility\nx", "#version 330 compatibility\nx"},
        {"void main() {}", "void main() {}"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::toEsGlsl(c.source), c.expected) << c.source;
    }
    // A filter keeps its own numbering: the #line of toCoreGlsl's output comes after the ES one's.
    const std::string filter = platform::toEsGlsl(toCoreGlsl("varying vec2 v;\nvoid main() {}", true));
    EXPECT_TRUE(filter.starts_with(es)) << filter;
    EXPECT_TRUE(filter.ends_with("#line 1\nin vec2 v;\nvoid main() {}")) << filter;
}

} // namespace
