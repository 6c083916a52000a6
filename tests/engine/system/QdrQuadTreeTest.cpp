/*
 * Checks the object pairs an overlap query reports, how deep the tree splits the world, and how
 * tree and list nodes return to a cache for reuse. Pair tests go through the fixture's query(),
 * which gathers the notified pairs in order. The division limit, the running-query flag and the
 * caches are static state that carries over from test to test, so tests that count cached nodes
 * clear the cache first.
 */
#include "engine/system/QdrQuadTree.h"
#include "engine/QdrObject.h"
#include "engine/group/QdrTypedGroup.h"
#include "engine/math/QdrRect.h"
#include "engine/system/QdrLinkedList.h"
#include "engine/util/QdrError.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Pair = std::pair<QdrObject*, QdrObject*>;

class QdrQuadTreeTest : public ::testing::Test {
protected:
    // x runs from -10 to 1290 and y from -10 to 730, so the root's midlines lie at x 640 and y
    // 360.
    void SetUp() override { world = QdrRect::get(-10, -10, 1300, 740); }

    static qdr::Ref<QdrObject> box(double x, double y, double w = 10, double h = 10) {
        return qdr::make<QdrObject>(x, y, w, h);
    }

    // With b null the query is one-sided and matches a's objects among themselves. A caller that
    // needs the query's own return value passes result.
    std::vector<Pair> query(QdrBasic* a, QdrBasic* b = nullptr,
                            const QdrQuadTree::ProcessCallback& gate = nullptr, bool* result = nullptr) {
        std::vector<Pair> pairs;
        bool r = QdrQuadTree::overlap(
            *world, 6, a, b, [&pairs](QdrObject& x, QdrObject& y) { pairs.emplace_back(&x, &y); }, gate);
        if (result) {
            *result = r;
        }
        return pairs;
    }

    qdr::Ref<QdrRect> world;
};

TEST_F(QdrQuadTreeTest, DefaultDivisionsGiveFourLevels) {
    QdrQuadTree::set_divisions(6);
    qdr::Ref<QdrObject> corner = box(0, 0, 5, 5);
    qdr::Ref<QdrQuadTree> root = QdrQuadTree::recycle(-10, -10, 1300, 740);
    // The minimum size is (1300 + 740) / (2 * 6) = 170. A width of 325 is still above it and
    // splits once more; 162.5 is below it, so the fourth level is the last.
    EXPECT_EQ(QdrQuadTree::get_min(), 170);
    root->load(corner.get());
    std::vector<double> widths;
    QdrQuadTree* node = root.get();
    // The object sits in the top left corner, so loading it opens the northwest child at each
    // level, and following that side alone reaches the full depth.
    while (node) {
        widths.push_back(node->width);
        if (!node->get_canSubdivide()) {
            EXPECT_EQ(node->get_northWestTree(), nullptr);
        }
        node = node->get_northWestTree();
    }
    EXPECT_EQ(widths, (std::vector<double>{1300, 650, 325, 162.5}));
    root->destroy();
}

TEST_F(QdrQuadTreeTest, OneSideMeetsEachPairOnceAndNeverItself) {
    qdr::Ref<QdrTypedGroup<QdrObject>> group = qdr::make<QdrTypedGroup<QdrObject>>();
    qdr::Ref<QdrObject> a = group->add(box(20, 20));
    qdr::Ref<QdrObject> b = group->add(box(25, 20));
    qdr::Ref<QdrObject> c = group->add(box(22, 25));
    bool result = false;
    std::vector<Pair> pairs = query(group.get(), nullptr, nullptr, &result);
    EXPECT_TRUE(result);
    // Three boxes that all overlap give 3 * 2 / 2 = 3 pairs, the object added earlier coming first
    // in its pair.
    EXPECT_EQ(pairs, (std::vector<Pair>{{a.get(), b.get()}, {a.get(), c.get()}, {b.get(), c.get()}}));
    // The same group given twice is one side.
    EXPECT_EQ(query(group.get(), group.get()).size(), 3u);
}

TEST_F(QdrQuadTreeTest, TwoSidesMeetOnlyAcross) {
    qdr::Ref<QdrTypedGroup<QdrObject>> left = qdr::make<QdrTypedGroup<QdrObject>>();
    qdr::Ref<QdrObject> a1 = left->add(box(20, 20));
    // This box overlaps a1 as well as b, so a third pair would show up if members of one side were
    // matched with each other.
    left->add(box(21, 20));
    qdr::Ref<QdrObject> b = box(25, 20);
    std::vector<Pair> pairs = query(left.get(), b.get());
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0], (Pair{a1.get(), b.get()}));
}

