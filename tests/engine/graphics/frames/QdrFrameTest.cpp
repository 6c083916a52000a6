/*
 * Checks what a frame paints and which frames, matrices and sort orders come from it. The painting
 * tests store a tiny picture of known pixels in a sheet, upright, turned or mirrored, and compare
 * the painted result with a formula for the upright source picture. Sub-frames, clips, borders and
 * copies are checked in the same way for each stored rotation. The remaining tests work on plain
 * rectangles and compare numbers: regions, offsets, texture coordinates and matrices. The last one
 * calls into a frame after it and its collection were destroyed.
 */
#include "engine/graphics/frames/QdrFrame.h"

#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/frames/QdrFramesCollection.h"
#include "engine/math/QdrMatrix.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRect.h"
#include "tests/support/GraphicsFixture.h"

#include <functional>

namespace {

using Frame = GraphicsFixture;

// The upright picture, 3 x 2, pixel values 1 to 6 (opaque).
std::uint32_t picture(int x, int y) {
    // The pixel at 2, 1 is 0xFF000006. The six values differ, so a turned or shifted picture
    // cannot match by accident.
    return 0xFF000001u + static_cast<std::uint32_t>(y * 3 + x);
}

// The frame's source picture: 4 x 3, the picture at (1, 0) and the rest trimmed away.
constexpr int kSourceW = 4;
constexpr int kSourceH = 3;
// Column 0 and row 2 are the trimmed part and read as 0; the pixel at 1, 0 is the picture's first.
std::uint32_t upright(int x, int y) {
    return (x >= 1 && x <= 3 && y >= 0 && y <= 1) ? picture(x - 1, y) : 0;
}

using Image = std::function<std::uint32_t(int, int)>;

// Lists the pixels row by row from the top, to be compared with what read returns for a bitmap.
std::vector<std::uint32_t> expected(int w, int h, const Image& f) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            out.push_back(f(x, y));
        }
    }
    return out;
}

// An 8 x 8 sheet holding the picture at (2, 1) as stored with the given rotation (and mirrored when
// asked), and the frame over it.
struct Stored {
    // The collection is built from a raw pointer to the graphic, so the struct holds a reference
    // for as long as the test uses the frame.
    qdr::Ref<QdrGraphic> graphic;
    qdr::Ref<QdrFramesCollection> frames;
    qdr::Ref<QdrFrame> frame;
};

Stored store(int angle, bool mirrored = false) {
    // The sheet is filled with opaque green, which is not in the picture. Reading even one pixel
    // outside the region therefore shows up.
    auto sheet = qdr::make<platform::BitmapData>(8, 8, true, static_cast<std::int32_t>(0xFF00FF00u));
    int w = angle == 0 ? 3 : 2;
    int h = angle == 0 ? 2 : 3;
    for (int sy = 0; sy < h; ++sy) {
        for (int sx = 0; sx < w; ++sx) {
            int mx = mirrored ? w - 1 - sx : sx;
            // The angle is the turn that brings the stored pixels upright. For -90 the picture is
            // stored turned clockwise, with rows 4 1, 5 2 and 6 3; for 90 it is stored the other
            // way, with rows 3 6, 2 5 and 1 4.
            std::uint32_t v = angle == 0     ? picture(mx, sy)
                              : angle == -90 ? picture(sy, 1 - mx)
                                             : picture(2 - sy, mx);
            sheet->setPixel32(2 + sx, 1 + sy, static_cast<std::int32_t>(v));
        }
    }
    Stored s;
    s.graphic = QdrGraphic::fromBitmapData(sheet);
    s.frames = qdr::make<QdrFramesCollection>(s.graphic.get(), QdrFrameCollectionType::ATLAS);
    // The region is measured as stored, so its sides are swapped for a turned picture. The source
    // size and offset describe the upright picture and stay the same for every angle.
    s.frame = s.frames->addAtlasFrame(QdrRect::get(2, 1, w, h), QdrPoint::get(kSourceW, kSourceH),
                                      QdrPoint::get(1, 0), std::string("p"), angle, mirrored, false);
    return s;
}

} // namespace

