// The walk of the display tree into a draw list, without any GL: which draws a scene makes, where batches
// break, in what order blends and targets come, and how clips and filters nest.
#include "platform/render/DrawListBuilder.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DirectRenderer.h"
#include "platform/display/ImageCodec.h"
#include "platform/display/MovieClip.h"
#include "platform/display/OpenGLView.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Tilesheet.h"
#include "platform/filters/ShaderFilter.h"
#include "platform/render/DrawList.h"
#include "platform/render/TextureResidency.h"
#include "platform/render/TextureSource.h"
#include "platform/text/Font.h"
#include "platform/text/TextField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr std::uint32_t kWhite = 1;

// Real residencies with texture names of its own: 10, 11, ... in the order textures are first uploaded
// (the walk stages them in the order their bitmaps are first seen), and filter programs that link but for
// those whose source reads "broken". Counts what the GPU side is asked to do, in order.
class FakeTextures : public TextureSource, public DrawList::Gpu {
public:
    TextureResidency* residencyOf(const BitmapData& b) override {
        if (b.isDisposed() || b.get_width() <= 0 || b.get_height() <= 0) {
            return nullptr;
        }
        return &_residencies[&b];
    }
    std::uint32_t upload(std::uint32_t /*held*/, const TextureResidency::Upload& up, const std::uint32_t*,
                         int stride) override {
        ++uploads;
        calls.push_back("upload " + std::to_string(stride) + "x" + std::to_string(up.frame.height));
        return _next++;
    }
    void link(const ShaderFilter& filter, Program& program) override {
        ++links;
        calls.push_back("link " + filter.get_fragmentSource());
        program.status =
            filter.get_fragmentSource() == "broken" ? Program::Status::Failed : Program::Status::Linked;
    }
    // Uploads `b` at once, as the backend does outside a frame: a list of that one update.
    std::uint32_t textureOf(BitmapData& b) {
        TextureResidency* r = residencyOf(b);
        if (!r) {
            return 0;
        }
        if (!r->current(b)) {
            DrawList once;
            once.stageTexture(b, *r);
            once.carryOut(*this);
        }
        return r->texture();
    }
    std::uint32_t whiteTexture() override { return kWhite; }
    Program& programOf(const ShaderFilter& filter) override { return _programs[&filter]; }
    int uploads = 0;
    int links = 0;
    std::vector<std::string> calls;

private:
    std::map<const BitmapData*, TextureResidency> _residencies;
    std::map<const ShaderFilter*, Program> _programs;
    std::uint32_t _next = 10;
};

// Leaves the texels of `box` alone showing in `bitmap`, opaque.
void showOnly(BitmapData& bitmap, const TextureSource::TexelBox& box) {
    bitmap.fillRect(bitmap.get_rect(), 0);
    bitmap.fillRect(Rectangle(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0),
                    static_cast<std::int32_t>(0xFF204060u));
}

// A camera as the engine builds one (see the renderer's read-back tests): its canvas at zoom 1.
struct TestCamera {
    qdr::Ref<Sprite> flash = qdr::make<Sprite>();
    qdr::Ref<Sprite> view = qdr::make<Sprite>();
    qdr::Ref<Sprite> canvas = qdr::make<Sprite>();
    TestCamera(Sprite& parent, double x, double y, double width, double height) {
        flash->set_x(x + width / 2);
        flash->set_y(y + height / 2);
        view->set_x(-width / 2);
        view->set_y(-height / 2);
        view->set_scrollRect(Rectangle(0, 0, width, height));
        parent.addChild(flash);
        flash->addChild(view);
        view->addChild(canvas);
    }
};

constexpr int kFlags = Tilesheet::TILE_TRANS_2x2 | Tilesheet::TILE_RECT | Tilesheet::TILE_ALPHA;

// `n` tiles of 8 x 8 at (x + 10 i, y).
std::vector<double> tiles(int n, double x, double y) {
    std::vector<double> d;
    for (int i = 0; i < n; ++i) {
        d.insert(d.end(), {x + 10 * i, y, 0, 0, 8, 8, 1, 0, 0, 1, 1});
    }
    return d;
}

void rect(Graphics& g, std::uint32_t rgb, double alpha, double w, double h) {
    g.beginFill(rgb, alpha);
    g.drawRect(0, 0, w, h);
    g.endFill();
}

