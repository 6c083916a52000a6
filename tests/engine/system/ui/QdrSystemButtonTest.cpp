/*
 * Tests a debugger button through simulated mouse input, checking its click count, toggled state
 * and alpha together. A click needs a press and a later release over the button, with the press
 * remembered in between. The remaining tests cover the icon and destruction, including from inside
 * the click handler.
 */
#include "engine/system/ui/QdrSystemButton.h"

#include "engine/system/debug/DebuggerUtil.h"
#include "platform/events/MouseEvent.h"
#include "tests/support/DebugFixture.h"

namespace {

class QdrSystemButtonTest : public DebugFixture {
protected:
    // An 8 x 8 button at (100, 100) on the stage, counting its clicks.
    qdr::Ref<QdrSystemButton> makeButton(bool toggleMode) {
        qdr::Ref<QdrSystemButton> b = qdr::make<QdrSystemButton>(
            qdr::DebuggerUtil::createIcon("quadrillo.system.debug.GraphicCloseButton"), [this] { ++clicks; },
            toggleMode);
        b->set_x(100);
        b->set_y(100);
        return onStage(b);
    }
    // (104, 104) is the middle of the 8 x 8 button at (100, 100), and (300, 300) lies well outside
    // it.
    void over() { mouse->move(104, 104); }
    void out() { mouse->move(300, 300); }
    void press() { mouse->button(104, 104, true); }
    void release() { mouse->button(104, 104, false); }

    int clicks = 0;
};

TEST_F(QdrSystemButtonTest, ClickCallsTheHandlerOnceAndFlipsToggled) {
    qdr::Ref<QdrSystemButton> b = makeButton(false);
    over();
    press();
    release();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(b->get_toggled());
    EXPECT_FALSE(b->get_mouseDown());
    // Without toggle mode the alpha only follows the hovering.
    EXPECT_DOUBLE_EQ(b->get_alpha(), 0.8);
    // A release without a press does nothing.
    release();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(b->get_toggled());
}

// In toggle mode the alpha depends on two states: 1.0 idle and 0.8 hovered while off, 0.5 idle and
// 0.3 hovered while on. The second click goes from 0.3 straight to 1.0, although the mouse is
// still over the button.
TEST_F(QdrSystemButtonTest, ToggleModeAlphaSequence) {
    qdr::Ref<QdrSystemButton> b = makeButton(true);
    EXPECT_DOUBLE_EQ(b->get_alpha(), 1.0);
    over();
    EXPECT_DOUBLE_EQ(b->get_alpha(), 0.8);
    press();
    release();
    EXPECT_DOUBLE_EQ(b->get_alpha(), 0.3);
    EXPECT_TRUE(b->get_toggled());
    out();
    EXPECT_DOUBLE_EQ(b->get_alpha(), 0.5);
    over();
    EXPECT_DOUBLE_EQ(b->get_alpha(), 0.3);
    press();
    release();
    EXPECT_DOUBLE_EQ(b->get_alpha(), 1.0);
    EXPECT_FALSE(b->get_toggled());
    EXPECT_EQ(clicks, 2);
}

TEST_F(QdrSystemButtonTest, PressReleasedElsewhereCompletesOnTheNextReleaseOverIt) {
    qdr::Ref<QdrSystemButton> b = makeButton(false);
    over();
    press();
    out();
    // The button does not see a release elsewhere, so the press stays pending until a release
    // arrives over it.
    mouse->button(300, 300, false);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(b->get_mouseDown());
    over();
    release();
    EXPECT_EQ(clicks, 1);
}

TEST_F(QdrSystemButtonTest, DisabledButtonStillRecordsThePress) {
    qdr::Ref<QdrSystemButton> b = makeButton(true);
    b->enabled = false;
    over();
    EXPECT_DOUBLE_EQ(b->get_alpha(), 1.0);
    press();
    EXPECT_TRUE(b->get_mouseDown());
    // A release while disabled neither clicks nor clears the press, so after enabling, the next
    // release alone completes the click.
    release();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(b->get_toggled());
    b->enabled = true;
    release();
    EXPECT_EQ(clicks, 1);
    EXPECT_DOUBLE_EQ(b->get_alpha(), 0.3);
}

TEST_F(QdrSystemButtonTest, IconsAndSize) {
    qdr::Ref<QdrSystemButton> empty = qdr::make<QdrSystemButton>();
    EXPECT_EQ(empty->get_numChildren(), 0);
    EXPECT_EQ(empty->get_width(), 0);
    EXPECT_EQ(empty->get_height(), 0);
    qdr::Ref<platform::BitmapData> first = qdr::make<platform::BitmapData>(4, 4, true, 0xFFFFFFFF);
    qdr::Ref<platform::BitmapData> second = qdr::make<platform::BitmapData>(11, 7, true, 0xFFFFFFFF);
    empty->changeIcon(first);
    // The second icon replaces the first as the only child, and the button takes its size.
    empty->changeIcon(second);
    ASSERT_EQ(empty->get_numChildren(), 1);
    EXPECT_EQ(empty->get_icon()->get_bitmapData(), second);
    EXPECT_EQ(empty->get_width(), 11);
    EXPECT_EQ(empty->get_height(), 7);
}

TEST_F(QdrSystemButtonTest, DestroyedButtonIsInert) {
    qdr::Ref<QdrSystemButton> b = makeButton(true);
    b->destroy();
    over();
    press();
    release();
    out();
    EXPECT_DOUBLE_EQ(b->get_alpha(), 1.0);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(b->get_icon(), nullptr);
    EXPECT_FALSE(b->get_toggled());
    // The icon stays in the display list.
    EXPECT_EQ(b->get_numChildren(), 1);
    // A repeated destroy must be harmless.
    b->destroy();
}

TEST_F(QdrSystemButtonTest, HandlerMayDropTheButton) {
    qdr::Ref<QdrSystemButton> b = makeButton(false);
    // The handler gives up the display list's reference and the test's own while the button is
    // still handling the release. The button must therefore stay alive until its handler returns.
    // Capturing b by reference is what lets the check below see it cleared.
    b->upHandler = [&] {
        platform::Lib::current()->removeChild(b);
        b->destroy();
        b = nullptr;
    };
    over();
    press();
    release();
    EXPECT_EQ(b, nullptr);
}

} // namespace
