/*
 * Checks the flags, camera lookup, teardown and text form of QdrBasic, and the class records
 * registered for engine types. Camera lookup depends on a list shared by all objects,
 * QdrCamera::defaultCameras(), so the fixture empties it around each test. An object reads that
 * shared list until it is given a camera or a list of its own, and returns to it after destroy().
 */
#include "engine/QdrBasic.h"
#include "core/QdrClass.h"
#include "engine/QdrCamera.h"
#include "engine/QdrG.h"

#include <gtest/gtest.h>

namespace {

class QdrBasicTest : public ::testing::Test {
protected:
    void SetUp() override {
        QdrG::staticInit();
        // A camera left in the shared list would turn up as a fallback and break the test that
        // expects no camera at all.
        QdrCamera::defaultCameras()->clear();
    }
    void TearDown() override {
        QdrCamera::defaultCameras()->clear();
        QdrG::shutdown();
    }
};

TEST_F(QdrBasicTest, KillAndReviveTouchOnlyAliveAndExists) {
    qdr::Ref<QdrBasic> basic = qdr::make<QdrBasic>();
    EXPECT_EQ(basic->ID, -1);
    EXPECT_EQ(basic->quadrilloType, 0);
    // Both flags are moved off their defaults first, so the checks after revive() can tell "left
    // alone" from "set back to true".
    basic->set_active(false);
    basic->set_visible(false);
    basic->kill();
    EXPECT_FALSE(basic->get_alive());
    EXPECT_FALSE(basic->get_exists());
    basic->revive();
    EXPECT_TRUE(basic->get_alive());
    EXPECT_TRUE(basic->get_exists());
    EXPECT_FALSE(basic->get_active());
    EXPECT_FALSE(basic->get_visible());
}

TEST_F(QdrBasicTest, CamerasFallBackToTheDefaultList) {
    qdr::Ref<QdrCamera> defaultCamera = qdr::make<QdrCamera>(0, 0, 640, 480);
    QdrCamera::defaultCameras()->push_back(defaultCamera);
    qdr::Ref<QdrBasic> basic = qdr::make<QdrBasic>();
    // Compares the pointers, not the contents: without a list of its own the object hands out the
    // shared one, and a change made through it would reach every other object that falls back.
    EXPECT_EQ(basic->get_cameras(), QdrCamera::defaultCameras()); // the same list object
    EXPECT_EQ(basic->get_camera(), defaultCamera);

    // An empty own list: the camera falls back, the list does not.
    basic->set_cameras(std::make_shared<std::vector<qdr::Ref<QdrCamera>>>());
    EXPECT_EQ(basic->get_camera(), defaultCamera);
    EXPECT_TRUE(basic->get_cameras()->empty());
}

TEST_F(QdrBasicTest, SetCameraReplacesOnlyTheFirst) {
    qdr::Ref<QdrCamera> a = qdr::make<QdrCamera>();
    qdr::Ref<QdrCamera> b = qdr::make<QdrCamera>();
    qdr::Ref<QdrCamera> c = qdr::make<QdrCamera>();
    qdr::Ref<QdrBasic> basic = qdr::make<QdrBasic>();
    // With no list of its own yet, the object gets one holding just a. The later call finds [a, b]
    // and swaps only index 0, giving [c, b].
    basic->set_camera(a);
    ASSERT_EQ(basic->get_cameras()->size(), 1u);
    basic->get_cameras()->push_back(b);
    basic->set_camera(c);
    ASSERT_EQ(basic->get_cameras()->size(), 2u);
    EXPECT_EQ((*basic->get_cameras())[0], c);
    EXPECT_EQ((*basic->get_cameras())[1], b);
}

TEST_F(QdrBasicTest, NoCameraAnywhereAnswersNull) {
    qdr::Ref<QdrBasic> basic = qdr::make<QdrBasic>();
    EXPECT_EQ(basic->get_camera(), nullptr);
}

TEST_F(QdrBasicTest, DestroyTwiceIsHarmless) {
    qdr::Ref<QdrBasic> basic = qdr::make<QdrBasic>();
    basic->set_camera(qdr::make<QdrCamera>());
    basic->destroy();
    basic->destroy();
    EXPECT_FALSE(basic->get_exists());
    // destroy() drops the object's own list, so the lookup answers with the shared list again.
    EXPECT_EQ(basic->get_cameras(), QdrCamera::defaultCameras());
}

TEST_F(QdrBasicTest, TextFormListsTheFlags) {
    qdr::Ref<QdrBasic> basic = qdr::make<QdrBasic>();
    basic->set_visible(false);
    EXPECT_EQ(basic->toString(), "(active: true | visible: false | alive: true | exists: true)");
}

TEST_F(QdrBasicTest, RegisteredClassesMakeAndTestInstances) {
    const QdrClass* basicClass = QdrClass::find("quadrillo.QdrBasic");
    const QdrClass* objectClass = QdrClass::find("quadrillo.QdrObject");
    ASSERT_NE(basicClass, nullptr);
    ASSERT_NE(objectClass, nullptr);
    qdr::Ref<QdrRefCounted> made = objectClass->createInstance();
    EXPECT_TRUE(basicClass->isInstance(made.get()));
    // isInstance accepts a derived object, while QdrClass::of gives the exact class the object was
    // made from.
    EXPECT_EQ(QdrClass::of(made.get()), objectClass);
    ASSERT_NE(QdrClass::find("quadrillo.group.QdrTypedGroup"), nullptr);
    ASSERT_NE(QdrClass::find("quadrillo.util.QdrPath"), nullptr);
    ASSERT_NE(QdrClass::find("quadrillo.system.QdrQuadTree"), nullptr);
}

} // namespace