// The list as lines: "draw <texture> x<quads or indices>[ add|...][ offset][ linear]", "scissor x,y wxh",
// "noscissor", "push <n> wxh", "pop", "filter <surface>", "callback".
std::vector<std::string> lines(const DrawList& list) {
    static const char* blends[] = {"", " add", " multiply", " screen", " subtract"};
    std::vector<std::string> out;
    for (const DrawList::Command& c : list.commands()) {
        switch (c.op) {
        case DrawList::Op::Draw: {
            const std::uint32_t t = list.textureName(c.state.texture);
            std::string name = t == kWhite ? "white"
                               : (t & DrawList::SURFACE_TEXTURE)
                                   ? "surface" + std::to_string(t & ~DrawList::SURFACE_TEXTURE)
                                   : std::to_string(t);
            out.push_back("draw " + name +
                          (c.quads ? " x" + std::to_string(c.count / 6) : " i" + std::to_string(c.count)) +
                          blends[c.state.blend] + (c.state.useOffset ? " offset" : "") +
                          ((c.state.sampler & 1) ? " linear" : ""));
            break;
        }
        case DrawList::Op::Push:
            out.push_back("push " + std::to_string(c.surface) + " " + std::to_string(c.width) + "x" +
                          std::to_string(c.height));
            break;
        case DrawList::Op::Pop:
            out.emplace_back("pop");
            break;
        case DrawList::Op::Scissor:
            out.push_back("scissor " + std::to_string(c.x) + "," + std::to_string(c.y) + " " +
                          std::to_string(c.width) + "x" + std::to_string(c.height));
            break;
        case DrawList::Op::NoScissor:
            out.emplace_back("noscissor");
            break;
        case DrawList::Op::Filter:
            out.push_back("filter " + std::to_string(c.surface));
            break;
        case DrawList::Op::Callback:
            out.emplace_back("callback");
            break;
        }
    }
    return out;
}

class DrawListBuilderTest : public ::testing::Test {
protected:
    // The two sheets are textures 10 and 11 whatever draws first.
    void SetUp() override {
        textures.textureOf(*a->get_bitmapData());
        textures.textureOf(*b->get_bitmapData());
    }
    // Built, and what it staged carried out as the backend does before a replay.
    DrawList& build() {
        builder.build(*root, 256, 256, list);
        list.carryOut(textures);
        return list;
    }

    FakeTextures textures;
    DrawListBuilder builder{textures};
    DrawList list;
    qdr::Ref<Sprite> root = qdr::make<Sprite>();
    qdr::Ref<Tilesheet> a = qdr::make<Tilesheet>(qdr::make<BitmapData>(16, 16, true, -1));
    qdr::Ref<Tilesheet> b = qdr::make<Tilesheet>(qdr::make<BitmapData>(16, 16, true, -1));
};

// A play scene through one camera: its background, sprites of two sheets, an added glow, then a sub-state
// over it (a faded backdrop and its own sprites) and the camera's flash on top, all under the camera's clip.
TEST_F(DrawListBuilderTest, KnownSceneBatchesBlendsASubStateAndAFlash) {
    TestCamera cam(*root, 30, 40, 122, 78);
    Graphics& g = *cam.canvas->get_graphics();
    rect(g, 0x000000, 1, 122, 78);
    g.drawTiles(a, tiles(2, 0, 0), false, kFlags);
    g.drawTiles(a, tiles(1, 0, 20), false, kFlags);
    g.drawTiles(b, tiles(1, 0, 30), false, kFlags);
    g.drawTiles(a, tiles(1, 5, 5), false, kFlags | Tilesheet::TILE_BLEND_ADD);
    rect(g, 0x000000, 0.5, 122, 78);
    g.drawTiles(a, tiles(2, 40, 40), false, kFlags);
    rect(g, 0xFFFFFF, 0.75, 122, 78);
    build();
    EXPECT_EQ(lines(list), (std::vector<std::string>{"scissor 30,40 122x78", "draw white x1", "draw 10 x3",
                                                     "draw 11 x1", "draw 10 x1 add", "draw white x1",
                                                     "draw 10 x2", "draw white x1", "noscissor"}));
    EXPECT_EQ(list.drawCalls(), 7);
    EXPECT_EQ(list.quadCount(), 10u);
    // In target pixels, at the camera's place; the backdrop and the flash keep their alpha.
    const std::vector<DrawList::Vertex>& v = list.vertices();
    ASSERT_EQ(v.size(), 40u);
    EXPECT_FLOAT_EQ(v[4].x, 30);
    EXPECT_FLOAT_EQ(v[4].y, 40);
    EXPECT_FLOAT_EQ(v[6].x, 38);
    EXPECT_FLOAT_EQ(v[6].u, 0.5f);
    EXPECT_FLOAT_EQ(v[24].a, 0.5f);
    EXPECT_FLOAT_EQ(v[36].r, 1);
    EXPECT_FLOAT_EQ(v[36].a, 0.75f);
}