TEST_F(Frame, PaintsUprightForEveryStoredRotationAndFlip) {
    for (int angle : {0, 90, -90}) {
        SCOPED_TRACE("angle " + std::to_string(angle));
        Stored s = store(angle);
        QdrFrame& f = *s.frame;
        EXPECT_EQ(read(*f.paint()), expected(kSourceW, kSourceH, upright));

        for (bool fx : {false, true}) {
            for (bool fy : {false, true}) {
                SCOPED_TRACE(std::string("flips ") + (fx ? "x" : "-") + (fy ? "y" : "-"));
                // Flips turn the whole 4 x 3 source picture and not just the region: after a flip
                // in x the trimmed column is at the right.
                qdr::Ref<platform::BitmapData> b = f.paintRotatedAndFlipped(nullptr, nullptr, 0, fx, fy);
                EXPECT_EQ(read(*b), expected(kSourceW, kSourceH, [&](int x, int y) {
                              return upright(fx ? kSourceW - 1 - x : x, fy ? kSourceH - 1 - y : y);
                          }));
            }
        }
        // A quarter turn swaps the sides to 3 x 4. Turning clockwise takes the source pixel 1, 0
        // to 2, 1; the turn by -90 below takes it to 0, 2.
        qdr::Ref<platform::BitmapData> cw = f.paintRotatedAndFlipped(nullptr, nullptr, 90);
        ASSERT_EQ(cw->get_width(), kSourceH);
        EXPECT_EQ(read(*cw),
                  expected(kSourceH, kSourceW, [](int x, int y) { return upright(y, kSourceH - 1 - x); }));
        qdr::Ref<platform::BitmapData> ccw = f.paintRotatedAndFlipped(nullptr, nullptr, -90);
        EXPECT_EQ(read(*ccw),
                  expected(kSourceH, kSourceW, [](int x, int y) { return upright(kSourceW - 1 - y, x); }));

        // Painting into a given bitmap at a point clears that area first, or merges into it.
        auto into = qdr::make<platform::BitmapData>(6, 4, true, static_cast<std::int32_t>(0xFFFFFFFFu));
        // At 2, 1 the 4 x 3 picture exactly fills the lower right of the 6 x 4 bitmap, so pixel 0,
        // 0 lies outside and must stay white.
        platform::Point at(2, 1);
        f.paint(into, &at);
        EXPECT_EQ(static_cast<std::uint32_t>(into->getPixel32(2, 1)), 0u) << "trimmed area cleared";
        EXPECT_EQ(static_cast<std::uint32_t>(into->getPixel32(3, 1)), picture(0, 0));
        EXPECT_EQ(static_cast<std::uint32_t>(into->getPixel32(0, 0)), 0xFFFFFFFFu);
        // Merging skips the clearing. The picture's pixels are opaque, so they read the same as
        // before.
        f.paint(into, &at, true);
        EXPECT_EQ(static_cast<std::uint32_t>(into->getPixel32(3, 1)), picture(0, 0));
        EXPECT_EQ(f.paint(into, nullptr, false, true)->get_width(), kSourceW) << "another size is replaced";
    }
    // A region stored mirrored comes out upright; the mirroring spans the whole source picture, so the
    // trimmed-away column ends up on the other side.
    Stored m = store(0, true);
    // The region starts at column 1 of 4 and is 3 wide, so after mirroring it starts at 4 - 1 - 3
    // = 0 and column 3 is the empty one.
    EXPECT_EQ(read(*m.frame->paintRotatedAndFlipped()), expected(kSourceW, kSourceH, [](int x, int y) {
                  return x <= 2 && y <= 1 ? picture(x, y) : 0;
              }));
}

