/*
 * Drives an object along a path of nodes in fixed time steps and checks the order of nodes, the
 * completion calls and the state left behind. Runner ties one object to one path: updating the
 * object moves the path on, and run notes each node as it is passed. A path has to be given nodes
 * before start, or it stays inactive. Further tests edit the node list, check which points go back
 * to the pool on destroy, and let the current index fall outside the list.
 */
#include "engine/util/QdrPath.h"
#include "engine/QdrObject.h"
#include "engine/math/QdrPoint.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// At the speed of 100 used below, one step covers 100 / 60, about 1.67 units.
constexpr double kStep = 1.0 / 60;

// The object has zero size, so its centre and its top left corner coincide and positions can be
// compared with nodes directly.
struct Runner {
    qdr::Ref<QdrObject> object = qdr::make<QdrObject>(0, 0, 0, 0);
    qdr::Ref<QdrPath> path = qdr::make<QdrPath>();
    int completions = 0;
    std::vector<int> reached;

    Runner() {
        object->set_path(path);
        // The callback captures this Runner, so a copied or moved Runner would still count
        // completions in the original.
        path->onComplete = [this](QdrPath&) { ++completions; };
    }
    // Runs steps and records each node the path moved past (or ended on).
    void run(int steps) {
        for (int i = 0; i < steps; ++i) {
            // A passed node shows as a change of nodeIndex. A path that ends keeps its index, so
            // finished turning true is what records the last node. At most one node is recorded
            // per step.
            int before = path->nodeIndex;
            bool wasFinished = path->finished;
            object->update(kStep);
            if (path->nodeIndex != before) {
                reached.push_back(before);
            } else if (path->finished && !wasFinished) {
                reached.push_back(before);
            }
        }
    }
};

TEST(QdrPathTest, NoNodesStaysInactive) {
    Runner r;
    r.path->start();
    EXPECT_FALSE(r.path->active);
    r.run(5);
    EXPECT_DOUBLE_EQ(r.object->get_x(), 0);
    EXPECT_FALSE(r.object->get_immovable());
}

TEST(QdrPathTest, SpeedIsStoredAsItsMagnitude) {
    qdr::Ref<QdrPath> path = qdr::make<QdrPath>();
    path->setProperties(-50);
    EXPECT_DOUBLE_EQ(path->speed, 50);
}

TEST(QdrPathTest, ANodeCloserThanOneStepIsReached) {
    // With steps of about 1.67, a node at 1.5 is reached at once and one at 1.7 is not. The second
    // node at 50 gives the index somewhere to go.
    for (auto [distance, reachedNow] : {std::pair{1.5, true}, std::pair{1.7, false}}) {
        SCOPED_TRACE(distance);
        Runner r;
        r.path->add(distance, 0).add(50, 0);
        r.path->start(nullptr, 100, QdrPath::FORWARD);
        r.object->update(kStep);
        EXPECT_EQ(r.path->nodeIndex, reachedNow ? 1 : 0);
    }
}

