// The camera's view, follow, scroll bounds and effects, and the camera front end, without drawing.
#include "engine/QdrCamera.h"
#include "engine/QdrG.h"
#include "engine/QdrObject.h"
#include "engine/QdrSprite.h"
#include "engine/math/QdrRect.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "platform/display/Graphics.h"
#include "tests/support/FacadeSetUp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Each test gets a fresh 640 by 480 facade, the size that the default arguments of camera()
// repeat. Most expected numbers below follow from it.
class QdrCameraTest : public ::testing::Test {
protected:
    void SetUp() override { setUpFacade(640, 480); }
    void TearDown() override { tearDownFacade(); }

    // The camera sits at (0, 0) with zoom 1 and is not added to the front end, so a test that
    // needs it listed has to call add() itself.
    static qdr::Ref<QdrCamera> camera(std::int32_t w = 640, std::int32_t h = 480) {
        return qdr::make<QdrCamera>(0, 0, w, h, 1);
    }
    // Steps the camera once by one 60 Hz step.
    static void step(QdrCamera& cam, int times = 1) {
        for (int i = 0; i < times; ++i) {
            cam.update(1.0 / 60);
        }
    }
};

// The outer sprite sits at the centre of the view, 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45, and the
// clip is shifted back by half the size. Rotation and shake can then act on the outer sprite about
// the view's centre.
TEST_F(QdrCameraTest, DisplayTreePlacesTheViewAndZoomsAboutItsCentre) {
    qdr::Ref<QdrCamera> cam = qdr::make<QdrCamera>(10, 20, 100, 50, 1);
    EXPECT_DOUBLE_EQ(cam->flashSprite->get_x(), 60);
    EXPECT_DOUBLE_EQ(cam->flashSprite->get_y(), 45);
    const qdr::Ref<platform::Sprite>& clip = cam->get_scrollRectSprite();
    EXPECT_DOUBLE_EQ(clip->get_x(), -50);
    EXPECT_DOUBLE_EQ(clip->get_y(), -25);
    EXPECT_DOUBLE_EQ(clip->scrollRectValue().width, 100);
    EXPECT_DOUBLE_EQ(clip->scrollRectValue().height, 50);
    EXPECT_DOUBLE_EQ(cam->canvas->get_x(), 0);
    EXPECT_DOUBLE_EQ(cam->canvas->get_scaleX(), 1);

    // The canvas moves by half the size times (1 - zoom): 50 * (1 - 2) = -50 and 25 * (1 - 2) =
    // -25. That keeps canvas point (50, 25) in the middle of the view.
    cam->set_zoom(2);
    EXPECT_DOUBLE_EQ(cam->canvas->get_x(), -50);
    EXPECT_DOUBLE_EQ(cam->canvas->get_y(), -25);
    EXPECT_DOUBLE_EQ(cam->canvas->get_scaleX(), 2);
    // Canvas point (25, 12.5) lands on the clip's top-left corner; the clip keeps the camera's size.
    EXPECT_DOUBLE_EQ(cam->canvas->get_x() + 25 * 2, 0);
    EXPECT_DOUBLE_EQ(cam->canvas->get_y() + 12.5 * 2, 0);
    EXPECT_DOUBLE_EQ(clip->scrollRectValue().width, 100);

    QdrCamera::defaultZoom() = 2;
    // A zoom of 0 asks for the default zoom, and the setter returns the value actually applied.
    EXPECT_DOUBLE_EQ(cam->set_zoom(0), 2);
    EXPECT_DOUBLE_EQ(cam->scaleX, 2);
}

