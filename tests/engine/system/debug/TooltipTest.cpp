/*
 * Tests the tooltip box and the registry that creates and removes such boxes. A box listens to its
 * owner: pointer over places and shows it, pointer out hides it. Some tests build a box directly
 * and add it to the container, while the registry test goes through Tooltip, which needs init with
 * a container before add has any effect.
 */
#include "engine/system/debug/Tooltip.h"

#include "engine/system/debug/TooltipOverlay.h"
#include "platform/events/MouseEvent.h"
#include "tests/support/DebugFixture.h"

#include <cmath>

namespace {

using platform::MouseEvent;

// The container holds the boxes and the owner receives the pointer events; both sit on the stage,
// so positions are measured against its size.
class TooltipTest : public DebugFixture {
protected:
    void SetUp() override {
        DebugFixture::SetUp();
        container = onStage(qdr::make<platform::Sprite>());
        owner = onStage(qdr::make<platform::Sprite>());
    }
    // Dispatches straight on the owner, without hit testing, so the owner needs no graphics or
    // size for these events to arrive.
    void send(const char* type, double x, double y) {
        MouseEvent e(type, x, y);
        owner->dispatchEvent(e);
    }
    qdr::Ref<qdr::TooltipOverlay> makeBox(const std::string& text) {
        qdr::Ref<qdr::TooltipOverlay> box = qdr::make<qdr::TooltipOverlay>(owner, text);
        container->addChild(box);
        return box;
    }