TEST_F(QdrQuadTreeTest, SweptBoxesDecide) {
    qdr::Ref<QdrObject> a = box(0, 0);
    qdr::Ref<QdrObject> b = box(10, 0);
    EXPECT_TRUE(query(a.get(), b.get()).empty()); // edge to edge
    // A moved right by 30 this step, passing over c.
    qdr::Ref<QdrObject> mover = box(30, 100);
    // The swept box runs from x 0 to 40 and takes in 15 to 20. At its final place, 30 to 40, the
    // mover does not touch the other box.
    mover->last->set(0, 100);
    qdr::Ref<QdrObject> passed = box(15, 100, 5, 5);
    EXPECT_EQ(query(mover.get(), passed.get()).size(), 1u);
}

TEST_F(QdrQuadTreeTest, StraddlingPairsMeetInEveryNodeTheyShare) {
    // Both straddle the root's vertical midline (x 640).
    qdr::Ref<QdrObject> a = box(635, 100);
    qdr::Ref<QdrObject> b = box(636, 100);
    // The pair lies in both halves of the root and is notified once for each, so a notify callback
    // has to cope with the same pair arriving twice in one query.
    EXPECT_EQ(query(a.get(), b.get()).size(), 2u);
}

TEST_F(QdrQuadTreeTest, CoveringObjectsReachChildrenInEitherOrder) {
    for (bool bigFirst : {true, false}) {
        SCOPED_TRACE(bigFirst);
        qdr::Ref<QdrTypedGroup<QdrObject>> group = qdr::make<QdrTypedGroup<QdrObject>>();
        // This box spans -20 to 1380 by -20 to 780 and so contains the world, while the small one
        // belongs in a corner leaf.
        qdr::Ref<QdrObject> big = box(-20, -20, 1400, 800);
        qdr::Ref<QdrObject> small = box(0, 0, 5, 5);
        group->add(bigFirst ? big : small);
        group->add(bigFirst ? small : big);
        EXPECT_EQ(query(group.get()).size(), 1u);
    }
}

TEST_F(QdrQuadTreeTest, GateDecidesAndNotifies) {
    qdr::Ref<QdrObject> a = box(20, 20);
    qdr::Ref<QdrObject> b = box(25, 20);
    // Starting from true shows that the false below comes from the query: a pair the gate refuses
    // is neither notified nor counted in the return value.
    bool result = true;
    EXPECT_TRUE(query(
                    a.get(), b.get(), [](QdrObject&, QdrObject&) { return false; }, &result)
                    .empty());
    EXPECT_FALSE(result);
    EXPECT_EQ(query(
                  a.get(), b.get(), [](QdrObject&, QdrObject&) { return true; }, &result)
                  .size(),
              1u);
    EXPECT_TRUE(result);
}

TEST_F(QdrQuadTreeTest, SkippedObjects) {
    qdr::Ref<QdrTypedGroup<QdrBasic>> group = qdr::make<QdrTypedGroup<QdrBasic>>();
    // The other boxes overlap this one, so the empty result comes from the skip rules and not from
    // their positions.
    qdr::Ref<QdrObject> a = box(20, 20);
    qdr::Ref<QdrObject> negative = box(22, 20);
    negative->set_allowCollisions(-1);
    qdr::Ref<QdrObject> dead = box(23, 20);
    dead->kill();
    qdr::Ref<QdrObject> none = box(24, 20);
    none->set_solid(false);
    group->add(a);
    group->add(negative);
    group->add(dead);
    group->add(none);
    group->add(qdr::make<QdrBasic>()); // neither object nor group
    EXPECT_TRUE(query(group.get()).empty());
    EXPECT_FALSE(QdrQuadTree::overlap(*world, 6, nullptr));
}

TEST_F(QdrQuadTreeTest, NestedGroupsAreWalked) {
    qdr::Ref<QdrTypedGroup<QdrBasic>> outer = qdr::make<QdrTypedGroup<QdrBasic>>();
    qdr::Ref<QdrTypedGroup<QdrObject>> inner = qdr::make<QdrTypedGroup<QdrObject>>();
    outer->add(inner);
    inner->add(box(20, 20));
    outer->add(box(25, 20));
    EXPECT_EQ(query(outer.get()).size(), 1u);
}

TEST_F(QdrQuadTreeTest, TreesAreReusedFromTheCache) {
    QdrQuadTree::clearCache();
    EXPECT_EQ(QdrQuadTree::get_NUM_CACHED_QUAD_TREES(), 0);
    qdr::Ref<QdrTypedGroup<QdrObject>> group = qdr::make<QdrTypedGroup<QdrObject>>();
    for (int i = 0; i < 50; ++i) {
        group->add(box(i * 25.0, (i % 7) * 90.0));
    }
    query(group.get());
    std::int32_t cached = QdrQuadTree::get_NUM_CACHED_QUAD_TREES();
    EXPECT_GT(cached, 1);
    // An identical query needs the same nodes. If it made new ones instead of taking them from the
    // cache, or failed to return some, the count would change.
    query(group.get());
    EXPECT_EQ(QdrQuadTree::get_NUM_CACHED_QUAD_TREES(), cached);
}