TEST_F(QdrCameraTest, SettersRefuseBadSizesAndKeepUnclampedAlphaOnTheCanvas) {
    qdr::Ref<QdrCamera> cam = camera(100, 100);
    int resized = 0;
    QdrG::cameras->cameraResized->add([&resized](qdr::Ref<QdrCamera>) { ++resized; });
    // The setter returns its argument even when it refuses it, so the result does not tell whether
    // the width changed. Setting the current width again is no change either and raises no signal.
    EXPECT_EQ(cam->set_width(0), 0);
    EXPECT_EQ(cam->set_width(-5), -5);
    EXPECT_EQ(cam->set_width(100), 100);
    EXPECT_EQ(cam->width, 100);
    EXPECT_EQ(resized, 0);
    cam->setSize(120, 90);
    // The signal fires once for the width and once for the height.
    EXPECT_EQ(resized, 2);
    EXPECT_DOUBLE_EQ(cam->get_flashOffset()->get_x(), 60);

    // Three values differ here: the setter returns 1.5, the alpha field is clamped to 1, and the
    // canvas receives the unclamped 1.5.
    EXPECT_DOUBLE_EQ(cam->set_alpha(1.5), 1.5);
    EXPECT_DOUBLE_EQ(cam->alpha, 1);
    EXPECT_DOUBLE_EQ(cam->canvas->get_alpha(), 1.5);
    cam->set_color(0xFF8000);
    // The green byte 0x80 is 128, and each multiplier is its byte divided by 255.
    EXPECT_NEAR(cam->canvas->colorTransform().greenMultiplier, 128 / 255.0, 1e-12);
    EXPECT_DOUBLE_EQ(cam->canvas->colorTransform().blueMultiplier, 0);
    cam->set_angle(30);
    EXPECT_DOUBLE_EQ(cam->flashSprite->get_rotation(), 30);
    cam->set_visible(false);
    EXPECT_FALSE(cam->flashSprite->get_visible());

    qdr::Ref<QdrPoint> p = QdrPoint::get(-3, 5);
    // The point is the corner of a box 4 wide, reaching from -3 to 1, so it overlaps the view.
    // Without a size, x = 120 on a view 120 wide is already outside: the right edge does not
    // belong to the view.
    EXPECT_TRUE(cam->containsPoint(*p, 4));
    p->set(120, 5);
    EXPECT_FALSE(cam->containsPoint(*p));
}

// The dead zone expected in view coordinates for one follow style on a 640 by 480 camera.
struct DeadZoneCase {
    QdrCameraFollowStyle style;
    bool withTarget;
    double x, y, w, h;
};

// The top-down boxes are centred: (640 - 160) / 2 = 240 and (480 - 160) / 2 = 160. PLATFORMER and
// LOCKON sit higher than centre by a quarter of their height: 160 - 40 = 120 and 224 - 8 = 216.
// LOCKON takes its size from the target, and without one it shrinks to the centre point.
TEST_F(QdrCameraTest, FollowStylesMakeTheirDeadZones) {
    const DeadZoneCase cases[] = {
        {QdrCameraFollowStyle::PLATFORMER, true, 280, 120, 80, 160},
        {QdrCameraFollowStyle::LOCKON, true, 304, 216, 32, 32},
        {QdrCameraFollowStyle::LOCKON, false, 320, 240, 0, 0},
        {QdrCameraFollowStyle::TOPDOWN, true, 240, 160, 160, 160},
        {QdrCameraFollowStyle::TOPDOWN_TIGHT, true, 280, 200, 80, 80},
        {QdrCameraFollowStyle::SCREEN_BY_SCREEN, true, 0, 0, 640, 480},
    };
    for (const DeadZoneCase& c : cases) {
        qdr::Ref<QdrCamera> cam = camera();
        cam->follow(c.withTarget ? qdr::make<QdrObject>(0, 0, 32, 32) : nullptr, c.style);
        ASSERT_TRUE(cam->deadzone);
        EXPECT_DOUBLE_EQ(cam->deadzone->x, c.x) << static_cast<int>(c.style);
        EXPECT_DOUBLE_EQ(cam->deadzone->y, c.y) << static_cast<int>(c.style);
        EXPECT_DOUBLE_EQ(cam->deadzone->width, c.w) << static_cast<int>(c.style);
        EXPECT_DOUBLE_EQ(cam->deadzone->height, c.h) << static_cast<int>(c.style);
    }
    qdr::Ref<QdrCamera> cam = camera();
    cam->follow(qdr::make<QdrObject>(), QdrCameraFollowStyle::NO_DEAD_ZONE);
    EXPECT_FALSE(cam->deadzone);
}