// Where one draw ends and the next begins: another texture, blend, sampling or colour offset, a multiplier
// above 1 in the records, or anything that is not a draw between them; triangles join the quads before.
TEST_F(DrawListBuilderTest, BatchBreaks) {
    Graphics& g = *root->get_graphics();
    g.drawTiles(a, tiles(1, 0, 0), false, kFlags);
    g.drawTiles(a, tiles(1, 0, 0), true, kFlags);
    g.drawTiles(a, tiles(1, 0, 0), true, kFlags | Tilesheet::TILE_BLEND_MULTIPLY);
    const std::vector<double> tinted = {0, 0, 0, 0, 8, 8, 1, 0, 0, 1, 0.5, 1, 1, 1};
    const std::vector<double> bright = {0, 0, 0, 0, 8, 8, 1, 0, 0, 1, 1.5, 1, 1, 1};
    g.drawTiles(a, tinted, false, kFlags | Tilesheet::TILE_RGB);
    g.drawTiles(a, bright, false, kFlags | Tilesheet::TILE_RGB);
    const double tri[] = {0, 0, 10, 0, 0, 10};
    g.beginFill(0xFF0000);
    g.drawTriangles(tri);
    g.endFill();
    rect(g, 0x00FF00, 1, 4, 4);
    auto offset = qdr::make<Sprite>();
    offset->setColorTransform(ColorTransform(1, 1, 1, 1, 10));
    offset->get_graphics()->drawTiles(a, tiles(1, 0, 0), false, kFlags);
    auto same = qdr::make<Sprite>();
    same->setColorTransform(ColorTransform(1, 1, 1, 1, 10));
    same->get_graphics()->drawTiles(a, tiles(1, 0, 0), false, kFlags);
    auto other = qdr::make<Sprite>();
    other->setColorTransform(ColorTransform(1, 1, 1, 1, 20));
    other->get_graphics()->drawTiles(a, tiles(1, 0, 0), false, kFlags);
    root->addChild(offset);
    root->addChild(same);
    root->addChild(other);
    build();
    EXPECT_EQ(lines(list),
              (std::vector<std::string>{"draw 10 x1", "draw 10 x1 linear", "draw 10 x1 multiply linear",
                                        "draw 10 x1", "draw 10 x1 offset", "draw white i9",
                                        "draw 10 x2 offset", "draw 10 x1 offset"}));
    // The rectangle joined the triangle before it, streaming its indices too.
    EXPECT_EQ(list.indices().size(), 9u);
}

