/*
 * Exercises the display tree and the recording of drawing calls, without producing pixels. One
 * group of tests builds small trees of named sprites, edits them, and compares child order,
 * parents, stages, event logs and sizes with exact expected values. The other group records calls
 * into a graphics object and reads back its commands, the tile floats it stored and its bounds.
 * Steps inside a test build on the state left by earlier ones, so moving a step usually changes
 * the values expected after it.
 */
#include "platform/core/ArgumentError.h"
#include "platform/core/RangeError.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Graphics.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/Tilesheet.h"

#include <gtest/gtest.h>

#include <span>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;

namespace {

qdr::Ref<Sprite> sprite(const std::string& name) {
    auto s = qdr::make<Sprite>();
    s->set_name(name);
    return s;
}

// Names come out in drawing order, the last one being the topmost child, so a single vector
// comparison checks both which children are present and how they are stacked.
std::vector<std::string> names(const DisplayObjectContainer& c) {
    std::vector<std::string> out;
    for (const auto& ch : c.children()) {
        out.push_back(ch->get_name());
    }
    return out;
}

TEST(DisplayListTest, ChildrenKeepDrawOrderAndMoveWhenAddedAgain) {
    auto root = sprite("root");
    auto a = sprite("a");
    auto b = sprite("b");
    auto c = sprite("c");
    root->addChild(a);
    root->addChild(b);
    // Index 1 is where b stands, so b is pushed up: [a, b] becomes [a, c, b] and b is then found
    // at index 2.
    root->addChildAt(c, 1);
    EXPECT_EQ(names(*root), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(root->getChildIndex(b), 2);
    root->addChild(a); // on top again
    EXPECT_EQ(names(*root), (std::vector<std::string>{"c", "b", "a"}));
    root->addChildAt(a, 0);
    EXPECT_EQ(names(*root), (std::vector<std::string>{"a", "c", "b"}));
    auto other = sprite("other");
    other->addChild(c); // leaves its old parent
    EXPECT_EQ(names(*root), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(c->get_parent(), other.get());
    // Looking up an object that is not a child gives -1, while removing one throws, as the test of
    // bad edits below expects.
    EXPECT_EQ(root->getChildIndex(c), -1);
    root->removeChild(a);
    EXPECT_EQ(a->get_parent(), nullptr);
    EXPECT_EQ(root->get_numChildren(), 1);
}

TEST(DisplayListTest, ContainsIsTrueForItselfAndDescendants) {
    auto root = sprite("root");
    auto child = sprite("child");
    auto grandchild = sprite("grandchild");
    root->addChild(child);
    child->addChild(grandchild);
    EXPECT_TRUE(root->contains(root));
    EXPECT_TRUE(root->contains(grandchild));
    // The search only goes downwards, so a child does not contain its own ancestor.
    EXPECT_FALSE(child->contains(root));
    EXPECT_FALSE(root->contains(sprite("stranger")));
}

TEST(DisplayListTest, BadTreeEditsThrowAndChangeNothing) {
    auto root = sprite("root");
    auto child = sprite("child");
    root->addChild(child);
    // Root is already the parent of child, so accepting this would close a loop in the tree. The
    // next call is the shortest such loop, an object placed under itself.
    EXPECT_THROW(child->addChild(root), platform::ArgumentError);
    EXPECT_THROW(root->addChild(root), platform::ArgumentError);
    EXPECT_THROW(root->addChild(nullptr), platform::ArgumentError);
    EXPECT_THROW(root->addChildAt(sprite("x"), 5), platform::RangeError);
    EXPECT_THROW(root->removeChild(sprite("x")), platform::ArgumentError);
    EXPECT_THROW(root->getChildAt(-1), platform::RangeError);
    EXPECT_THROW(root->addChild(qdr::make<Stage>()), platform::ArgumentError);
    // One comparison after all the failing calls is enough to show that none left a trace:
    // arguments must be checked before the tree is touched, or a half-finished move would appear
    // here.
    EXPECT_EQ(names(*root), (std::vector<std::string>{"child"}));
}

TEST(DisplayListTest, AddedToStageReachesTheWholeSubtreeAndStageIsSetFirst) {
    auto stage = qdr::make<Stage>();
    auto parent = sprite("parent");
    auto child = sprite("child");
    parent->addChild(child);
    std::vector<std::string> log;
    for (auto& o : {parent, child}) {
        // The listeners keep a plain pointer, which stays valid because the local references hold
        // both sprites until the test ends.
        Sprite* self = o.get();
        o->addEventListener(Event::ADDED_TO_STAGE, [&log, self](Event& e) {
            // The stage is read while the listener runs, so "+stage" proves it was set before the
            // event was sent. A "?" would appear if the event named some other object as its
            // target.
            log.push_back(self->get_name() + (self->get_stage() ? "+stage" : "-stage") +
                          (e.target == self ? "" : "?"));
        });
        o->addEventListener(Event::REMOVED_FROM_STAGE,
                            [&log, self](Event&) { log.push_back(self->get_name() + " removed"); });
    }
    EXPECT_EQ(child->get_stage(), nullptr);
    // Only parent is added here, yet child logs as well and after it, so the subtree is notified
    // from the top down.
    stage->addChild(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"parent+stage", "child+stage"}));
    EXPECT_EQ(child->get_stage(), stage.get());
    log.clear();
    stage->removeChild(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"parent removed", "child removed"}));
    EXPECT_EQ(child->get_stage(), nullptr);
}