TEST_F(QdrCameraTest, FollowCentresSnapsScreensAndSmooths) {
    qdr::Ref<QdrCamera> cam = camera();
    qdr::Ref<QdrObject> target = qdr::make<QdrObject>(100, 100, 10, 10);
    cam->follow(target, QdrCameraFollowStyle::NO_DEAD_ZONE, 0.01);
    step(*cam);
    // The target's midpoint is (105, 105), so centring gives 105 - 320 = -215 and 105 - 240 =
    // -135. Without a dead zone the view gets there in one step, whatever the small lerp.
    EXPECT_DOUBLE_EQ(cam->scroll->get_x(), -215);
    EXPECT_DOUBLE_EQ(cam->scroll->get_y(), -135);

    struct Screen {
        double targetX;
        double expected;
    };
    // The scroll target moves by whole screens. A target at 640 already belongs to the second
    // screen, 639 is still on the first, and -1 is on the one to the left.
    for (Screen s : {Screen{640, 640}, Screen{639, 0}, Screen{-1, -640}}) {
        qdr::Ref<QdrCamera> screens = camera();
        screens->follow(qdr::make<QdrObject>(s.targetX, 0, 1, 1), QdrCameraFollowStyle::SCREEN_BY_SCREEN);
        screens->updateFollow();
        EXPECT_DOUBLE_EQ(screens->get_scrollTarget()->get_x(), s.expected) << s.targetX;
    }

    // A lerp of 0.1 at 60 steps a second closes a tenth of the gap per step.
    qdr::Ref<QdrCamera> smooth = camera();
    smooth->follow(qdr::make<QdrObject>(0, 0, 1, 1), QdrCameraFollowStyle::TOPDOWN, 0.1);
    smooth->get_scrollTarget()->set(100, 0);
    smooth->deadzone->set(-1000, -1000, 5000, 5000); // keeps the target inside, so only the lerp acts
    smooth->updateFollow();
    EXPECT_DOUBLE_EQ(smooth->scroll->get_x(), 10);

    // At this step rate the lerp is held between 0 and 1, and the setter returns the clamped
    // value.
    EXPECT_DOUBLE_EQ(smooth->set_followLerp(5), 1);
    EXPECT_DOUBLE_EQ(smooth->set_followLerp(-1), 0);
}

TEST_F(QdrCameraTest, FollowLeadAppliesOnlyToSprites) {
    qdr::Ref<QdrCamera> cam = camera();
    qdr::Ref<QdrSprite> sprite = qdr::make<QdrSprite>(0, 0);
    cam->follow(sprite, QdrCameraFollowStyle::SCREEN_BY_SCREEN);
    cam->followLead->set(2, 0);
    // The first update gives the lead a starting position of 0. The second sees a move of 10 and
    // leads by 10 * 2 = 20; the sprite is still on the first screen, so the follow style adds
    // nothing.
    cam->updateFollow();
    sprite->set_x(10);
    cam->updateFollow();
    EXPECT_DOUBLE_EQ(cam->get_scrollTarget()->get_x(), 20);
}

