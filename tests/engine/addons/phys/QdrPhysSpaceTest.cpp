/*
 * Checks the one shared physics space: how it is made, stepped, dropped on a state switch and
 * walled in. The space and its iteration counts are static members of QdrPhysSpace, so they
 * outlive a test and the fixture resets them around each one. Time reaches the space by two paths:
 * frame() runs the game loop with milliseconds, while other tests make a plugin object and call
 * update() with seconds. The space is null until init() has run, so anything that reads it has to
 * come afterwards.
 */
#include "engine/addons/phys/QdrPhysSpace.h"
#include "engine/QdrG.h"
#include "engine/system/frontEnds/PluginFrontEnd.h"
#include "engine/system/frontEnds/SignalFrontEnd.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Physics world tests; each starts and ends without a space.
class PhysSpaceTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // Called directly, this drops any space still standing, so the first init() of a test
        // starts from null. The iteration counts need their own reset because a test below sets
        // one of them to 0.
        QdrPhysSpace::onStateSwitch();
        QdrPhysSpace::velocityIterations = 10;
        QdrPhysSpace::positionIterations = 10;
    }
    void TearDown() override {
        QdrPhysSpace::onStateSwitch();
        GameFixture::TearDown();
    }
    static int physPlugins() {
        return static_cast<int>(std::count_if(
            QdrG::plugins->list.begin(), QdrG::plugins->list.end(),
            [](const qdr::Ref<QdrBasic>& p) { return qdr::refCast<QdrPhysSpace>(p) != nullptr; }));
    }
    // The body belongs to no space yet; nothing moves it until the caller sets one.
    static qdr::Ref<physkit::Body> fallingBox() {
        qdr::Ref<physkit::Body> b =
            qdr::make<physkit::Body>(physkit::BodyType::DYNAMIC, physkit::Vec2::weak(100, 100));
        b->get_shapes().add(qdr::make<physkit::Polygon>(physkit::Polygon::box(20, 20)));
        return b;
    }
};

TEST_F(PhysSpaceTest, InitTwiceListsOnePluginKeepsTheSpaceAndListensOnce) {
    start();
    QdrPhysSpace::init();
    qdr::Ref<physkit::Space> first = QdrPhysSpace::space;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->get_gravity()->get_x(), 0);
    EXPECT_EQ(first->get_gravity()->get_y(), 0);
    // Counted after the first init(), since other handlers may be listening as well; only growth
    // caused by the second call matters.
    std::size_t listeners = QdrG::signals->stateSwitched->get_handlers().size();
    QdrPhysSpace::init();
    EXPECT_EQ(QdrPhysSpace::space, first);
    EXPECT_EQ(physPlugins(), 1);
    EXPECT_EQ(QdrG::signals->stateSwitched->get_handlers().size(), listeners);
}

TEST_F(PhysSpaceTest, TheLoopStepsTheSpaceBeforeTheStateAndASwitchDropsIt) {
    start();
    QdrPhysSpace::init();
    qdr::Ref<physkit::Space> old = QdrPhysSpace::space;
    // A new space has zero gravity, so without this the box would hang at y = 100.
    old->set_gravity(physkit::Vec2::weak(0, 500));
    qdr::Ref<physkit::Body> box = fallingBox();
    box->set_space(old);
    for (int i = 0; i < 10; ++i) {
        frame(1000.0 / 60);
    }
    EXPECT_GT(box->get_position()->get_y(), 100);
    // The time stamp counts steps, so 10 after ten frames means exactly one step per frame.
    EXPECT_EQ(old->get_timeStamp(), 10);

    QdrG::switchState(qdr::make<QdrState>());
    frame(1000.0 / 60);
    EXPECT_EQ(QdrPhysSpace::space, nullptr);
    EXPECT_EQ(box->get_space(), nullptr); // cleared, not just dropped
    EXPECT_EQ(old->get_bodies().get_length(), 0);
    EXPECT_EQ(physPlugins(), 1); // the plugin stays and steps nothing
    frame(1000.0 / 60);
    QdrPhysSpace::init();
    EXPECT_NE(QdrPhysSpace::space, nullptr);
    // The test still holds the old space, so its address cannot have been reused and the
    // inequality proves a new object.
    EXPECT_NE(QdrPhysSpace::space, old);
}

TEST_F(PhysSpaceTest, UpdateStepsOnlyForPositiveTimes) {
    qdr::Ref<QdrPhysSpace> plugin = qdr::make<QdrPhysSpace>();
    plugin->update(1.0 / 60); // no space: nothing at all
    QdrPhysSpace::init();
    // Of the three times only the last one steps: 0 and -0.5 leave the stamp at 0, then 1/60
    // brings it to 1.
    for (double elapsed : {0.0, -0.5, 1.0 / 60}) {
        plugin->update(elapsed);
    }
    EXPECT_EQ(QdrPhysSpace::space->get_timeStamp(), 1);
    QdrPhysSpace::velocityIterations = 0; // a bad setting still steps, with one iteration
    plugin->update(1.0 / 60);
    EXPECT_EQ(QdrPhysSpace::space->get_timeStamp(), 2);
}

