#pragma once

// Set-up shared by the benches that draw quads through the engine or platform and, beside that, through a
// bare GL loop: the 1280 x 720 offscreen window, the bare loop's program, buffers and texture, and a
// reporter that keeps each run's time per frame for the table printed after the runs.
#include "platform/display/BitmapData.h"
#include "platform/render/GLApi.h"
#include "platform/system/Application.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quadbench {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// The bare loop's index buffer holds this many quads: the largest run.
constexpr std::uint32_t kMaxQuads = 50000;

// One window for the whole program, never closed.
inline platform::Application& app() {
    static platform::Application& a = *[] {
        platform::WindowSettings ws;
        ws.width = kWidth;
        ws.height = kHeight;
        ws.flags = platform::WindowSettings::HARDWARE;
        return std::make_unique<platform::Application>(ws).release();
    }();
    return a;
}

// A GL program that draws textured, tinted quads given in window pixels: 8 floats a vertex (x, y, u, v,
// r, g, b, a), 4 vertices a quad, indexed from a fixed buffer.
struct BareGL {
    GLuint program = 0, vao = 0, vbo = 0, ibo = 0, texture = 0;
    GLint view = -1;

    static GLuint shader(platform::GLApi& gl, GLenum type, const char* src) {
        GLuint s = gl.CreateShader(type);
        gl.ShaderSource(s, 1, &src, nullptr);
        gl.CompileShader(s);
        return s;
    }

    static BareGL create(const platform::BitmapData& bmp) {
        app();
        platform::GLApi& gl = platform::GLApi::get();
        BareGL g;
        const char* vs = "#version 330 core\nlayout(location=0) in vec2 p; layout(location=1) in vec2 t;"
                         "layout(location=2) in vec4 c; uniform vec2 v; out vec2 vt; out vec4 vc;"
                         "void main(){ vec2 q = p / v * 2.0 - 1.0; gl_Position = vec4(q.x, -q.y, 0, 1);"
                         " vt = t; vc = c; }";
        const char* fs =
            "#version 330 core\nuniform sampler2D s; in vec2 vt; in vec4 vc; out vec4 o;"
            "void main(){ vec4 t = texture(s, vt); o = vec4(t.rgb * vc.rgb * vc.a, t.a * vc.a); }";
        g.program = gl.CreateProgram();
        gl.AttachShader(g.program, shader(gl, GL_VERTEX_SHADER, vs));
        gl.AttachShader(g.program, shader(gl, GL_FRAGMENT_SHADER, fs));
        gl.LinkProgram(g.program);
        g.view = gl.GetUniformLocation(g.program, "v");
        gl.GenVertexArrays(1, &g.vao);
        gl.BindVertexArray(g.vao);
        gl.GenBuffers(1, &g.vbo);
        gl.GenBuffers(1, &g.ibo);
        gl.BindBuffer(GL_ARRAY_BUFFER, g.vbo);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        std::vector<std::uint32_t> idx;
        for (std::uint32_t q = 0; q < kMaxQuads; ++q) {
            idx.insert(idx.end(), {4 * q, 4 * q + 1, 4 * q + 2, 4 * q + 2, 4 * q + 3, 4 * q});
        }
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(),
                      GL_STATIC_DRAW);
        const GLsizei stride = 32;
        gl.EnableVertexAttribArray(0);
        gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
        gl.EnableVertexAttribArray(1);
        gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(8));
        gl.EnableVertexAttribArray(2);
        gl.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(16));
        gl.GenTextures(1, &g.texture);
        gl.BindTexture(GL_TEXTURE_2D, g.texture);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, bmp.get_width(), bmp.get_height(), 0, GL_RGBA,
                      GL_UNSIGNED_BYTE, bmp.premultipliedRGBA().data());
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        return g;
    }
};

// Each run's time per frame in the benchmark's unit, by benchmark name and argument.
using Results = std::map<std::string, std::map<int, double>>;

// Keeps the per-frame times so that the ratio can be printed after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations == 0) {
                continue;
            }
            const std::string name = r.benchmark_name();
            const auto slash = name.find('/');
            results[name.substr(0, slash)][std::stoi(name.substr(slash + 1))] = r.GetAdjustedRealTime();
        }
    }

    Results results;
};

// Runs the benchmarks in the offscreen window unless another video driver is asked for; the results of
// the runs, for the table.
inline Results runBenchmarks(int& argc, char** argv) {
    if (!SDL_getenv("SDL_VIDEODRIVER")) {
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return reporter.results;
}

} // namespace quadbench