// The bounds limit what the view shows, not the scroll value itself. With a right edge at 1000 and
// a view 640 wide, scroll stops at 1000 - 640 = 360. An axis whose bounds are nullopt is left
// alone, which is why y stays 77.
TEST_F(QdrCameraTest, ScrollBoundsWidenWithZoomAndTheMaximumWins) {
    qdr::Ref<QdrCamera> cam = camera();
    cam->setScrollBounds(0, 1000, std::nullopt, std::nullopt);
    cam->scroll->set(-50, 0);
    cam->updateScroll();
    EXPECT_DOUBLE_EQ(cam->scroll->get_x(), 0);
    cam->scroll->set(500, 77);
    cam->updateScroll();
    EXPECT_DOUBLE_EQ(cam->scroll->get_x(), 360);
    EXPECT_DOUBLE_EQ(cam->scroll->get_y(), 77);

    cam->setScrollBounds(0, 500, std::nullopt, std::nullopt);
    // A world of 500 is narrower than the view, so both bounds cannot hold. The maximum is applied
    // last and gives 500 - 640 = -140. Setting the bounds also clamps the scroll at once, with no
    // updateScroll() call.
    EXPECT_DOUBLE_EQ(cam->scroll->get_x(), -140);

    // At zoom 2 only 320 of the 640 are visible, 160 less on each side. The range widens by that
    // margin to 0 - 160 = -160 and 360 + 160 = 520.
    cam->set_zoom(2);
    cam->setScrollBounds(0, 1000, std::nullopt, std::nullopt);
    cam->scroll->set(-500, 0);
    cam->updateScroll();
    EXPECT_DOUBLE_EQ(cam->scroll->get_x(), -160);
    cam->scroll->set(900, 0);
    cam->updateScroll();
    EXPECT_DOUBLE_EQ(cam->scroll->get_x(), 520);

    // The rectangle is given as position and size, so the lower bound is 6 + 800 = 806. The last
    // argument copies the rectangle to the world bounds as well.
    cam->setScrollBoundsRect(5, 6, 700, 800, true);
    EXPECT_DOUBLE_EQ(QdrG::worldBounds->width, 700);
    EXPECT_DOUBLE_EQ(*cam->maxScrollY, 806);
}

TEST_F(QdrCameraTest, FlashFadesOutOnceAndRefusesAnotherUnlessForced) {
    qdr::Ref<QdrCamera> cam = camera();
    int done = 0;
    cam->flash(static_cast<std::int32_t>(0xFFFFFFFFu), 0.5, [&done] { ++done; });
    EXPECT_DOUBLE_EQ(cam->get_fxFlashAlpha(), 1);
    // Refused, as the first flash is still running. Had it been taken, one step would remove 1 /
    // 300 and not the 2 / 60 that a half-second flash loses.
    cam->flash(0xFF0000, 5, nullptr);
    step(*cam);
    EXPECT_NEAR(cam->get_fxFlashAlpha(), 1 - 2.0 / 60, 1e-12);
    step(*cam, 28);
    // 29 steps have run, one short of the half second, so the callback must still be waiting.
    EXPECT_EQ(done, 0);
    step(*cam, 2); // 0.5 s, give or take the rounding of thirty steps
    EXPECT_EQ(done, 1);
    step(*cam, 10);
    EXPECT_EQ(done, 1);

    cam->flash(0xFF0000, 1, nullptr);
    // Only the force argument lets this replace the flash just started; over two seconds a step
    // removes 0.5 / 60.
    cam->flash(0x00FF00, 2, nullptr, true);
    step(*cam);
    EXPECT_NEAR(cam->get_fxFlashAlpha(), 1 - 0.5 / 60, 1e-12);
}