TEST_F(PhysSpaceTest, CreateWallsEnclosesTheGameWithTenPixelWalls) {
    QdrG::width = 1280;
    QdrG::height = 720;
    // Without a space the walls are still built, just not placed in one; createWalls() does not
    // call for init() first.
    qdr::Ref<physkit::Body> before = QdrPhysSpace::createWalls();
    EXPECT_EQ(before->get_space(), nullptr);

    QdrPhysSpace::init();
    qdr::Ref<physkit::Body> walls = QdrPhysSpace::createWalls();
    EXPECT_EQ(walls->get_space(), QdrPhysSpace::space);
    EXPECT_TRUE(walls->isStatic());
    ASSERT_EQ(walls->get_shapes().get_length(), 4);
    struct Box {
        double x0, y0, x1, y1;
    };
    // The order is left, right, top, bottom. Each wall lies outside the game area, so the right
    // one spans x 1280 to 1290 and no playing room is lost.
    const Box expected[] = {{-10, 0, 0, 720}, {1280, 0, 1290, 720}, {0, -10, 1280, 0}, {0, 720, 1280, 730}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        auto* poly = dynamic_cast<physkit::Polygon*>(walls->get_shapes().at(i).get());
        ASSERT_NE(poly, nullptr);
        // Starts inside out, so the first vertex replaces all four limits.
        Box got{1e9, 1e9, -1e9, -1e9};
        for (const physkit::Polygon::Vertex& v : poly->get_localVerts()) {
            got = {std::min(got.x0, v.x), std::min(got.y0, v.y), std::max(got.x1, v.x),
                   std::max(got.y1, v.y)};
        }
        EXPECT_EQ(got.x0, expected[i].x0);
        EXPECT_EQ(got.y0, expected[i].y0);
        EXPECT_EQ(got.x1, expected[i].x1);
        EXPECT_EQ(got.y1, expected[i].y1);
        const physkit::Material& m = *poly->get_material();
        EXPECT_EQ(m.elasticity, 0.4);
        EXPECT_EQ(m.dynamicFriction, 0.2);
        EXPECT_EQ(m.staticFriction, 0.38);
        EXPECT_EQ(m.density, 0.7);
        EXPECT_TRUE(poly->get_isSolid());
    }

    // Fast boxes thrown at every wall stay inside.
    QdrPhysSpace::space->set_gravity(physkit::Vec2::weak(0, 500));
    std::vector<qdr::Ref<physkit::Body>> boxes;
    // At 1500 pixels a second one step covers 25 pixels, more than the 10 of a wall, so testing
    // only the end position of each step could miss the hit.
    for (auto [vx, vy] : {std::pair{-1500.0, 0.0}, {1500.0, 0.0}, {0.0, -1500.0}, {300.0, 1500.0}}) {
        qdr::Ref<physkit::Body> b = fallingBox();
        b->set_position(physkit::Vec2::weak(640, 360));
        b->set_velocity(physkit::Vec2::weak(vx, vy));
        b->set_space(QdrPhysSpace::space);
        boxes.push_back(b);
    }
    qdr::Ref<QdrPhysSpace> plugin = qdr::make<QdrPhysSpace>();
    // 300 steps make five seconds; an unhindered box reaches a side wall 640 pixels away in about
    // 0.43.
    for (int i = 0; i < 300; ++i) {
        plugin->update(1.0 / 60);
    }
    for (const qdr::Ref<physkit::Body>& b : boxes) {
        EXPECT_GT(b->get_position()->get_x(), 0);
        EXPECT_LT(b->get_position()->get_x(), 1280);
        EXPECT_GT(b->get_position()->get_y(), 0);
        EXPECT_LT(b->get_position()->get_y(), 720);
    }

    // An explicit material goes on every wall; explicit bounds are used as given.
    qdr::Ref<physkit::Material> ice = qdr::make<physkit::Material>(0, 0.01);
    qdr::Ref<physkit::Body> inner = QdrPhysSpace::createWalls(0, 0, 200, 100, 50, ice);
    for (const qdr::Ref<physkit::Shape>& s : inner->get_shapes()) {
        EXPECT_EQ(s->get_material(), ice);
    }
    auto* bottom = dynamic_cast<physkit::Polygon*>(inner->get_shapes().at(3).get());
    // The inner area ends at y = 100 and the wall is 50 thick, hence 150.
    EXPECT_EQ(bottom->get_localVerts()[2].y, 150);
    EXPECT_TRUE(QdrPhysSpace::set_drawDebug(true));
    EXPECT_TRUE(QdrPhysSpace::get_drawDebug());
    QdrPhysSpace::set_drawDebug(false);
}

} // namespace