TEST_F(QdrQuadTreeTest, NestedQueryRaisesAndTheNextQueryStillWorks) {
    qdr::Ref<QdrObject> a = box(20, 20);
    qdr::Ref<QdrObject> b = box(25, 20);
    const std::string message = "QdrQuadTree: an overlap query cannot start inside another query's callback.";
    auto nested = [&](QdrObject&, QdrObject&) {
        QdrQuadTree::overlap(*world, 6, a.get(), b.get());
        return true;
    };
    try {
        QdrQuadTree::overlap(*world, 6, a.get(), b.get(), nullptr, nested);
        ADD_FAILURE() << "a nested query did not raise";
    } catch (const QdrError& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
    // The error unwinds through the outer query, which has to clear the flag on the way out; left
    // set, it would make later queries look nested.
    EXPECT_FALSE(QdrQuadTree::get_queryRunning());
    EXPECT_EQ(query(a.get(), b.get()).size(), 1u);

    // Refused before it touches the shared state: a callback that catches the error leaves the outer
    // query to finish with its own pair.
    std::string caught;
    auto catching = [&](QdrObject&, QdrObject&) {
        try {
            QdrQuadTree::overlap(*world, 6, a.get(), b.get());
        } catch (const QdrError& e) {
            caught = e.what();
        }
        return true;
    };
    bool result = false;
    EXPECT_EQ(query(a.get(), b.get(), catching, &result), (std::vector<Pair>{{a.get(), b.get()}}));
    EXPECT_TRUE(result);
    EXPECT_EQ(caught, message);
    EXPECT_EQ(query(a.get(), b.get()).size(), 1u);
}

TEST_F(QdrQuadTreeTest, DivisionsBelowOneCountAsOne) {
    qdr::Ref<QdrObject> a = box(20, 20);
    qdr::Ref<QdrObject> b = box(25, 20);
    EXPECT_TRUE(QdrQuadTree::overlap(*world, 0, a.get(), b.get()));
    // 0 is raised to 1, so the minimum size is (1300 + 740) / 2 = 1020.
    EXPECT_EQ(QdrQuadTree::get_min(), 1020);
    EXPECT_TRUE(QdrQuadTree::overlap(*world, -5, a.get(), b.get()));
}

TEST(QdrLinkedListTest, DestroyedChainLiesOnTheFreeListInItsOwnOrder) {
    QdrLinkedList::clearCache();
    qdr::Ref<QdrLinkedList> a = QdrLinkedList::recycle();
    qdr::Ref<QdrLinkedList> b = QdrLinkedList::recycle();
    qdr::Ref<QdrLinkedList> c = QdrLinkedList::recycle();
    a->next = b;
    b->next = c;
    // Destroying the head frees the nodes linked behind it too, so the count rises by 3.
    a->destroy();
    EXPECT_EQ(QdrLinkedList::get_NUM_CACHED_QDR_LIST(), 3);
    EXPECT_FALSE(c->exists);
    c->destroy(); // already free: nothing
    EXPECT_EQ(QdrLinkedList::get_NUM_CACHED_QDR_LIST(), 3);
    EXPECT_EQ(QdrLinkedList::recycle(), a);
    EXPECT_EQ(QdrLinkedList::recycle(), b);
    qdr::Ref<QdrLinkedList> third = QdrLinkedList::recycle();
    EXPECT_EQ(third, c);
    EXPECT_TRUE(third->exists);
    EXPECT_EQ(third->next, nullptr);
    EXPECT_EQ(QdrLinkedList::get_NUM_CACHED_QDR_LIST(), 0);
}

TEST(QdrLinkedListTest, LongChainsFreeWithoutDeepRecursion) {
    QdrLinkedList::clearCache();
    qdr::Ref<QdrLinkedList> head = QdrLinkedList::recycle();
    QdrLinkedList* tail = head.get();
    for (int i = 0; i < 200000; ++i) {
        tail->next = QdrLinkedList::recycle();
        // A plain pointer is enough here, as the node before owns this one through next.
        tail = tail->next.get();
    }
    head->destroy();
    EXPECT_EQ(QdrLinkedList::get_NUM_CACHED_QDR_LIST(), 200001);
    // Dropping this reference first leaves the chain to the cache alone, so clearCache really
    // releases 200001 linked nodes. One nested release per node could run out of stack.
    head = nullptr;
    QdrLinkedList::clearCache();
    EXPECT_EQ(QdrLinkedList::get_NUM_CACHED_QDR_LIST(), 0);
}

} // namespace
