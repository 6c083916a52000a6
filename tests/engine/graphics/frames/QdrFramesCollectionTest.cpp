/*
 * These tests drive a collection of frames cut from one QdrGraphic: how rectangles are clamped to
 * the bitmap, how frames are added and looked up by name or index, what destroying the collection
 * leaves behind, and how a collection is registered with its graphic. A caller may still hold a
 * frame after its collection is destroyed, so the tests check what such a frame then contains.
 */
#include "engine/graphics/frames/QdrFramesCollection.h"

#include "engine/graphics/QdrGraphic.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRect.h"
#include "engine/util/QdrError.h"
#include "tests/support/GraphicsFixture.h"

#include <cmath>

namespace {

using FramesCollection = GraphicsFixture;

} // namespace

TEST_F(FramesCollection, FrameRectanglesAreClampedToTheBitmap) {
    qdr::Ref<QdrGraphic> g = QdrGraphic::fromRectangle(64, 32, 0);
    auto frames = qdr::make<QdrFramesCollection>(g.get(), QdrFrameCollectionType::ATLAS);
    struct Case {
        double x, y, w, h;
        double ex, ey, ew, eh;
    };
    // On the 64 x 32 sheet the first case keeps its right edge: -4 + 20 = 16, so x becomes 0 and
    // the width 16, while the bottom, 10 + 40 = 50, is cut to 32 and leaves 22. A rectangle wholly
    // outside ends on the border with no width, and a NaN x becomes 0 and takes the width with it.
    for (Case c : {Case{-4, 10, 20, 40, 0, 10, 16, 22}, Case{70, 0, 5, 5, 64, 0, 0, 5},
                   Case{1, 2, 3, 4, 1, 2, 3, 4}, Case{std::nan(""), 0, 8, 8, 0, 0, 0, 8}}) {
        auto r = QdrRect::get(c.x, c.y, c.w, c.h);
        frames->checkFrame(*r);
        EXPECT_TRUE(r->equals(*QdrRect::weak(c.ex, c.ey, c.ew, c.eh))) << r->toString();
    }
}

TEST_F(FramesCollection, NamesAreUniqueAndIndexesFollowTheOrderOfAdding) {
    qdr::Ref<QdrGraphic> g = QdrGraphic::fromRectangle(64, 32, 0);
    auto frames = qdr::make<QdrFramesCollection>(g.get(), QdrFrameCollectionType::ATLAS);
    auto add = [&](std::optional<std::string> name, double x) {
        return frames->addAtlasFrame(QdrRect::get(x, 0, 8, 8), QdrPoint::get(8, 8), QdrPoint::get(0, 0),
                                     name);
    };
    qdr::Ref<QdrFrame> first = add(std::string("walk0001"), 0);
    // Adding a known name returns the existing frame, and the new rectangle at x = 16 is dropped.
    EXPECT_EQ(add(std::string("walk0001"), 16), first);
    EXPECT_EQ(first->frame->x, 0) << "the first frame of a name wins";
    qdr::Ref<QdrFrame> u1 = add(std::nullopt, 8);
    qdr::Ref<QdrFrame> u2 = add(std::nullopt, 8);
    EXPECT_EQ(frames->get_numFrames(), 3);
    EXPECT_NE(u1, u2) << "unnamed frames are all kept";
    EXPECT_EQ(frames->getByName("walk0001"), first);
    EXPECT_EQ(frames->getIndexByName("walk0001"), 0);
    EXPECT_EQ(frames->getIndexByName(""), -1);
    // The two unnamed frames have equal rectangles, so index 2 for u2 shows that the lookup goes
    // by identity.
    EXPECT_EQ(frames->getFrameIndex(u2.get()), 2);
    EXPECT_EQ(frames->getByIndex(-1), nullptr);
    EXPECT_EQ(frames->getByIndex(3), nullptr);
    EXPECT_EQ(frames->getByIndex(1), u1);

    auto size = QdrRect::get(0, 0, 5, 7);
    // An empty frame has no area in the bitmap and carries the 5 x 7 only as its source size.
    qdr::Ref<QdrFrame> empty = frames->addEmptyFrame(*size);
    EXPECT_EQ(empty->type, QdrFrameType::EMPTY);
    EXPECT_TRUE(empty->frame->equals(*QdrRect::weak(0, 0, 0, 0)));
    EXPECT_TRUE(empty->sourceSize->equals(*QdrPoint::weak(5, 7)));
    EXPECT_EQ(frames->get_numFrames(), 4);

    auto border = QdrPoint::get(1, 1);
    EXPECT_THROW(frames->addBorder(*border), QdrError);
    EXPECT_NE(frames->toString().find("type: ATLAS"), std::string::npos);

    // The local references keep the frame objects alive, but destroy clears their parent and
    // rectangle. A second call must do no harm.
    frames->destroy();
    EXPECT_EQ(first->parent, nullptr);
    EXPECT_FALSE(first->frame);
    EXPECT_EQ(frames->get_numFrames(), 0);
    frames->destroy();
}

TEST_F(FramesCollection, RegistrationFollowsParentAndType) {
    auto orphan = qdr::make<QdrFramesCollection>(nullptr, QdrFrameCollectionType::TILES);
    EXPECT_EQ(orphan->parent, nullptr);
    qdr::Ref<QdrGraphic> g = QdrGraphic::fromRectangle(8, 8, 0);
    // The name inside a USER type is part of its identity, so "a" and "b" are separate lists on
    // the graphic.
    auto user = qdr::make<QdrFramesCollection>(g.get(), QdrFrameCollectionType::USER("a"));
    EXPECT_EQ(g->getFramesCollections(QdrFrameCollectionType::USER("a")).size(), 1U);
    EXPECT_TRUE(g->getFramesCollections(QdrFrameCollectionType::USER("b")).empty());
    EXPECT_TRUE(QdrFrameCollectionType::USER("a") == QdrFrameCollectionType::USER("a"));
    EXPECT_FALSE(QdrFrameCollectionType::USER("a") == QdrFrameCollectionType::USER("b"));
    EXPECT_FALSE(QdrFrameCollectionType::IMAGE == QdrFrameCollectionType::TILES);
}