TEST_F(Frame, DerivedFramesShowTheRightPartOfTheSourcePicture) {
    struct Case {
        double x, y, w, h;
    };
    for (int angle : {0, 90, -90}) {
        SCOPED_TRACE("angle " + std::to_string(angle));
        Stored s = store(angle);
        QdrFrame& f = *s.frame;
        // The rectangles cover a part inside the picture, one that takes in the trimmed column and
        // row, one at the right edge and the whole source.
        for (Case c : {Case{1, 0, 2, 2}, Case{0, 1, 3, 2}, Case{2, 0, 2, 1}, Case{0, 0, 4, 3}}) {
            SCOPED_TRACE("rect " + std::to_string(c.x) + "," + std::to_string(c.y));
            auto r = QdrRect::get(c.x, c.y, c.w, c.h);
            // A sub-frame is a new picture of the rectangle's size. For 0, 1, 3, 2 its pixel 1, 0
            // is the source pixel 1, 1, which has the value 4.
            qdr::Ref<QdrFrame> sub = f.subFrameTo(*r);
            EXPECT_EQ(r->x, c.x) << "the caller's rectangle is left as it was";
            EXPECT_EQ(sub->sourceSize->get_x(), c.w);
            int sw = static_cast<int>(c.w);
            int sh = static_cast<int>(c.h);
            EXPECT_EQ(read(*sub->paint()), expected(sw, sh, [&](int x, int y) {
                          return upright(x + static_cast<int>(c.x), y + static_cast<int>(c.y));
                      }));
            // Clipping keeps the 4 x 3 source size and the positions, and leaves the part outside
            // the rectangle empty.
            qdr::Ref<QdrFrame> clip = f.clipTo(*r);
            EXPECT_EQ(clip->sourceSize->get_x(), kSourceW);
            EXPECT_EQ(clip->name, "p");
            EXPECT_EQ(read(*clip->paint()), expected(kSourceW, kSourceH, [&](int x, int y) {
                          bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
                          return inside ? upright(x, y) : 0;
                      }));
        }
        auto border = QdrPoint::get(1, 1);
        // A border of 1 takes a pixel off every side of the source picture, not of the region: 4 x
        // 3 becomes 2 x 1, holding the values 4 and 5.
        qdr::Ref<QdrFrame> bordered = f.setBorderTo(*border);
        EXPECT_EQ(bordered->name, "p");
        EXPECT_EQ(read(*bordered->paint()),
                  expected(2, 1, [](int x, int y) { return upright(x + 1, y + 1); }));
        qdr::Ref<QdrFrame> copy = f.copyTo();
        EXPECT_EQ(read(*copy->paint()), read(*f.paint()));
        // The copy has a rectangle of its own, so changing one frame's region does not move the
        // other's.
        EXPECT_NE(copy->frame, f.frame);
    }
}

TEST_F(Frame, DerivedRectangles) {
    qdr::Ref<QdrGraphic> g = QdrGraphic::fromRectangle(64, 32, 0);
    auto frames = qdr::make<QdrFramesCollection>(g.get(), QdrFrameCollectionType::ATLAS);
    qdr::Ref<QdrFrame> plain = frames->addAtlasFrame(QdrRect::get(5, 5, 10, 10), QdrPoint::get(10, 10),
                                                     QdrPoint::get(0, 0), std::string("plain"));
    auto one = QdrPoint::get(1, 1);
    // The region 5, 5, 10, 10 loses 1 on each side and becomes 6, 6, 8, 8.
    qdr::Ref<QdrFrame> b = plain->setBorderTo(*one);
    EXPECT_TRUE(b->frame->equals(*QdrRect::weak(6, 6, 8, 8)));
    EXPECT_EQ(b->name, "plain");
    EXPECT_TRUE(b->sourceSize->equals(*QdrPoint::weak(8, 8)));
    EXPECT_TRUE(b->offset->equals(*QdrPoint::weak(0, 0)));

    // The rectangle lies beyond the 10 x 10 source. The result is an empty frame that still has
    // the requested size of 4 x 3.
    auto outside = QdrRect::get(20, 20, 4, 3);
    qdr::Ref<QdrFrame> none = plain->subFrameTo(*outside);
    EXPECT_EQ(none->type, QdrFrameType::EMPTY);
    EXPECT_TRUE(none->frame->equals(*QdrRect::weak(0, 0, 0, 0)));
    EXPECT_TRUE(none->offset->equals(*QdrPoint::weak(0, 0)));
    EXPECT_TRUE(none->sourceSize->equals(*QdrPoint::weak(4, 3)));

    qdr::Ref<QdrFrame> trimmed = frames->addAtlasFrame(QdrRect::get(0, 0, 6, 4), QdrPoint::get(10, 10),
                                                       QdrPoint::get(2, 3), std::string("trimmed"));
    auto whole = QdrRect::get(0, 0, 10, 10);
    // Clipping to the full source size must not disturb the trimming: region and offset stay as
    // they were.
    qdr::Ref<QdrFrame> same = trimmed->clipTo(*whole);
    EXPECT_TRUE(same->frame->equals(*trimmed->frame));
    EXPECT_TRUE(same->offset->equals(*trimmed->offset));
    EXPECT_TRUE(same->sourceSize->equals(*trimmed->sourceSize));

    // Filling a frame from itself works on its own values.
    qdr::Ref<QdrFrame> self = plain->copyTo();
    self->setBorderTo(*one, self);
    EXPECT_TRUE(self->frame->equals(*QdrRect::weak(6, 6, 8, 8)));

    // An empty frame paints nothing but its cleared source size.
    auto size = QdrPoint::get(3, 2);
    qdr::Ref<QdrFrame> empty = g->getEmptyFrame(*size);
    qdr::Ref<platform::BitmapData> e = empty->paint();
    EXPECT_EQ(e->get_width(), 3);
    EXPECT_EQ(read(*e), std::vector<std::uint32_t>(6, 0u));
}