TEST_F(QdrCameraTest, FadeInAndOutCompleteOnceAndAFadeOutStaysPainted) {
    qdr::Ref<QdrCamera> cam = camera();
    int done = 0;
    cam->fade(0, 0.5, true, [&done] { ++done; });
    // A fade in starts just below 1. After thirty steps of 1 / 30 the alpha is about -0.000001, so
    // it ends on the thirtieth step despite rounding.
    EXPECT_DOUBLE_EQ(cam->get_fxFadeAlpha(), 0.999999);
    step(*cam, 29);
    EXPECT_EQ(done, 0);
    step(*cam);
    EXPECT_EQ(done, 1);
    EXPECT_DOUBLE_EQ(cam->get_fxFadeAlpha(), 0);

    // A duration of 0 does not finish inside the call: the fade counts as running until the next
    // step, which completes it and runs the callback.
    cam->fade(static_cast<std::int32_t>(0xFF000000u), 0, false, [&done] { ++done; });
    EXPECT_FALSE(cam->get_fxFadeCompleted());
    cam->fade(0xFF0000, 1, true, nullptr); // refused while one runs
    step(*cam);
    EXPECT_EQ(done, 2);
    step(*cam, 5);
    // A finished fade out keeps its alpha at 1, so the screen stays covered, and further steps do
    // not run the callback again.
    EXPECT_DOUBLE_EQ(cam->get_fxFadeAlpha(), 1);
    EXPECT_EQ(done, 2);
}

TEST_F(QdrCameraTest, EffectOverlaysUseTheColourAlphaOrOpaque) {
    qdr::Ref<QdrCamera> cam = camera(100, 50);
    cam->flash(static_cast<std::int32_t>(0x80FF0000u), 1);
    cam->fade(0x0000FF, 1, true); // alpha byte 0 counts as opaque
    cam->drawFX();
    const auto& cmds = cam->canvas->get_graphics()->get_commands();
    // Each overlay takes three commands, so the flash starts at index 0 and the fade at index 3.
    ASSERT_EQ(cmds.size(), 6u);
    EXPECT_EQ(cmds[0].op, platform::GraphicsOp::BeginFill);
    EXPECT_EQ(cmds[0].color, 0xFF0000u);
    EXPECT_NEAR(cmds[0].alpha, 128 / 255.0, 1e-12);
    EXPECT_EQ(cmds[1].op, platform::GraphicsOp::DrawRect);
    // The rectangle reaches one pixel past the view on every side: from -1, with a size of 100 + 2
    // by 50 + 2.
    EXPECT_DOUBLE_EQ(cmds[1].args[0], -1);
    EXPECT_DOUBLE_EQ(cmds[1].args[2], 102);
    EXPECT_DOUBLE_EQ(cmds[1].args[3], 52);
    EXPECT_EQ(cmds[3].color, 0x0000FFu);
    EXPECT_NEAR(cmds[3].alpha, 0.999999, 1e-12);

    cam->canvas->get_graphics()->clear();
    // With an alpha of 0 nothing is recorded at all, not even an invisible rectangle.
    cam->fill(0xFFFFFF, true, 0);
    EXPECT_TRUE(cam->canvas->get_graphics()->empty());
}

// An intensity of 0.1 on a view 100 wide allows offsets up to 10. The offset is taken from the
// resting position each time, so 200 steps stay within that limit instead of drifting, and with
// the X axis alone y never moves.
TEST_F(QdrCameraTest, ShakeMovesTheViewOnlyAlongItsAxesWithoutAccumulating) {
    qdr::Ref<QdrCamera> cam = camera(100, 100);
    const double baseX = cam->flashSprite->get_x();
    const double baseY = cam->flashSprite->get_y();
    int done = 0;
    cam->shake(
        0.1, 10, [&done] { ++done; }, true, QdrAxes::X);
    double maxOffset = 0;
    for (int i = 0; i < 200; ++i) {
        step(*cam);
        EXPECT_DOUBLE_EQ(cam->flashSprite->get_y(), baseY);
        maxOffset = std::max(maxOffset, std::fabs(cam->flashSprite->get_x() - baseX));
    }
    EXPECT_LE(maxOffset, 10.0);
    EXPECT_GT(maxOffset, 0.0);

    // If this were accepted, offsets could reach 0.5 * 100 = 50.
    cam->shake(0.5, 0.1, nullptr, false); // ignored: one runs and force is off
    step(*cam);
    EXPECT_LE(std::fabs(cam->flashSprite->get_x() - baseX), 10.0);
    cam->shake(0.05, 1.0 / 60, [&done] { done += 10; }); // replaces it
    step(*cam);
    // Exactly 10, not 11: the replaced shake never runs its callback. When a shake ends, the view
    // is back at its resting position.
    EXPECT_EQ(done, 10);
    EXPECT_DOUBLE_EQ(cam->flashSprite->get_x(), baseX);
    cam->stopFX();
    EXPECT_DOUBLE_EQ(cam->get_fxShakeDuration(), 0);
}