TEST(DisplayListTest, EventsCaptureDownAndBubbleUp) {
    auto top = sprite("top");
    auto mid = sprite("mid");
    auto leaf = sprite("leaf");
    top->addChild(mid);
    mid->addChild(leaf);
    std::vector<std::string> log;
    // Each sprite gets two listeners for the same event: one for the target and bubbling phases,
    // and one registered with a final true for the capture phase.
    for (auto& o : {top, mid, leaf}) {
        Sprite* self = o.get();
        o->addEventListener("ping", [&log, self](Event& e) {
            log.push_back(self->get_name() + ":" + std::to_string(e.eventPhase));
        });
        o->addEventListener(
            "ping", [&log, self](Event&) { log.push_back(self->get_name() + ":capture"); }, true);
    }
    Event bubbling("ping", true);
    leaf->dispatchEvent(bubbling);
    // The numbers are event phases, 2 at the target and 3 while bubbling. The leaf has a capture
    // listener too, but that one is not called when the leaf itself is the target.
    EXPECT_EQ(log, (std::vector<std::string>{"top:capture", "mid:capture", "leaf:2", "mid:3", "top:3"}));
    log.clear();
    Event flat("ping", false);
    leaf->dispatchEvent(flat);
    // An event that does not bubble still travels down through the capture phase; only "mid:3" and
    // "top:3" drop out.
    EXPECT_EQ(log, (std::vector<std::string>{"top:capture", "mid:capture", "leaf:2"}));
    log.clear();
    // Stopping during capture at mid keeps the event from reaching the leaf and from bubbling. The
    // log still ends in "mid:capture", because the other listeners on the same object are allowed
    // to finish.
    mid->addEventListener(
        "ping", [](Event& e) { e.stopPropagation(); }, true, 10);
    Event stopped("ping", true);
    leaf->dispatchEvent(stopped);
    EXPECT_EQ(log, (std::vector<std::string>{"top:capture", "mid:capture"}));
}

TEST(DisplayListTest, SizeAndBoundsFollowScaleRotationAndChildren) {
    auto root = sprite("root");
    auto box = qdr::make<Shape>();
    box->get_graphics()->beginFill(0xFF0000);
    box->get_graphics()->drawRect(0, 0, 40, 20);
    box->set_x(10);
    root->addChild(box);
    auto bmp = qdr::make<Bitmap>(qdr::make<BitmapData>(8, 8));
    bmp->set_x(-8);
    bmp->set_y(30);
    root->addChild(bmp);
    EXPECT_DOUBLE_EQ(box->get_width(), 40);
    root->set_scaleX(2);
    // In root's own space the box spans x 10 to 50 and the bitmap x -8 to 0, together 58, which
    // the scale doubles to 116. Vertically they span 0 to 20 and 30 to 38, so the height is 38 and
    // includes the gap.
    EXPECT_DOUBLE_EQ(root->get_width(), 2 * 58);
    EXPECT_DOUBLE_EQ(root->get_height(), 38);
    box->set_rotation(90);
    EXPECT_DOUBLE_EQ(box->get_width(), 20);
    EXPECT_DOUBLE_EQ(box->get_height(), 40);
    // A quarter turn sends (x, y) to (-y, x), so the 40 x 20 box spans -20 to 0 across; its x of
    // 10 moves that to -10 to 10. The result is in root's coordinates, so root's own scale of 2
    // does not enter.
    Rectangle r = box->getBounds(root.get());
    EXPECT_DOUBLE_EQ(r.x, -10);
    EXPECT_DOUBLE_EQ(r.width, 20);
    box->set_rotation(0);
    // Setting a width changes the scale, not the drawing: 80 over the unscaled 40 gives 2. The
    // rotation is put back to 0 first because it affects the measured width.
    box->set_width(80);
    EXPECT_DOUBLE_EQ(box->get_scaleX(), 2);
    // A scroll rectangle's window is the visible size.
    root->set_scrollRect(Rectangle(5, 5, 30, 10));
    // The window is 30 x 10 before scaling, so root's horizontal scale makes it 60 wide, and
    // children reaching outside the window no longer count.
    EXPECT_DOUBLE_EQ(root->get_width(), 60);
    EXPECT_DOUBLE_EQ(root->get_height(), 10);
    EXPECT_DOUBLE_EQ(root->get_scrollRect()->x, 5);
    root->set_scrollRect(std::nullopt);
    EXPECT_FALSE(root->get_scrollRect());
}