TEST_F(Frame, MatricesAndTextureCoordinates) {
    qdr::Ref<QdrGraphic> g = QdrGraphic::fromRectangle(64, 32, 0);
    auto frames = qdr::make<QdrFramesCollection>(g.get(), QdrFrameCollectionType::ATLAS);
    qdr::Ref<QdrFrame> rotated = frames->addAtlasFrame(QdrRect::get(0, 0, 20, 10), QdrPoint::get(10, 20),
                                                       QdrPoint::get(0, 0), std::string("r"), -90);
    // The matrix takes x, y to y, 20 - x. The stored corner 20, 0 lands on 0, 0, and the 20 x 10
    // region fills the upright 10 x 20 picture.
    EXPECT_EQ(*rotated->tileMatrix, (QdrFrame::Matrix6{0, -1, 1, 0, 0, 20}));

    qdr::Ref<QdrFrame> r90 = frames->addAtlasFrame(QdrRect::get(4, 2, 20, 10), QdrPoint::get(12, 22),
                                                   QdrPoint::get(1, 2), std::string("r90"), 90);
    qdr::Ref<QdrMatrix> made = qdr::make<QdrMatrix>();
    QdrMatrix& m = *made;
    r90->prepareMatrix(m);
    // Turning by 90 takes x to 10 - y, where 10 is the region's height, and y to x; the offset 1,
    // 2 is added after that. The point 3, 4 lands on 7, 5.
    EXPECT_EQ(m.transformX(3, 4), 10 - 4 + 1);
    EXPECT_EQ(m.transformY(3, 4), 3 + 2);

    qdr::Ref<QdrFrame> tile = frames->addAtlasFrame(QdrRect::get(16, 0, 16, 8), QdrPoint::get(16, 8),
                                                    QdrPoint::get(0, 0), std::string("t"));
    // Coordinates are fractions of the 64 x 32 image: the left edge is 16 / 64, the right edge 32
    // / 64 and the bottom edge 8 / 32.
    EXPECT_EQ(tile->uv->x, 0.25);
    EXPECT_EQ(tile->uv->width, 0.5) << "the right edge, not a width";
    EXPECT_EQ(tile->uv->height, 0.25);

    qdr::Ref<QdrFrame> mirrored = frames->addAtlasFrame(QdrRect::get(0, 0, 16, 8), QdrPoint::get(16, 8),
                                                        QdrPoint::get(0, 0), std::string("m"), 0, true);
    mirrored->prepareMatrix(m, 0, true, false);
    EXPECT_TRUE(m.equals(platform::Matrix(1, 0, 0, 1, 0, 0)))
        << "a requested flip of a mirrored frame cancels";
    mirrored->prepareMatrix(m, 0, false, false);
    // With no flip requested, the stored mirroring is still undone: x becomes 16 - x, which keeps
    // the picture between 0 and 16.
    EXPECT_TRUE(m.equals(platform::Matrix(-1, 0, 0, 1, 16, 0)));

    // With this switch on, prepareMatrix gives the identity whatever angle or flips are asked for.
    // It is a global setting, so it has to come after the checks that expect real matrices.
    QdrG::renderBlit = true;
    rotated->prepareMatrix(m, 90, true, true);
    EXPECT_TRUE(m.equals(platform::Matrix()));
}