TEST_F(QdrCameraTest, CopyFromTakesBoundsTargetAndDeadZoneOnly) {
    qdr::Ref<QdrCamera> a = camera();
    qdr::Ref<QdrCamera> b = camera();
    a->follow(qdr::make<QdrObject>(0, 0, 32, 32), QdrCameraFollowStyle::TOPDOWN);
    a->setScrollBounds(1, 2, 3, 4);
    a->scroll->set(9, 9);
    b->copyFrom(*a);
    // The target is shared between the cameras, while the dead zone is a separate object with
    // equal values, so changing one camera's zone leaves the other's alone. The follow style is
    // not taken over.
    EXPECT_EQ(b->target, a->target);
    ASSERT_TRUE(b->deadzone);
    EXPECT_NE(b->deadzone, a->deadzone);
    EXPECT_DOUBLE_EQ(b->deadzone->width, 160);
    EXPECT_DOUBLE_EQ(*b->minScrollY, 3);
    EXPECT_FALSE(b->style.has_value());
}

// --- Front end ---------------------------------------------------------------------------------------

TEST_F(QdrCameraTest, ResetLeavesOneDefaultCameraAndKeepsTheBackground) {
    qdr::CameraFrontEnd& fe = *QdrG::cameras;
    fe.reset();
    fe.set_bgColor(0x11223344);
    fe.add(camera(10, 10));
    int removed = 0;
    int added = 0;
    // Holds references to the removed cameras so their state can still be examined after the front
    // end has let go of them.
    std::vector<qdr::Ref<QdrCamera>> gone;
    fe.cameraRemoved->add([&](qdr::Ref<QdrCamera> c) {
        ++removed;
        gone.push_back(c);
    });
    fe.cameraAdded->add([&added](qdr::Ref<QdrCamera>) { ++added; });
    fe.reset();
    // The listeners were added after the first reset, so the counts cover only the second: the
    // default and the added camera go, and one new default comes.
    EXPECT_EQ(removed, 2);
    EXPECT_EQ(added, 1);
    ASSERT_EQ(fe.list->size(), 1u);
    const qdr::Ref<QdrCamera>& cam = fe.list->front();
    EXPECT_EQ(cam->ID, 0);
    EXPECT_EQ(cam, QdrG::camera);
    EXPECT_EQ(cam->width, 640);
    EXPECT_EQ(cam->height, 480);
    EXPECT_EQ(cam->bgColor, 0x11223344);
    // The front end's list and the shared default list are one object, so the objects falling back
    // to it see the new camera without further work.
    EXPECT_EQ(fe.list, QdrCamera::defaultCameras());
    for (const qdr::Ref<QdrCamera>& old : gone) {
        EXPECT_FALSE(old->get_exists());
        EXPECT_FALSE(old->flashSprite); // destroyed: its display tree is gone
    }
}