TEST(DisplayListTest, AlphaIsUnclampedAndTransformHandsOutCopies) {
    auto s = sprite("s");
    // Alpha starts at 1, so this gives 1.2. Neither that nor the negative value below is pulled
    // back into the range 0 to 1.
    s->set_alpha(s->get_alpha() + 0.2);
    EXPECT_DOUBLE_EQ(s->get_alpha(), 1.2);
    s->set_alpha(-0.4);
    EXPECT_DOUBLE_EQ(s->get_alpha(), -0.4);
    ColorTransform ct = s->get_transform()->get_colorTransform();
    ct.redMultiplier = 0.5;
    // Editing the copy leaves the object at its old multiplier of 1; the change takes effect only
    // once the copy is handed back through the setter.
    EXPECT_EQ(s->colorTransform().redMultiplier, 1);
    s->get_transform()->set_colorTransform(ct);
    EXPECT_EQ(s->colorTransform().redMultiplier, 0.5);
    std::vector<qdr::Ref<BitmapFilter>> filters{qdr::make<BitmapFilter>()};
    s->set_filters(filters);
    EXPECT_EQ(s->get_filters().size(), 1u);
}

TEST(GraphicsTest, RecordsCallsInOrderUntilClear) {
    auto g = qdr::make<Graphics>();
    const auto v0 = g->get_version();
    g->beginFill(0x123456, 0.5);
    g->drawRect(1, 2, 3, 4);
    g->moveTo(0, 0);
    g->curveTo(1, 2, 3, 4);
    g->endFill();
    EXPECT_GT(g->get_version(), v0);
    ASSERT_EQ(g->get_commands().size(), 5u);
    const auto& c = g->get_commands();
    EXPECT_EQ(c[0].op, GraphicsOp::BeginFill);
    EXPECT_EQ(c[0].color, 0x123456u);
    EXPECT_EQ(c[0].alpha, 0.5);
    EXPECT_EQ(c[1].op, GraphicsOp::DrawRect);
    EXPECT_EQ(c[1].args[3], 4);
    EXPECT_EQ(c[3].op, GraphicsOp::CurveTo);
    Rectangle b;
    // The rectangle covers x 1 to 4 and y 2 to 6, and the curve starts at (0, 0), so the union is
    // 4 wide and 6 high. After a clear there is nothing to measure and the call returns false
    // instead.
    ASSERT_TRUE(g->bounds(b));
    EXPECT_EQ(b.width, 4);
    EXPECT_EQ(b.height, 6);
    g->clear();
    EXPECT_TRUE(g->empty());
    EXPECT_FALSE(g->bounds(b));
}