TEST_F(Frame, SortByTheNumberInTheName) {
    qdr::Ref<QdrGraphic> g = QdrGraphic::fromRectangle(8, 8, 0);
    auto frames = qdr::make<QdrFramesCollection>(g.get(), QdrFrameCollectionType::ATLAS);
    auto add = [&](const char* name) {
        return frames->addAtlasFrame(QdrRect::get(0, 0, 1, 1), QdrPoint::get(1, 1), QdrPoint::get(0, 0),
                                     std::string(name));
    };
    std::vector<qdr::Ref<QdrFrame>> list{add("walk10.png"), add("walk9.png"), add("walk0x1.png"),
                                         add("walk2.png")};
    // The two 4s are the lengths cut from the front and the back: "walk10.png" leaves 10. The rest
    // compares as a number, so 10 comes after 9, where text order would put it before 2.
    QdrFrame::sort(list, 4, 4);
    std::vector<std::string> names;
    for (const auto& f : list) {
        names.push_back(*f->name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"walk0x1.png", "walk2.png", "walk9.png", "walk10.png"}));
    std::vector<qdr::Ref<QdrFrame>> plain{add("b"), add("a"), add("c")};
    // Names without a number compare as equal, so the sort must be stable to leave b, a, c as it
    // was.
    EXPECT_EQ(QdrFrame::sortByName(*plain[0], *plain[1], 0, 0), 0);
    QdrFrame::sort(plain, 0, 0);
    EXPECT_EQ(*plain[0]->name, "b") << "names without numbers keep their order";
    // Cutting 10 characters in front and 20 behind leaves nothing to read from names of 11 and 10
    // characters, so they compare as equal.
    EXPECT_EQ(QdrFrame::sortByName(*list[0], *list[3], 10, 20), 0) << "bounds past the name are clamped";
}

TEST_F(Frame, ADestroyedFrameIsSafeToCallInto) {
    Stored s = store(90);
    // This reference keeps the frame object alive after its collection is destroyed, so the calls
    // below reach a live object whose contents were released.
    qdr::Ref<QdrFrame> f = s.frame;
    s.frames->destroy();
    f->destroy();
    EXPECT_EQ(f->parent, nullptr);
    EXPECT_FALSE(f->sourceSize);
    // Painting gives a bitmap of width 0 and not null, so a caller can use the result without a
    // check.
    EXPECT_EQ(f->paint()->get_width(), 0);
    EXPECT_EQ(f->paintRotatedAndFlipped(nullptr, nullptr, 90, true)->get_width(), 0);
    // Starting from a scaled and moved matrix shows that prepareMatrix resets it to the identity,
    // rather than leaving it alone.
    qdr::Ref<QdrMatrix> made = qdr::make<QdrMatrix>(2, 0, 0, 2, 5, 5);
    QdrMatrix& m = *made;
    f->prepareMatrix(m, 90, true);
    EXPECT_TRUE(m.equals(platform::Matrix()));
    auto r = QdrRect::get(0, 0, 2, 2);
    // With no region left, a sub-frame or a clip comes back as an empty frame and not as null.
    EXPECT_EQ(f->subFrameTo(*r)->type, QdrFrameType::EMPTY);
    EXPECT_EQ(f->clipTo(*r)->type, QdrFrameType::EMPTY);
    EXPECT_FALSE(f->copyTo()->frame);
    // Destroying the frame again must do nothing harmful, since its collection and its holder may
    // both do so.
    f->destroy();
}