TEST_F(QdrCameraTest, RemoveRenumbersAndAKeptCameraCanComeBack) {
    qdr::CameraFrontEnd& fe = *QdrG::cameras;
    fe.reset();
    qdr::Ref<QdrCamera> second = fe.add(camera());
    qdr::Ref<QdrCamera> third = fe.add(camera());
    // Keeps the default camera alive past its removal, so that it can be passed to remove() again
    // below.
    qdr::Ref<QdrCamera> first = QdrG::camera;
    fe.remove(first);
    EXPECT_EQ(second->ID, 0);
    EXPECT_EQ(third->ID, 1);
    // The default camera is gone: defaults no longer reach it.
    EXPECT_FALSE(QdrG::camera);
    // The colour is read from the default camera, and without one the answer is opaque black.
    EXPECT_EQ(fe.get_bgColor(), static_cast<std::int32_t>(0xFF000000u));

    // The false keeps the camera undestroyed. Meanwhile third moves down to ID 0, so second comes
    // back at the end of the list with ID 1.
    fe.remove(second, false);
    EXPECT_TRUE(second->get_exists());
    fe.add(second);
    EXPECT_EQ(second->ID, 1);
    int removed = 0;
    fe.cameraRemoved->add([&removed](qdr::Ref<QdrCamera>) { ++removed; });
    fe.remove(first); // not listed any more
    fe.remove(nullptr);
    EXPECT_EQ(removed, 0);
}

TEST_F(QdrCameraTest, BackgroundColourGoesToListedCamerasAndNewOnesTakeIt) {
    qdr::CameraFrontEnd& fe = *QdrG::cameras;
    // No default camera exists before the first reset, which gives the opaque black fallback.
    EXPECT_EQ(fe.get_bgColor(), static_cast<std::int32_t>(0xFF000000u));
    fe.reset();
    qdr::Ref<QdrCamera> other = fe.add(camera());
    fe.set_bgColor(0x00ABCDEF);
    EXPECT_EQ(other->bgColor, 0x00ABCDEF);
    // This camera was never added; it takes the current colour when it is made.
    EXPECT_EQ(camera()->bgColor, 0x00ABCDEF);
}

TEST_F(QdrCameraTest, LockClearsAndFillsVisibleCamerasWithTheBackgroundAlpha) {
    qdr::CameraFrontEnd& fe = *QdrG::cameras;
    fe.reset();
    qdr::Ref<QdrCamera> hidden = fe.add(camera(100, 100));
    fe.set_bgColor(static_cast<std::int32_t>(0x80FF0000u));
    hidden->set_visible(false);
    hidden->canvas->get_graphics()->drawRect(0, 0, 1, 1);
    hidden->flash();
    QdrG::camera->canvas->get_graphics()->drawRect(0, 0, 1, 1);
    fe.lock();
    const auto& cmds = QdrG::camera->canvas->get_graphics()->get_commands();
    // The rectangle drawn earlier was cleared, and the three commands left are the background
    // fill, with alpha 0x80 / 255.
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[0].color, 0xFF0000u);
    EXPECT_NEAR(cmds[0].alpha, 128 / 255.0, 1e-12);
    fe.unlock();
    EXPECT_EQ(hidden->canvas->get_graphics()->get_commands().size(), 1u); // neither cleared nor overlaid
    // Hiding a camera stops its drawing but not its effects: half of the default one-second flash
    // has run, leaving 0.5.
    fe.update(0.5);
    EXPECT_NEAR(hidden->get_fxFlashAlpha(), 0.5, 1e-12); // still updated while active
}

TEST_F(QdrCameraTest, GroupEffectsReachEveryCamera) {
    qdr::CameraFrontEnd& fe = *QdrG::cameras;
    fe.reset();
    fe.add(camera());
    int done = 0;
    fe.flash();
    fe.shake();
    fe.fade(0, 0.1, false, [&done] { ++done; });
    for (const qdr::Ref<QdrCamera>& cam : *fe.list) {
        EXPECT_DOUBLE_EQ(cam->get_fxFlashAlpha(), 1);
        // A shake started without arguments lasts half a second.
        EXPECT_DOUBLE_EQ(cam->get_fxShakeDuration(), 0.5);
    }
    fe.update(0.2);
    EXPECT_EQ(done, 2); // once per camera
}

} // namespace