TEST(QdrPathTest, ForwardRunsOnceAndStopsOnTheLastNode) {
    Runner r;
    r.path->add(0, 0).add(10, 0).add(10, 10);
    r.path->start(nullptr, 100);
    // start alone does not make the object immovable; that happens once the path is updated.
    EXPECT_TRUE(r.object->get_immovable() == false);
    r.run(3);
    EXPECT_TRUE(r.object->get_immovable()); // while running
    // The route is 20 units, about 12 steps, so the object stands finished for most of these 200
    // and completions must still stay at 1.
    r.run(200);
    EXPECT_EQ(r.reached, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(r.completions, 1);
    EXPECT_TRUE(r.path->finished);
    EXPECT_FALSE(r.path->active);
    EXPECT_DOUBLE_EQ(r.object->velocity->get_x(), 0);
    EXPECT_DOUBLE_EQ(r.object->velocity->get_y(), 0);
    EXPECT_DOUBLE_EQ(r.object->get_x(), 10);
    EXPECT_DOUBLE_EQ(r.object->get_y(), 10);
    EXPECT_FALSE(r.object->get_immovable());
}

TEST(QdrPathTest, LoopAndYoyoOrders) {
    struct Case {
        std::int32_t mode;
        std::vector<int> expected;
        int completions;
    };
    // A loop completes when it passes its last node: node 2 forward, node 0 backward. Yoyo
    // completes at each turn, here at 2, 0 and 2, while the first visit to node 0 does not count.
    for (const Case& c : {Case{QdrPath::LOOP_FORWARD, {0, 1, 2, 0, 1, 2, 0}, 2},
                          Case{QdrPath::YOYO, {0, 1, 2, 1, 0, 1, 2}, 3},
                          Case{QdrPath::LOOP_BACKWARD, {2, 1, 0, 2, 1, 0, 2}, 2}}) {
        SCOPED_TRACE(c.mode);
        Runner r;
        r.path->add(0, 0).add(20, 0).add(20, 20);
        r.path->start(nullptr, 100, c.mode);
        if (c.mode == QdrPath::LOOP_BACKWARD) {
            // The backward loop begins at the last node, so the object is placed there to reach it
            // at once, as the other modes reach node 0.
            r.object->setPosition(20, 20);
        }
        // Single steps stop the run at the moment the last expected node is recorded, which makes
        // the completion count exact.
        while (r.reached.size() < c.expected.size()) {
            r.run(1);
        }
        EXPECT_EQ(r.reached, c.expected);
        EXPECT_EQ(r.completions, c.completions);
        EXPECT_FALSE(r.path->finished);
    }
}

TEST(QdrPathTest, YoyoOnOneNodeCompletesEveryTimeItIsReached) {
    Runner r;
    r.path->add(0, 0);
    r.path->start(nullptr, 100, QdrPath::YOYO);
    // The index has nowhere else to go, so Runner records nothing and the completion count is the
    // only sign: five steps, five completions.
    r.run(5);
    EXPECT_EQ(r.path->nodeIndex, 0);
    EXPECT_EQ(r.completions, 5);
}

TEST(QdrPathTest, HorizontalOnlyIgnoresHeight) {
    Runner r;
    // Both nodes lie 100 above the object. Only x is compared, so the first node at x = 0 counts
    // as reached and y never changes.
    r.path->add(0, -100).add(30, -100);
    r.path->start(nullptr, 100, QdrPath::HORIZONTAL_ONLY);
    r.run(1);
    EXPECT_EQ(r.path->nodeIndex, 1); // reached at once
    r.run(60);
    EXPECT_DOUBLE_EQ(r.object->get_y(), 0);
    EXPECT_DOUBLE_EQ(r.object->get_x(), 30);
}

TEST(QdrPathTest, WithoutAutoCenterTheTopLeftLandsOnNodes) {
    for (bool center : {true, false}) {
        Runner r;
        r.object->setSize(10, 10);
        r.path->autoCenter = center;
        r.path->add(50, 50);
        r.path->start(nullptr, 100);
        // setNode moves the object straight onto the node. With a size of 10, centring puts the
        // corner at 50 - 5 = 45.
        r.path->setNode(0);
        EXPECT_DOUBLE_EQ(r.object->get_x(), center ? 45 : 50);
        EXPECT_DOUBLE_EQ(r.object->get_y(), center ? 45 : 50);
    }
}

TEST(QdrPathTest, DiagonalHeadingUsesThePolynomialRotation) {
    Runner r;
    r.path->add(100, 100);
    r.path->start(nullptr, 100, QdrPath::FORWARD, true);
    // The path is updated directly, not through the object, so only the heading and velocity are
    // worked out.
    r.path->update(kStep);
    // Angles run clockwise from straight up: right is 90, and down-right is 135.
    EXPECT_NEAR(r.path->angle, 135, 1e-9);
    // The exact component would be 100 * cos 45 = 70.71. The rotation is an approximation, so the
    // tolerance accepts about 70.65 to 70.95.
    EXPECT_NEAR(r.object->velocity->get_x(), 70.8, 0.15);
    EXPECT_NEAR(r.object->velocity->get_y(), 70.8, 0.15);
    EXPECT_NEAR(r.object->get_angle(), 135, 1e-9);
}

TEST(QdrPathTest, CancelRestoresImmovability) {
    Runner r;
    r.object->set_immovable(false);
    r.path->add(100, 0);
    r.path->start(nullptr, 100);
    r.run(2);
    // The running path sets the flag itself; cancel puts back the false that was there before and
    // also stops the object.
    EXPECT_TRUE(r.object->get_immovable());
    r.path->cancel();
    EXPECT_FALSE(r.object->get_immovable());
    EXPECT_DOUBLE_EQ(r.object->velocity->get_x(), 0);
}

TEST(QdrPathTest, NodeEditing) {
    qdr::Ref<QdrPath> path = qdr::make<QdrPath>();
    EXPECT_EQ(path->removeAt(0), nullptr);
    EXPECT_EQ(path->head(), nullptr);
    path->add(1, 1).add(2, 2).add(3, 3);
    qdr::Ref<QdrPoint> third = path->tail();
    EXPECT_EQ(path->removeAt(2), third);
    EXPECT_EQ(path->get_nodes()->size(), 2u);
    path->add(3, 3);
    third = path->tail();
    // Index -1 means the last node when removing.
    EXPECT_EQ(path->removeAt(-1), third);
    // When adding, a negative index is refused and the count stays at 2, but an index past the
    // end, such as 50, appends.
    path->addAt(9, 9, -1);
    EXPECT_EQ(path->get_nodes()->size(), 2u);
    path->addAt(9, 9, 50);
    EXPECT_DOUBLE_EQ(path->tail()->get_x(), 9);
    path->addAt(0, 0, 0);
    EXPECT_DOUBLE_EQ(path->head()->get_x(), 0);
    qdr::Ref<QdrPoint> mine = QdrPoint::get(5, 5);
    // With true the path keeps the caller's point itself rather than a copy, which is why tail and
    // remove give back the same object.
    path->addPoint(mine, true);
    EXPECT_EQ(path->tail(), mine);
    EXPECT_EQ(path->remove(mine), mine);
    EXPECT_EQ(path->remove(mine), nullptr);
    qdr::Ref<QdrPoint> first = path->head();
    EXPECT_EQ(path->removeAt(-100), first); // below minus the count: the first node
}

TEST(QdrPathTest, DestroyReturnsOnlyItsOwnNodesToThePool) {
    qdr::Ref<QdrPoint> callers = QdrPoint::get(1, 2);
    qdr::Ref<QdrPoint> shared = QdrPoint::get(3, 4);
    QdrPath::Nodes array{shared};
    // The nodes end up as shared at 0, callers at 1, the copy at 2 and the new point at 3. The
    // path may pool only the last two; the others still belong to the caller.
    qdr::Ref<QdrPath> path = qdr::make<QdrPath>(&array);
    path->addPoint(callers, true);
    path->addPoint(callers); // a copy the path owns
    path->add(7, 7);
    // Kept before destroy, because the node list is gone afterwards.
    qdr::Ref<QdrPoint> copy = (*path->get_nodes())[2];
    qdr::Ref<QdrPoint> made = (*path->get_nodes())[3];
    path->destroy();
    EXPECT_FALSE(callers->get_inPool());
    EXPECT_FALSE(shared->get_inPool());
    EXPECT_TRUE(copy->get_inPool());
    EXPECT_TRUE(made->get_inPool());
    EXPECT_EQ(path->get_nodes(), nullptr);
    EXPECT_EQ(path->object, nullptr);
}

TEST(QdrPathTest, AnIndexOutsideTheNodesEndsTheRun) {
    // A backward mode with an axis bit starts forward and never wraps.
    Runner r;
    r.path->add(0, 0).add(5, 0);
    r.path->start(nullptr, 100, QdrPath::BACKWARD | QdrPath::HORIZONTAL_ONLY);
    // The index passes the end of the list, and that must stop the object instead of reading a
    // node that is not there.
    r.run(30);
    EXPECT_FALSE(r.path->active);
    EXPECT_DOUBLE_EQ(r.object->velocity->get_x(), 0);

    Runner removed;
    removed.path->add(0, 0).add(50, 0).add(90, 0);
    removed.path->start(nullptr, 100);
    // After three steps, about 5 units, node 0 has been passed and the index is 1.
    removed.run(3);
    // The higher index goes first so that the lower one does not shift. One node is left, and the
    // current index 1 is outside the list.
    removed.path->removeAt(2);
    removed.path->removeAt(1);
    removed.run(3);
    EXPECT_FALSE(removed.path->active);
}

} // namespace
