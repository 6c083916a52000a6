/*
 * Feeds a pointer raw screen positions and checks the whole-number coordinates it derives for the
 * screen, the camera view and the world, then its overlap test against objects and groups. Tests
 * start from a camera at the origin with zoom 1 and a scale of 1, so raw and world coordinates are
 * equal until a test changes that setup. Camera and scale are shared through QdrG, so a test
 * changes them first and sets the pointer's position afterwards.
 */
#include "engine/QdrCamera.h"
#include "engine/QdrG.h"
#include "engine/QdrObject.h"
#include "engine/group/QdrTypedGroup.h"
#include "engine/input/QdrPointer.h"
#include "engine/math/QdrPoint.h"
#include "engine/system/scaleModes/BaseScaleMode.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

class PointerTest : public GameFixture {
protected:
    // The camera is fetched after the first frame. If it is missing, the fatal assertion makes
    // gtest skip the test body, so the tests use cam unchecked.
    void SetUp() override {
        GameFixture::SetUp();
        start();
        frame(0);
        cam = QdrG::camera.get();
        ASSERT_TRUE(cam);
        cam->x = 0;
        cam->y = 0;
        cam->zoom = 1;
        cam->initialZoom = 1;
        cam->scroll->set(0, 0);
        QdrG::get_scaleMode()->scale->set(1, 1);
        pointer = qdr::make<QdrPointer>();
    }
    // Borrowed from QdrG::camera, not owned.
    QdrCamera* cam = nullptr;
    qdr::Ref<QdrPointer> pointer;
};

TEST_F(PointerTest, PositionsTruncateTowardZero) {
    EXPECT_EQ(pointer->getPosition()->get_x(), 0);
    EXPECT_EQ(pointer->getWorldPosition()->get_y(), 0);
    pointer->setGlobalScreenPositionUnsafe(100.7, 50.2);
    EXPECT_EQ(pointer->_globalScreenX, 100);
    EXPECT_EQ(pointer->_globalScreenY, 50);
    EXPECT_EQ(pointer->screenX, 100);
    EXPECT_EQ(pointer->x, 100);
    EXPECT_EQ(pointer->y, 50);
    // Rounding down would give -1 and -2 here; cutting off the fraction gives 0 and -1.
    pointer->setGlobalScreenPositionUnsafe(-0.5, -1.5);
    EXPECT_EQ(pointer->_globalScreenX, 0);
    EXPECT_EQ(pointer->_globalScreenY, -1);
    // The raw position is divided by the scale: 200 / 2 = 100 and 100 / 2 = 50.
    QdrG::get_scaleMode()->scale->set(2, 2);
    pointer->setGlobalScreenPositionUnsafe(200, 100);
    EXPECT_EQ(pointer->_globalScreenX, 100);
    EXPECT_EQ(pointer->_globalScreenY, 50);
    // A scale of 0 gives no undefined conversion.
    QdrG::get_scaleMode()->scale->set(0, 0);
    // 0 / 0 is NaN and becomes 0, while 5 / 0 is infinite and is clamped to the largest 32-bit
    // integer.
    pointer->setGlobalScreenPositionUnsafe(0, 5);
    EXPECT_EQ(pointer->_globalScreenX, 0);
    EXPECT_EQ(pointer->_globalScreenY, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(pointer->toString(), "(x: 0 | y: 2147483647)");
}

TEST_F(PointerTest, ZoomedScrolledCamera) {
    cam->set_width(1280);
    cam->zoom = 2;
    cam->initialZoom = 1;
    cam->scroll->set(10, 20);
    // Zooming happens around the view's centre, so screen x is (100 + 0.5 * 1280 * (2 - 1)) / 2 =
    // 370. The position in the view leaves out the centring: 100 / 2 = 50. World x adds the
    // scroll: 370 + 10 = 380.
    pointer->setGlobalScreenPositionUnsafe(100, 0);
    qdr::Ref<QdrPoint> screen = pointer->getScreenPosition(cam);
    EXPECT_EQ(screen->get_x(), 370);
    EXPECT_EQ(pointer->getPositionInCameraView()->get_x(), 50);
    EXPECT_EQ(pointer->getWorldPosition()->get_x(), 380);
    EXPECT_EQ(pointer->x, 380);
    EXPECT_EQ(pointer->screenX, 370);
    EXPECT_EQ(pointer->y - pointer->screenY, 20);
}

TEST_F(PointerTest, OverlapsObjectsAndNestedGroups) {
    auto inner = qdr::make<QdrTypedGroup<QdrObject>>();
    auto outer = qdr::make<QdrTypedGroup<QdrBasic>>();
    EXPECT_FALSE(pointer->overlaps(outer.get()));
    auto far = qdr::make<QdrObject>(500, 500, 10, 10);
    auto hit = qdr::make<QdrObject>(40, 40, 20, 20);
    outer->add(far);
    EXPECT_FALSE(pointer->overlaps(outer.get()));
    inner->add(hit);
    outer->add(inner);
    // The point lies inside the square from 40 to 60, which outer reaches only through inner, so
    // the search has to descend into nested groups.
    pointer->setGlobalScreenPositionUnsafe(45, 50);
    EXPECT_TRUE(pointer->overlaps(hit.get()));
    EXPECT_TRUE(pointer->overlaps(outer.get()));
    // An object that does not exist is skipped, even though it is still a member of inner.
    hit->set_exists(false);
    EXPECT_FALSE(pointer->overlaps(outer.get()));
    outer->destroy();
    inner->destroy();
}

} // namespace