    qdr::Ref<platform::Sprite> container;
    qdr::Ref<platform::Sprite> owner;
};

TEST_F(TooltipTest, DefaultSizeFitsTheText) {
    qdr::Ref<qdr::TooltipOverlay> box = makeBox("Pointer");
    const double tw = box->get_text()->get_textWidth();
    const double th = box->get_text()->get_textHeight();
    ASSERT_GT(tw, 10);
    ASSERT_GT(th, 5);
    // Without a given size the box takes the measured text, cut to whole pixels, plus 8 in each
    // direction.
    EXPECT_EQ(box->get_boxWidth(), static_cast<int>(std::trunc(tw)) + 8);
    EXPECT_EQ(box->get_boxHeight(), static_cast<int>(std::trunc(th)) + 8);
    EXPECT_EQ(box->get_background()->get_scaleX(), box->get_boxWidth());
    EXPECT_EQ(box->get_background()->get_scaleY(), box->get_boxHeight());
    EXPECT_EQ(box->get_shadow()->get_y(), box->get_boxHeight());
    EXPECT_EQ(box->get_text()->get_x(), 2);
    EXPECT_EQ(box->get_text()->get_y(), 1);
    EXPECT_TRUE(box->get_text()->get_wordWrap());
    EXPECT_DOUBLE_EQ(box->get_text()->get_alpha(), 0.8);
    EXPECT_FALSE(box->get_visible());

    // The sign and the fraction are dropped, so -120.9 becomes 120 and the box is 120 + 8 = 128
    // wide. A height of 0 asks for the measured text height instead.
    box->resize(-120.9, 0);
    EXPECT_EQ(box->get_boxWidth(), 128);
    EXPECT_EQ(box->get_boxHeight(), static_cast<int>(std::trunc(box->get_text()->get_textHeight())) + 8);
    box->resize(37, 16);
    EXPECT_EQ(box->get_boxWidth(), 45);
    EXPECT_EQ(box->get_boxHeight(), 24);
    EXPECT_EQ(box->get_shadow()->get_y(), 24);
}

TEST_F(TooltipTest, PointerOverShowsTheBoxNextToItOnTop) {
    qdr::Ref<qdr::TooltipOverlay> box = makeBox("Mover (Shift)");
    // This sibling starts above the box, so the index check below passes only if showing the box
    // moves it to the top.
    container->addChild(qdr::make<platform::Sprite>());
    send(MouseEvent::MOUSE_OVER, 100, 50);
    EXPECT_TRUE(box->get_visible());
    // The box appears 10 pixels right of and below the pointer: 100 + 10 and 50 + 10.
    EXPECT_EQ(box->get_x(), 110);
    EXPECT_EQ(box->get_y(), 60);
    EXPECT_EQ(container->getChildIndex(box), container->get_numChildren() - 1);
    // A second over while shown does not move it.
    send(MouseEvent::MOUSE_OVER, 300, 300);
    EXPECT_EQ(box->get_x(), 110);
    send(MouseEvent::MOUSE_OUT, 300, 300);
    EXPECT_FALSE(box->get_visible());
    EXPECT_EQ(box->get_x(), 110);
}

TEST_F(TooltipTest, BoxStaysOnTheStage) {
    qdr::Ref<qdr::TooltipOverlay> box = makeBox("x");
    box->resize(192, 20); // 200 x 28 box, 30 high with the shadow
    box->setVisible(true);
    const double w = box->get_width();
    const double h = box->get_height();
    EXPECT_EQ(h, 30);
    // reposition takes the wanted corner itself; the offset of 10 is added on the pointer-over
    // path. Both edges overshoot here, and y becomes 690 so that the 30 high box ends at 720.
    box->reposition(1200, 700);
    EXPECT_EQ(box->get_x(), 1280 - w);
    EXPECT_EQ(box->get_y(), 690);
    box->reposition(-15, -3);
    EXPECT_EQ(box->get_x(), 0);
    EXPECT_EQ(box->get_y(), 0);
    // Left edge only moves when the right edge reaches the stage's.
    box->reposition(1280 - w - 1, 0);
    EXPECT_EQ(box->get_x(), 1280 - w - 1);
    // Larger than the stage: ends with a negative position.
    box->resize(2000, 20);
    // The right edge limit wins over the left one: the box is 2000 + 8 wide, so keeping its right
    // edge at 1280 pushes x far below zero.
    box->reposition(10, 10);
    EXPECT_LT(box->get_x(), 0);
}

TEST_F(TooltipTest, RegistryRemovesTheOldestFirst) {
    // Before init no box is made.
    qdr::Tooltip::add(owner, "none");
    EXPECT_TRUE(qdr::Tooltip::get_tooltips().empty());

    qdr::Tooltip::init(container);
    qdr::Tooltip::add(owner, "older");
    qdr::Tooltip::add(owner, "newer");
    ASSERT_EQ(qdr::Tooltip::get_tooltips().size(), 2U);
    // Both references are taken before anything is removed, so the later checks do not depend on
    // what the registry still holds.
    qdr::Ref<qdr::TooltipOverlay> older = qdr::Tooltip::get_tooltips()[0];
    qdr::Ref<qdr::TooltipOverlay> newer = qdr::Tooltip::get_tooltips()[1];
    EXPECT_EQ(older->get_parent(), container.get());
    // One call removes one box, the oldest for this owner. The box loses its owner and children
    // but stays in the container, and the newer one is left untouched until the next call.
    EXPECT_TRUE(qdr::Tooltip::remove(owner.get()));
    EXPECT_EQ(older->owner, nullptr);
    EXPECT_EQ(older->get_numChildren(), 0);
    EXPECT_EQ(older->get_parent(), container.get());
    EXPECT_EQ(newer->owner, owner);
    EXPECT_TRUE(qdr::Tooltip::remove(owner.get()));
    EXPECT_EQ(newer->owner, nullptr);
    // With no box left for the owner, the result is false.
    EXPECT_FALSE(qdr::Tooltip::remove(owner.get()));
    EXPECT_FALSE(owner->hasEventListener(MouseEvent::MOUSE_OVER));
    EXPECT_FALSE(owner->hasEventListener(MouseEvent::MOUSE_OUT));
    // A destroyed box no longer follows its former owner.
    send(MouseEvent::MOUSE_OVER, 10, 10);
    EXPECT_FALSE(older->get_visible());
}

TEST_F(TooltipTest, BoxThatDiesFirstLeavesNoListenerBehind) {
    {
        // This box is never added to a container, so the local reference is what keeps it alive.
        // The owner's listeners must not hold it too, or it would survive the block.
        qdr::Ref<qdr::TooltipOverlay> box = qdr::make<qdr::TooltipOverlay>(owner, "short-lived");
        EXPECT_TRUE(owner->hasEventListener(MouseEvent::MOUSE_OVER));
    }
    EXPECT_FALSE(owner->hasEventListener(MouseEvent::MOUSE_OVER));
    // If the listener had stayed registered, this event would reach a box that no longer exists.
    send(MouseEvent::MOUSE_OVER, 10, 10);
}

} // namespace