// Commands from floats and from doubles share the arena: each reads its own floats, the count of them only,
// also after a clear and a refill.
TEST(GraphicsTest, DrawTilesCommandsInARowEachKeepTheirOwnFloats) {
    auto g = qdr::make<Graphics>();
    auto sheet = qdr::make<Tilesheet>(qdr::make<BitmapData>(16, 16));
    const int flags = Tilesheet::TILE_TRANS_2x2 | Tilesheet::TILE_RECT | Tilesheet::TILE_ALPHA;
    // The second round writes different values after the clear, so floats left over from the first
    // round would be noticed.
    for (float base : {0.0f, 100.0f}) {
        g->clear();
        std::vector<float> first(13), second(11);
        std::vector<double> third(11);
        for (std::size_t i = 0; i < 13; ++i) {
            first[i] = base + static_cast<float>(i);
        }
        for (std::size_t i = 0; i < 11; ++i) {
            second[i] = base + 20 + static_cast<float>(i);
            third[i] = base + 40 + static_cast<double>(i);
        }
        // The vector holds 13 floats but the count says 11, so the last two must not be stored.
        // The two calls after it give no count and take their whole 11.
        g->drawTiles(sheet, std::span<const float>(first), false, flags, 11);
        g->drawTiles(sheet, std::span<const float>(second), false, flags);
        g->drawTiles(sheet, std::span<const double>(third), false, flags);
        first.assign(13, -1); // the caller reuses its arrays
        second.assign(11, -1);
        ASSERT_EQ(g->get_commands().size(), 3u);
        const float starts[] = {base, base + 20, base + 40};
        for (std::size_t k = 0; k < 3; ++k) {
            const auto stored = g->tileData(g->get_commands()[k]);
            ASSERT_EQ(stored.size(), 11u) << k;
            for (std::size_t i = 0; i < 11; ++i) {
                EXPECT_EQ(stored[i], starts[k] + static_cast<float>(i)) << k << " " << i;
            }
        }
    }
}

TEST(GraphicsTest, DrawTilesCopiesOnlyTheCountOfFloats) {
    auto g = qdr::make<Graphics>();
    auto sheet = qdr::make<Tilesheet>(qdr::make<BitmapData>(16, 16));
    // Two records of 11 floats and stale values after them.
    std::vector<double> data = {1, 2, 0, 0, 4, 4, 1, 0, 0, 1, 1, 10, 20, 0, 0, 4, 4, 1, 0, 0, 1, 0.5, 99, 99};
    const int flags =
        Tilesheet::TILE_TRANS_2x2 | Tilesheet::TILE_RECT | Tilesheet::TILE_ALPHA | Tilesheet::TILE_BLEND_ADD;
    // Of the 24 values only the first 22 are to be taken, which leaves out both 99s.
    g->drawTiles(sheet, data, true, flags, 22);
    data[0] = 555; // the caller reuses its array
    ASSERT_EQ(g->get_commands().size(), 1u);
    const GraphicsCommand& c = g->get_commands()[0];
    EXPECT_EQ(c.op, GraphicsOp::DrawTiles);
    EXPECT_EQ(c.flags, flags);
    EXPECT_TRUE(c.smooth);
    EXPECT_EQ(c.sheet, sheet);
    const auto stored = g->tileData(c);
    ASSERT_EQ(stored.size(), 22u);
    EXPECT_EQ(stored[0], 1);
    EXPECT_EQ(stored[21], 0.5);
    EXPECT_EQ(Tilesheet::recordLength(flags), 11);
    // A record is 2 floats of position, 4 of rectangle, 4 of matrix and 1 of alpha, making 11.
    // Additive blending needs no float, and a colour adds 3.
    EXPECT_EQ(Tilesheet::recordLength(flags | Tilesheet::TILE_RGB), 14);
    Rectangle b;
    ASSERT_TRUE(g->bounds(b));
    EXPECT_EQ(b.x, 1);
    // The tiles are 4 wide at x 1 and x 10, so the bounds run from 1 to 14; a stale 99 read as a
    // position would stretch them.
    EXPECT_EQ(b.get_right(), 14);
}

TEST(GraphicsTest, DrawTrianglesDropsTrianglesNamingMissingVertices) {
    auto g = qdr::make<Graphics>();
    const double v[] = {0, 0, 10, 0, 0, 10, 10, 10};
    // The eight numbers above are four vertices, so valid indices are 0 to 3. The second triangle
    // names 4 and the third names -1; each is dropped whole, leaving the first and the last.
    const int idx[] = {0, 1, 2, 1, 3, 4, 2, -1, 3, 1, 3, 2};
    const std::uint32_t colours[] = {0xFFFFFFFF};
    g->drawTriangles(v, idx, {}, TriangleCulling::NONE, colours, 0);
    ASSERT_EQ(g->get_commands().size(), 1u);
    const GraphicsCommand& c = g->get_commands()[0];
    EXPECT_EQ(c.indices, (std::vector<int>{0, 1, 2, 1, 3, 2}));
    // A colour missing from the list reads as 0.
    EXPECT_EQ(c.colors, (std::vector<std::uint32_t>{0xFFFFFFFF, 0, 0, 0}));
    // When no triangle survives, no command is recorded at all, so the count stays at 1.
    g->drawTriangles(v, std::vector<int>{7, 8, 9});
    EXPECT_EQ(g->get_commands().size(), 1u);
}

} // namespace
