/*
 * Records a frame as commands over one vertex stream and one index stream, joining a draw to the
 * last command when both have the same state. Callers reserve space, fill the returned storage and
 * may then mark the last draw, so marks must come before another command is added. Texture uploads
 * and program links are kept in separate lists: staging adds to them, and carryOut performs them
 * before the commands are replayed. Clearing or destroying the list first hands its uploads back
 * to the residencies that staged them.
 */
#include "platform/render/DrawList.h"

#include <algorithm>
#include <optional>

namespace platform {

// Offsets count only while the shader uses them, so leftover values in two plain states do not
// split a batch.
bool DrawList::State::operator==(const State& o) const {
    return texture == o.texture && sampler == o.sampler && blend == o.blend && useOffset == o.useOffset &&
           (!useOffset || std::equal(offset, offset + 4, o.offset));
}

DrawList::~DrawList() {
    abandonUpdates();
}

void DrawList::abandonUpdates() {
    // A residency answers only for the entry it waits for.
    for (std::size_t i = 0; i < _updates.size(); ++i) {
        // The index must be the one given to the residency at staging, so entries are cleared only
        // after this loop, never removed singly. Each entry's slot keeps its residency alive until
        // then.
        _updates[i].residency->abandon(this, static_cast<std::uint32_t>(i));
    }
    _updates.clear();
    _programs.clear();
    // With no programs listed there is nothing to link, so an empty list answers done.
    _programsLinked = true;
}

std::uint32_t DrawList::stageTexture(BitmapData& bitmap, TextureResidency& residency, TexturePixels ready) {
    if (const std::optional<std::uint32_t> earlier = residency.stagedAt(this)) {
        // The pixels stay until this later upload has them.
        _updates[*earlier].upload.releasePixels = false;
    }
    // Taken before the entry is added, so it is the new entry's index. The residency and the
    // returned name share it: the third upload is entry 2, named 0x40000002.
    const auto entry = static_cast<std::uint32_t>(_updates.size());
    TextureUpdate& u = _updates.emplace_back();
    u.bitmap = &bitmap;
    u.slot = bitmap.get_textureSlot();
    u.residency = &residency;
    // Pixels that no longer match are passed over and read afresh from the bitmap. This must come
    // before staging, which is given the chosen pixels.
    u.pixels = ready.matches(bitmap) ? std::move(ready) : TexturePixels::of(bitmap);
    u.upload = residency.stage(bitmap, u.pixels, this, entry);
    return PENDING_TEXTURE | entry;
}

void DrawList::stageProgram(const ShaderFilter& filter, TextureSource::Program& program) {
    for (const ProgramUpdate& p : _programs) {
        // Programs are told apart by address, so a filter used by many objects in the frame is
        // listed once.
        if (p.program == &program) {
            return;
        }
    }
    _programs.push_back(ProgramUpdate{&filter, filter.get_programSlot(), &program});
    _programsLinked = false;
}

void DrawList::carryOut(Gpu& gpu) {
    for (std::size_t i = 0; i < _updates.size(); ++i) {
        TextureUpdate& u = _updates[i];
        // An entry that already has a name is skipped, so a second call retries only those still
        // at 0. List order matters: an earlier upload of the same texture keeps the pixels for the
        // later one.
        if (!u.texture) {
            u.texture = u.residency->carryOut(*u.bitmap, u.upload, u.pixels, gpu, this,
                                              static_cast<std::uint32_t>(i));
        }
    }
    if (!_programsLinked) {
        for (const ProgramUpdate& p : _programs) {
            // The status may have been settled since the program was listed, so it is read again
            // here.
            if (p.program->status == TextureSource::Program::Status::Wanted) {
                gpu.link(*p.filter, *p.program);
            }
        }
        // Set whatever the links gave: a program that failed counts as dealt with.
        _programsLinked = true;
    }
}

bool DrawList::done() const {
    return _programsLinked && std::all_of(_updates.begin(), _updates.end(),
                                          [](const TextureUpdate& u) { return u.texture != 0; });
}

void DrawList::clear() {
    abandonUpdates();
    _commands.clear();
    _vertices.clear();
    _indices.clear();
    _callbacks.clear();
    _surfaces.clear();
}

int DrawList::drawCalls() const {
    return static_cast<int>(std::count_if(_commands.begin(), _commands.end(), [](const Command& c) {
        return c.op == Op::Draw || c.op == Op::Filter;
    }));
}

std::size_t DrawList::quadCount() const {
    std::size_t n = 0;
    for (const Command& c : _commands) {
        if (c.op == Op::Draw && c.quads) {
            // Six indices make a quad, so a batch with a count of 18 adds three.
            n += c.count / 6;
        }
    }
    return n;
}

// The reference holds only until the next command is added, which may move the vector.
DrawList::Command& DrawList::add(Op op) {
    Command& c = _commands.emplace_back();
    c.op = op;
    return c;
}

DrawList::Vertex* DrawList::reserveQuads(const State& state, std::size_t quads) {
    // Only the last command can be continued. A scissor, push or filter in between ends the batch,
    // which keeps the drawing order.
    if (_commands.empty() || _commands.back().op != Op::Draw || !(_commands.back().state == state)) {
        // Quads from the fixed index buffer start on a whole quad; triangles before may leave a few unused
        // vertices.
        _vertices.resize((_vertices.size() + 3) / 4 * 4);
        Command& c = add(Op::Draw);
        c.state = state;
        c.quads = true;
        // With 5 vertices in the stream, rounding gives 8, so the draw starts at index 8 / 4 * 6 =
        // 12, the third quad of the fixed buffer.
        c.first = static_cast<std::uint32_t>(_vertices.size() / 4 * 6);
    }
    Command& c = _commands.back();
    const auto base = static_cast<std::uint32_t>(_vertices.size());
    // A batch that already holds triangles streams its indices, so the new quads need theirs
    // written too.
    if (!c.quads) {
        appendQuadIndices(_indices, base, quads);
    }
    c.count += static_cast<std::uint32_t>(quads * 6);
    _vertices.resize(_vertices.size() + quads * 4);
    // Valid only until the vertex stream grows again.
    return _vertices.data() + base;
}

void DrawList::markTinted() {
    _commands.back().tinted = true;
}

void DrawList::markOpaque() {
    _commands.back().opaque = true;
}

// Works from the ends of the streams, so it must follow the reservation directly. Reserving 10
// quads and writing 7 gives back 12 vertices and 18 indices.
void DrawList::dropQuads(std::size_t quads) {
    Command& c = _commands.back();
    _vertices.resize(_vertices.size() - quads * 4);
    if (!c.quads) {
        _indices.resize(_indices.size() - quads * 6);
    }
    c.count -= static_cast<std::uint32_t>(quads * 6);
    if (c.count == 0) {
        _commands.pop_back();
    }
}

std::uint32_t DrawList::reserveTriangles(const State& state, std::size_t indices) {
    if (_commands.empty() || _commands.back().op != Op::Draw || !(_commands.back().state == state)) {
        Command& c = add(Op::Draw);
        c.state = state;
        c.first = static_cast<std::uint32_t>(_indices.size());
    } else if (_commands.back().quads) {
        // Triangles join a run of quads: the run streams its indices too, so the batch stays one call.
        Command& c = _commands.back();
        // Turns the place in the fixed buffer back into a vertex number: first 12 is quad 2, whose
        // vertices start at 8.
        const std::uint32_t firstVertex = c.first / 6 * 4;
        c.first = static_cast<std::uint32_t>(_indices.size());
        c.quads = false;
        // The batch's earlier quads are written at the end of the index stream, so the triangle
        // indices that follow sit right behind them in one range.
        appendQuadIndices(_indices, firstVertex, c.count / 6);
    }
    _commands.back().count += static_cast<std::uint32_t>(indices);
    // The vertex colours are not seen here, so they are taken to differ from white.
    _commands.back().tinted = true;
    return static_cast<std::uint32_t>(_vertices.size());
}

DrawList::Vertex* DrawList::addVertices(std::size_t n) {
    const std::size_t at = _vertices.size();
    _vertices.resize(at + n);
    return _vertices.data() + at;
}

void DrawList::quad(const State& s, const Matrix& m, double x0, double y0, double x1, double y1, float u0,
                    float v0, float u1, float v1, const float colour[4]) {
    // Corners go clockwise from (x0,y0), the order appendQuadIndices joins into two triangles.
    Vertex* v = reserveQuads(s, 1);
    auto corner = [&](Vertex& out, double x, double y, float u, float w) {
        out = Vertex{static_cast<float>(m.a * x + m.c * y + m.tx),
                     static_cast<float>(m.b * x + m.d * y + m.ty),
                     u,
                     w,
                     colour[0],
                     colour[1],
                     colour[2],
                     colour[3]};
    };
    corner(v[0], x0, y0, u0, v0);
    corner(v[1], x1, y0, u1, v0);
    corner(v[2], x1, y1, u1, v1);
    corner(v[3], x0, y1, u0, v1);
    if (colour[0] != 1 || colour[1] != 1 || colour[2] != 1 || colour[3] != 1) {
        markTinted();
    }
}

void DrawList::coverQuad(const State& s, const Matrix& m, double x0, double y0, double x1, double y1,
                         const float colour[4]) {
    quad(s, m, x0, y0, x1, y1, 0, 0, 1, 1, colour);
    Command& c = _commands.back();
    // Joined to a draw before it, the quad is drawn as it is.
    if (c.count == 6) {
        // A count of 6 means this quad opened the draw; joined to one earlier quad it would be 12.
        c.cover = true;
        std::copy_n(colour, 4, c.coverColour);
    }
}

std::uint32_t DrawList::push(int width, int height) {
    // The surface number is its index in _surfaces, which draws combine with SURFACE_TEXTURE to
    // sample it.
    const auto n = static_cast<std::uint32_t>(_surfaces.size());
    _surfaces.emplace_back(width, height);
    Command& c = add(Op::Push);
    c.surface = n;
    c.width = width;
    c.height = height;
    return n;
}

void DrawList::pop() {
    add(Op::Pop);
}

void DrawList::scissor(int x, int y, int width, int height) {
    Command& c = add(Op::Scissor);
    c.x = x;
    c.y = y;
    c.width = width;
    c.height = height;
}

void DrawList::noScissor() {
    add(Op::NoScissor);
}

void DrawList::filter(const void* program, std::uint32_t surface, int width, int height) {
    // The pass uses the fixed quad buffer, so its vertices must start on a multiple of four, as in
    // reserveQuads.
    _vertices.resize((_vertices.size() + 3) / 4 * 4);
    Command& c = add(Op::Filter);
    c.program = program;
    c.surface = surface;
    c.quads = true;
    c.first = static_cast<std::uint32_t>(_vertices.size() / 4 * 6);
    c.count = 6;
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    // The surface's bottom row is its first texture row.
    _vertices.emplace_back(0, 0, 0, 1, 1, 1, 1, 1);
    _vertices.emplace_back(w, 0, 1, 1, 1, 1, 1, 1);
    _vertices.emplace_back(w, h, 1, 0, 1, 1, 1, 1);
    _vertices.emplace_back(0, h, 0, 0, 1, 1, 1, 1);
}

void DrawList::callback(const qdr::Ref<DirectRenderer>& object, const Rectangle& area) {
    Command& c = add(Op::Callback);
    // Index of the entry added next; that entry's reference keeps the renderer alive until the
    // list is cleared.
    c.callback = static_cast<std::uint32_t>(_callbacks.size());
    _callbacks.push_back(Direct{object, area});
}

void DrawList::appendQuadIndices(std::vector<std::uint32_t>& out, std::uint32_t base, std::size_t quads) {
    const std::size_t first = out.size();
    out.resize(first + quads * 6);
    std::uint32_t* ix = out.data() + first;
    for (std::size_t q = 0; q < quads; ++q, ix += 6) {
        // With base 8 the first quad gives 8, 9, 10 and 10, 11, 8: two triangles sharing the
        // diagonal from corner 0 to corner 2.
        const auto vi = static_cast<std::uint32_t>(base + q * 4);
        ix[0] = vi;
        ix[1] = vi + 1;
        ix[2] = vi + 2;
        ix[3] = vi + 2;
        ix[4] = vi + 3;
        ix[5] = vi;
    }
}

} // namespace platform