// An opaque solid rectangle over the whole clip starts a draw that the replay clears instead; anything
// less (a pixel short, translucent, offset, turned, joined to the draw before) is drawn as a quad.
TEST_F(DrawListBuilderTest, OpaqueRectsOverTheWholeClipBecomeClears) {
    struct Case {
        const char* name;
        std::function<void(TestCamera&)> draw;
        bool cover;
    };
    const auto fill = [](double x, double y, double w, double h, double alpha) {
        return [=](TestCamera& cam) {
            Graphics& g = *cam.canvas->get_graphics();
            g.beginFill(0x336699, alpha);
            g.drawRect(x, y, w, h);
            g.endFill();
        };
    };
    const Case cases[] = {
        {"exactly the view", fill(0, 0, 122, 78, 1), true},
        {"past the view", fill(-1, -1, 124, 80, 1), true},
        {"after tiles",
         [&](TestCamera& cam) {
             cam.canvas->get_graphics()->drawTiles(a, tiles(1, 0, 0), false, kFlags);
             fill(0, 0, 122, 78, 1)(cam);
         },
         true},
        {"a pixel short", fill(0, 0, 121, 78, 1), false},
        {"starting inside", fill(0, 0.6, 122, 78, 1), false},
        {"translucent", fill(0, 0, 122, 78, 0.99), false},
        {"faded canvas",
         [&](TestCamera& cam) {
             cam.canvas->set_alpha(0.5);
             fill(0, 0, 122, 78, 1)(cam);
         },
         false},
        {"offset canvas",
         [&](TestCamera& cam) {
             cam.canvas->setColorTransform(ColorTransform(1, 1, 1, 1, 10));
             fill(0, 0, 122, 78, 1)(cam);
         },
         false},
        {"turned canvas",
         [&](TestCamera& cam) {
             cam.canvas->set_rotation(1);
             fill(-50, -50, 300, 300, 1)(cam);
         },
         false},
        {"joined to a rect before",
         [&](TestCamera& cam) {
             fill(0, 0, 4, 4, 1)(cam);
             fill(0, 0, 122, 78, 1)(cam);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root->removeChildren();
        TestCamera cam(*root, 30, 40, 122, 78);
        c.draw(cam);
        build();
        std::vector<const DrawList::Command*> covers;
        for (const DrawList::Command& cmd : list.commands()) {
            if (cmd.op == DrawList::Op::Draw && cmd.cover) {
                covers.push_back(&cmd);
            }
        }
        ASSERT_EQ(covers.size(), c.cover ? 1u : 0u);
        if (c.cover) {
            EXPECT_EQ(covers[0]->state.texture, kWhite);
            EXPECT_EQ(covers[0]->state.blend, DrawList::BLEND_NORMAL);
            EXPECT_FLOAT_EQ(covers[0]->coverColour[0], 0x33 / 255.0f);
            EXPECT_FLOAT_EQ(covers[0]->coverColour[1], 0x66 / 255.0f);
            EXPECT_FLOAT_EQ(covers[0]->coverColour[2], 0x99 / 255.0f);
            EXPECT_FLOAT_EQ(covers[0]->coverColour[3], 1);
            builder.set_coverClears(false);
            build();
            builder.set_coverClears(true);
            EXPECT_TRUE(std::none_of(list.commands().begin(), list.commands().end(),
                                     [](const DrawList::Command& cmd) { return cmd.cover; }));
        }
    }
}

// A draw is tinted when any of its vertices carries a colour other than opaque white, also when a tinted
// batch joins an untinted one; only untinted draws may show the texture alone.
TEST_F(DrawListBuilderTest, DrawsAreTintedWhenAVertexCarriesColour) {
    struct Case {
        const char* name;
        std::function<void(Graphics&)> draw;
        bool tinted;
    };
    const std::vector<double> faded = {0, 0, 0, 0, 8, 8, 1, 0, 0, 1, 0.5};
    const std::vector<double> white = {0, 0, 0, 0, 8, 8, 1, 0, 0, 1, 1, 1, 1, 1};
    const std::vector<double> red = {0, 0, 0, 0, 8, 8, 1, 0, 0, 1, 1, 0, 0, 1};
    const Case cases[] = {
        {"plain tiles", [&](Graphics& g) { g.drawTiles(a, tiles(3, 0, 0), false, kFlags); }, false},
        {"white records", [&](Graphics& g) { g.drawTiles(a, white, false, kFlags | Tilesheet::TILE_RGB); },
         false},
        {"faded tile", [&](Graphics& g) { g.drawTiles(a, faded, false, kFlags); }, true},
        {"red tile", [&](Graphics& g) { g.drawTiles(a, red, false, kFlags | Tilesheet::TILE_RGB); }, true},
        {"faded tile joining plain ones",
         [&](Graphics& g) {
             g.drawTiles(a, tiles(3, 0, 0), false, kFlags);
             g.drawTiles(a, faded, false, kFlags);
         },
         true},
        {"white rect", [](Graphics& g) { rect(g, 0xFFFFFF, 1, 4, 4); }, false},
        {"grey rect", [](Graphics& g) { rect(g, 0x808080, 1, 4, 4); }, true},
        {"white triangles",
         [](Graphics& g) {
             const double tri[] = {0, 0, 10, 0, 0, 10};
             g.beginFill(0xFFFFFF);
             g.drawTriangles(tri);
             g.endFill();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root->get_graphics()->clear();
        c.draw(*root->get_graphics());
        build();
        ASSERT_EQ(list.commands().size(), 1u);
        EXPECT_EQ(list.commands()[0].tinted, c.tinted);
    }
    root->get_graphics()->clear();
    root->set_alpha(0.5);
    root->get_graphics()->drawTiles(a, tiles(1, 0, 0), false, kFlags);
    build();
    ASSERT_EQ(list.commands().size(), 1u);
    EXPECT_TRUE(list.commands()[0].tinted) << "faded object";
}

// Tiles are cut to the texels that show plus a margin of one texel, and a tile that shows none goes; with
// a colour offset, which paints transparent texels too, they are drawn whole.
TEST_F(DrawListBuilderTest, TilesKeepOnlyTheTexelsThatShow) {
    auto sheet = qdr::make<Tilesheet>(qdr::make<BitmapData>(16, 16, true, 0));
    showOnly(*sheet->get_bitmapData(), TextureSource::TexelBox{4, 6, 12, 10, false});
    Graphics& g = *root->get_graphics();
    // Whole, scaled by 2 at (100, 50); then rows 0..4 alone, all outside the margin; then texels 10..16 x
    // 0..16 at (0, 0).
    const std::vector<double> records = {100, 50, 0,  0, 16, 16, 2, 0, 0, 2, 1, //
                                         0,   0,  0,  0, 16, 4,  1, 0, 0, 1, 1, //
                                         0,   0,  10, 0, 6,  16, 1, 0, 0, 1, 1};
    g.drawTiles(sheet, records, false, kFlags);
    build();
    ASSERT_EQ(list.quadCount(), 2u);
    const std::vector<DrawList::Vertex>& v = list.vertices();
    EXPECT_FLOAT_EQ(v[0].x, 106);
    EXPECT_FLOAT_EQ(v[0].y, 60);
    EXPECT_FLOAT_EQ(v[2].x, 126);
    EXPECT_FLOAT_EQ(v[2].y, 72);
    EXPECT_FLOAT_EQ(v[0].u, 3 / 16.0f);
    EXPECT_FLOAT_EQ(v[0].v, 5 / 16.0f);
    EXPECT_FLOAT_EQ(v[2].u, 13 / 16.0f);
    EXPECT_FLOAT_EQ(v[2].v, 11 / 16.0f);
    EXPECT_FLOAT_EQ(v[4].x, 0);
    EXPECT_FLOAT_EQ(v[4].y, 5);
    EXPECT_FLOAT_EQ(v[6].x, 3);
    EXPECT_FLOAT_EQ(v[6].y, 11);
    EXPECT_FLOAT_EQ(v[4].u, 10 / 16.0f);
    EXPECT_FLOAT_EQ(v[6].u, 13 / 16.0f);

    root->setColorTransform(ColorTransform(1, 1, 1, 1, 0, 0, 0, 10));
    build();
    ASSERT_EQ(list.quadCount(), 3u);
    EXPECT_FLOAT_EQ(list.vertices()[2].x, 132);

    // Showing up to its right edge, which a rectangle past it repeats.
    root->setColorTransform(ColorTransform());
    showOnly(*sheet->get_bitmapData(), TextureSource::TexelBox{4, 6, 16, 10, false});
    g.clear();
    const std::vector<double> wide = {0, 0, 0, 0, 24, 16, 1, 0, 0, 1, 1};
    g.drawTiles(sheet, wide, false, kFlags);
    build();
    ASSERT_EQ(list.quadCount(), 1u);
    EXPECT_FLOAT_EQ(list.vertices()[0].x, 3);
    EXPECT_FLOAT_EQ(list.vertices()[2].x, 24);
    EXPECT_FLOAT_EQ(list.vertices()[2].u, 24 / 16.0f);

    showOnly(*sheet->get_bitmapData(), TextureSource::TexelBox{});
    build();
    EXPECT_TRUE(list.commands().empty());

    // Faded out, under any blend, unless an offset paints it.
    const std::vector<double> outAndIn = {0, 0, 0, 0, 8, 8, 1, 0, 0, 1, 0, 20, 0, 0, 0, 8, 8, 1, 0, 0, 1, 1};
    for (const int blend : {0, Tilesheet::TILE_BLEND_ADD, Tilesheet::TILE_BLEND_MULTIPLY}) {
        g.clear();
        g.drawTiles(a, outAndIn, false, kFlags | blend);
        build();
        ASSERT_EQ(list.quadCount(), 1u) << blend;
        EXPECT_FLOAT_EQ(list.vertices()[0].x, 20);
    }
    root->setColorTransform(ColorTransform(1, 1, 1, 1, 0, 0, 0, 10));
    build();
    EXPECT_EQ(list.quadCount(), 2u);
}

// Clips nest by intersection; a turned or faded view goes through a surface composited as one quad; a
// filter draws the object into a surface under the clip it is in, and filters chain through surfaces.
TEST_F(DrawListBuilderTest, ClipsSurfacesAndFiltersNest) {
    struct Case {
        const char* name;
        std::function<void(TestCamera&)> set;
        std::vector<std::string> want;
    };
    const auto filter = [](const char* src) -> qdr::Ref<BitmapFilter> {
        return qdr::make<ShaderFilter>(src);
    };
    const Case cases[] = {
        {"nested view past the edge",
         [](TestCamera& cam) {
             auto inner = qdr::make<Sprite>();
             inner->set_x(100);
             inner->set_y(-10);
             inner->set_scrollRect(Rectangle(0, 0, 50, 30));
             cam.canvas->addChild(inner);
             cam.canvas->get_graphics()->clear();
             inner->get_graphics()->drawTiles(qdr::make<Tilesheet>(qdr::make<BitmapData>(4, 4)),
                                              tiles(1, 0, 0), false, kFlags);
         },
         {"scissor 30,40 122x78", "scissor 130,40 22x20", "draw 12 x1", "scissor 30,40 122x78", "noscissor"}},
        {"turned",
         [](TestCamera& cam) { cam.flash->set_rotation(90); },
         {"push 0 122x78", "draw 10 x1", "pop", "draw surface0 x1 linear"}},
        {"faded",
         [](TestCamera& cam) { cam.flash->set_alpha(0.5); },
         {"push 0 122x78", "draw 10 x1", "pop", "draw surface0 x1"}},
        {"filtered",
         [&](TestCamera& cam) { cam.flash->set_filters({filter("f")}); },
         {"push 0 256x256", "scissor 30,40 122x78", "draw 10 x1", "noscissor", "pop", "filter 0"}},
        {"two filters, a broken one skipped",
         [&](TestCamera& cam) {
             cam.flash->set_filters({filter("f"), filter("broken"), filter("g")});
         },
         {"push 0 256x256", "scissor 30,40 122x78", "draw 10 x1", "noscissor", "pop", "push 1 256x256",
          "filter 0", "pop", "filter 1"}},
        {"filtered inside the view",
         [&](TestCamera& cam) { cam.canvas->set_filters({filter("f")}); },
         {"scissor 30,40 122x78", "push 0 256x256", "scissor 30,40 122x78", "draw 10 x1", "pop", "filter 0",
          "noscissor"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root->removeChildren();
        TestCamera cam(*root, 30, 40, 122, 78);
        cam.canvas->get_graphics()->drawTiles(a, tiles(1, 0, 0), false, kFlags);
        c.set(cam);
        // The second frame: the programs asked for in the first are linked, or known to fail, by then.
        build();
        build();
        EXPECT_EQ(lines(list), c.want);
    }
}

// A direct renderer is a callback between the draws below and above it, which do not batch across it; an
// empty one, or one without a function, is no command at all.
TEST_F(DrawListBuilderTest, DirectRenderersSplitTheDrawsAroundThem) {
    root->get_graphics()->drawTiles(a, tiles(1, 0, 0), false, kFlags);
    auto direct = qdr::make<DirectRenderer>();
    direct->set_render([](const Rectangle&) {});
    root->addChild(direct);
    root->addChild(qdr::make<DirectRenderer>());
    auto above = qdr::make<Sprite>();
    above->get_graphics()->drawTiles(a, tiles(1, 0, 0), false, kFlags);
    root->addChild(above);
    build();
    EXPECT_EQ(lines(list), (std::vector<std::string>{"draw 10 x1", "callback", "draw 10 x1"}));
    ASSERT_EQ(list.callbacks().size(), 1u);
    EXPECT_EQ(list.callbacks()[0].object.get(), direct.get());
    EXPECT_EQ(list.callbacks()[0].area.width, 256);
}

// Each class draws what it holds, and a class derived from one draws as that one does: bitmaps (and a
// subclass of its own) one quad of their texture, a shape and the root clip their graphics, a GL view its
// callback, and a bare container only its children.
TEST_F(DrawListBuilderTest, EachClassAndItsSubclassesDrawTheirOwnContent) {
    class Picture : public Bitmap {};
    auto bitmap = [] { return qdr::make<BitmapData>(4, 4, false, -1); };
    root->addChild(qdr::make<Bitmap>(bitmap()));
    auto shape = qdr::make<Shape>();
    rect(*shape->get_graphics(), 0xFF0000, 1, 4, 4);
    root->addChild(shape);
    root->addChild(qdr::make<Picture>(bitmap()));
    auto clip = qdr::make<MovieClip>();
    rect(*clip->get_graphics(), 0x00FF00, 1, 4, 4);
    root->addChild(clip);
    auto view = qdr::make<OpenGLView>();
    view->set_render([](const Rectangle&) {});
    root->addChild(view);
    auto bare = qdr::make<DisplayObjectContainer>();
    bare->addChild(qdr::make<Bitmap>(bitmap()));
    root->addChild(bare);
    root->addChild(qdr::make<DisplayObject>());
    build();
    EXPECT_EQ(lines(list), (std::vector<std::string>{"draw 12 x1", "draw white x1", "draw 13 x1",
                                                     "draw white x1", "callback", "draw 14 x1"}));
}

// PNG bytes of a 32 x 32 picture transparent but for the opaque 4 x 4 texels at (10, 10): as decoded from
// kept bytes, its texture keeps the 6 x 6 part around them and its pixels go once it is uploaded.
std::vector<std::uint8_t> mostlyTransparentPng() {
    auto picture = qdr::make<BitmapData>(32, 32, true, 0);
    picture->fillRect(Rectangle(10, 10, 4, 4), static_cast<std::int32_t>(0xFF8040C0u));
    return ImageCodec::encodePNG(*picture);
}

// The walk only stages: it uploads nothing and frees no pixels, and each stale texture is staged once
// however often it is drawn. Bringing the list up to date uploads exactly those, each into a new name (the
// edited sheet's held one retired); a list dropped before that leaves its textures to be staged again.
TEST_F(DrawListBuilderTest, TheWalkStagesTheStaleTexturesAndTheCatchUpUploadsExactlyThose) {
    const std::vector<std::uint8_t> bytes = mostlyTransparentPng();
    qdr::Ref<BitmapData> kept = BitmapData::fromKeptBytes(bytes);
    ASSERT_TRUE(kept && kept->canReleasePixels());
    qdr::Ref<BitmapData> plain = qdr::make<BitmapData>(8, 8, true, static_cast<std::int32_t>(0xFF00FF00u));
    b->get_bitmapData()->setPixel32(0, 0, 0);
    Graphics& g = *root->get_graphics();
    g.drawTiles(a, tiles(1, 0, 0), false, kFlags);
    g.drawTiles(b, tiles(1, 0, 0), false, kFlags);
    root->addChild(qdr::make<Bitmap>(kept));
    root->addChild(qdr::make<Bitmap>(kept));
    root->addChild(qdr::make<Bitmap>(plain));
    textures.uploads = 0;

    builder.build(*root, 256, 256, list);
    EXPECT_EQ(textures.uploads, 0);
    EXPECT_TRUE(kept->hasResidentPixels());
    ASSERT_EQ(list.textureUpdates().size(), 3u) << "the edited sheet, the kept picture once, the plain one";
    ASSERT_EQ(list.commands().size(), 4u);
    EXPECT_EQ(list.commands()[0].state.texture, 10u) << "current";
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(list.commands()[i].state.texture, DrawList::PENDING_TEXTURE | (i - 1));
    }
    const std::vector<DrawList::Vertex> staged = list.vertices();

    list.carryOut(textures);
    EXPECT_EQ(textures.uploads, 3);
    EXPECT_FALSE(kept->hasResidentPixels()) << "freed once its texture holds them";
    EXPECT_EQ(lines(list), (std::vector<std::string>{"draw 10 x1", "draw 12 x1", "draw 13 x2", "draw 14 x1"}))
        << "the edited sheet in a new name";
    list.carryOut(textures);
    EXPECT_EQ(textures.uploads, 3) << "carried out once";

    build();
    EXPECT_TRUE(list.textureUpdates().empty());
    EXPECT_EQ(textures.uploads, 3);
    ASSERT_EQ(list.vertices().size(), staged.size());
    for (std::size_t i = 0; i < staged.size(); ++i) {
        // The frames staged are the frames uploaded.
        EXPECT_EQ(list.vertices()[i].u, staged[i].u) << i;
        EXPECT_EQ(list.vertices()[i].v, staged[i].v) << i;
    }
    EXPECT_EQ(kept->redecodeCount(), 0);

    plain->setPixel32(0, 0, 0);
    builder.build(*root, 256, 256, list);
    EXPECT_EQ(list.textureUpdates().size(), 1u);
    builder.build(*root, 256, 256, list);
    EXPECT_EQ(list.textureUpdates().size(), 1u) << "dropped unreplayed, staged again";
    list.carryOut(textures);
    EXPECT_EQ(textures.uploads, 4);
    EXPECT_EQ(lines(list).back(), "draw 15 x1");
}

// A picture drawn clamped, which takes the part that shows, then wrapped, which takes the whole, in one walk:
// both uploads are carried out in order, the whole one into a new name, and the pixels go after the last.
TEST_F(DrawListBuilderTest, APartThenAWrapInOneWalkUploadsBothInOrder) {
    const std::vector<std::uint8_t> bytes = mostlyTransparentPng();
    qdr::Ref<BitmapData> kept = BitmapData::fromKeptBytes(bytes);
    ASSERT_TRUE(kept);
    root->addChild(qdr::make<Bitmap>(kept));
    auto wrapped = qdr::make<Sprite>();
    Graphics& g = *wrapped->get_graphics();
    const double vertices[] = {0, 0, 64, 0, 0, 64};
    const double uvs[] = {0, 0, 2, 0, 0, 2};
    g.beginBitmapFill(kept, nullptr, true);
    g.drawTriangles(vertices, {}, uvs);
    g.endFill();
    root->addChild(wrapped);
    textures.uploads = 0;

    builder.build(*root, 256, 256, list);
    ASSERT_EQ(list.textureUpdates().size(), 2u);
    EXPECT_EQ(list.textureUpdates()[0].upload.frame, (TextureSource::TexelFrame{9, 9, 6, 6}));
    EXPECT_FALSE(list.textureUpdates()[0].upload.releasePixels) << "left to the whole upload";
    EXPECT_EQ(list.textureUpdates()[1].upload.frame, (TextureSource::TexelFrame{0, 0, 32, 32}));
    EXPECT_TRUE(list.textureUpdates()[1].upload.releasePixels);
    EXPECT_FLOAT_EQ(list.vertices()[0].u, -1.5f) << "the bitmap's quad maps into the part";

    list.carryOut(textures);
    EXPECT_EQ(textures.uploads, 2);
    EXPECT_EQ(lines(list), (std::vector<std::string>{"draw 12 x1", "draw 13 i3"}));
    EXPECT_FALSE(kept->hasResidentPixels());
    EXPECT_EQ(kept->redecodeCount(), 0);
}

// The walk only plans: bitmaps, a shape's vector run, a text field and a filter make no call to the GPU side
// while the list is built; carrying the list out then makes exactly the uploads of the stale ones and the
// link of the program, in the order the walk met them. A walk over nothing changed asks for nothing, and a
// redrawn shape for its raster alone.
TEST_F(DrawListBuilderTest, TheWalkOnlyPlansAndTheCarryOutMakesTheStaleOnesInOrder) {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    qdr::Ref<Font> font =
        Font::fromBytes({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    ASSERT_TRUE(font);
    Font::registerFont(font);
    root->get_graphics()->drawTiles(a, tiles(1, 0, 0), false, kFlags);
    auto stale = qdr::make<BitmapData>(5, 3, true, static_cast<std::int32_t>(0xFF00FF00u));
    root->addChild(qdr::make<Bitmap>(stale));
    auto shape = qdr::make<Shape>();
    shape->get_graphics()->beginFill(0xFF0000);
    shape->get_graphics()->drawCircle(20, 20, 7);
    shape->get_graphics()->endFill();
    root->addChild(shape);
    auto text = qdr::make<TextField>();
    TextFormat format;
    format.font = "DejaVu Sans";
    format.size = 20;
    text->set_defaultTextFormat(format);
    text->set_autoSize("left");
    text->set_text("II");
    root->addChild(text);
    auto filtered = qdr::make<Sprite>();
    filtered->get_graphics()->drawTiles(b, tiles(1, 0, 0), false, kFlags);
    filtered->set_filters({qdr::make<ShaderFilter>("f")});
    root->addChild(filtered);
    textures.calls.clear();

    builder.build(*root, 256, 256, list);
    EXPECT_EQ(textures.calls, std::vector<std::string>{}) << "nothing while the list is built";
    EXPECT_FALSE(list.done());
    ASSERT_EQ(list.textureUpdates().size(), 3u) << "the stale bitmap, the shape's raster, the text";
    EXPECT_EQ(list.textureUpdates()[0].bitmap, stale.get());
    const BitmapData& raster = *list.textureUpdates()[1].bitmap;
    EXPECT_EQ(raster.get_width(), 15) << "the circle's bounds and a texel";
    const qdr::Ref<BitmapData> rendered = text->renderedBitmap();
    ASSERT_TRUE(rendered);
    EXPECT_EQ(list.textureUpdates()[2].bitmap, rendered.get());
    ASSERT_EQ(list.programUpdates().size(), 1u);
    for (const DrawList::Command& c : list.commands()) {
        if (c.op == DrawList::Op::Draw && (c.state.texture & DrawList::PENDING_TEXTURE)) {
            EXPECT_EQ(list.textureName(c.state.texture), 0u) << "unresolved until carried out";
        }
    }

    list.carryOut(textures);
    const auto upload = [](const BitmapData& bmp) {
        return "upload " + std::to_string(bmp.get_width()) + "x" + std::to_string(bmp.get_height());
    };
    EXPECT_EQ(textures.calls,
              (std::vector<std::string>{"upload 5x3", upload(raster), upload(*rendered), "link f"}));
    EXPECT_TRUE(list.done());
    EXPECT_EQ(lines(list), (std::vector<std::string>{"draw 10 x1", "draw 12 x1", "draw 13 x1", "draw 14 x1",
                                                     "push 0 256x256", "draw 11 x1", "pop", "filter 0"}));
    list.carryOut(textures);
    EXPECT_EQ(textures.calls.size(), 4u) << "carried out once";

    textures.calls.clear();
    build();
    EXPECT_TRUE(list.textureUpdates().empty());
    EXPECT_TRUE(list.programUpdates().empty());
    EXPECT_EQ(textures.calls, std::vector<std::string>{});

    shape->get_graphics()->drawCircle(40, 20, 7);
    builder.build(*root, 256, 256, list);
    EXPECT_EQ(textures.calls, std::vector<std::string>{});
    ASSERT_EQ(list.textureUpdates().size(), 1u);
    list.carryOut(textures);
    EXPECT_EQ(textures.calls, (std::vector<std::string>{upload(*list.textureUpdates()[0].bitmap)}));
    EXPECT_EQ(list.textureUpdates()[0].bitmap->get_width(), 35) << "both circles";
    Font::clearRegistry();
}

// A filter whose program fails to link passes its surface through in the frame that asked for it, and is
// left out from the next one on, linked once.
TEST_F(DrawListBuilderTest, AFilterThatFailsToLinkIsLeftOutAfterTheFrameThatAskedForIt) {
    auto filtered = qdr::make<Sprite>();
    filtered->get_graphics()->drawTiles(a, tiles(1, 0, 0), false, kFlags);
    filtered->set_filters({qdr::make<ShaderFilter>("broken")});
    root->addChild(filtered);
    build();
    EXPECT_EQ(lines(list), (std::vector<std::string>{"push 0 256x256", "draw 10 x1", "pop", "filter 0"}));
    build();
    EXPECT_EQ(lines(list), (std::vector<std::string>{"draw 10 x1"}));
    build();
    EXPECT_EQ(textures.links, 1);
}

} // namespace
