/*
 * Runs the debugger's tool window with its Pointer, Mover and Eraser. The window turns mouse and
 * key events from the stage into flags, and its update() lets the tools read them and act on the
 * shared selection in selectedItems. Some tests send real events, others write the flags and the
 * world position directly to get exact numbers, and each then calls update() to make the tools
 * react. Since tools share the window's state, one can cancel what another has begun, and the
 * order of flag changes and updates decides the result.
 */
#include "engine/system/debug/interaction/Interaction.h"
#include "engine/system/frontEnds/DebuggerFrontEnd.h"
#include "engine/system/frontEnds/SignalFrontEnd.h"

#include "engine/QdrSprite.h"
#include "engine/QdrState.h"
#include "engine/system/debug/interaction/tools/Eraser.h"
#include "engine/system/debug/interaction/tools/Mover.h"
#include "engine/system/debug/interaction/tools/Pointer.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/events/MouseEvent.h"
#include "tests/support/DebugFixture.h"

namespace {

using platform::KeyboardEvent;
using platform::MouseEvent;

// Records what the window answers while the tools run.
class ProbeTool : public qdr::Tool {
public:
    // Asks from inside a tool's update because the answer depends on the current turn; asked after
    // the window's update, it could differ. One entry is added for each turn.
    void update() override { seen.push_back(_brain->keyJustPressed(qdr::Interaction::KEY_DELETE)); }
    std::vector<bool> seen;
};

class InteractionTest : public DebugFixture {
protected:
    void SetUp() override {
        DebugFixture::SetUp();
        // The tooltip layer is set up before the window, whose two buttons register tooltips.
        tooltips = onStage(qdr::make<platform::Sprite>());
        qdr::Tooltip::init(tooltips);
        container = onStage(qdr::make<platform::Sprite>());
        tools = qdr::make<qdr::Interaction>(container);
        container->addChild(tools);
        stage().dispatchEnterFrame();
        // The window takes no turns while the debugger is hidden, so without this line calls to
        // update() would leave the tools idle.
        QdrG::debugger->set_visible(true);
    }
    void TearDown() override {
        // Comes before the base class clean-up so that the window can still detach from the stage.
        // One test has already destroyed the window at this point, so destroy() has to bear a
        // second call.
        tools->destroy();
        DebugFixture::TearDown();
    }
    static void keyEvent(const char* type, int code) {
        KeyboardEvent e(type, code, 0);
        stage().dispatchEvent(e);
    }
    // A press and release over a tool button: its icon's centre on the stage.
    void clickButton(const qdr::Ref<qdr::Tool>& tool) {
        // Button positions are relative to the window, so both offsets are added. For the Pointer
        // that is 2 + 10 + 5 = 17 and 100 + 20 + 5 = 125. The tool must have a button, which the
        // Eraser does not.
        const double x = tools->get_x() + tool->button->get_x() + 5;
        const double y = tools->get_y() + tool->button->get_y() + 5;
        mouse->move(x, y);
        mouse->button(x, y, true);
        mouse->button(x, y, false);
    }
    // Gives a box of 10 by 10, so a sprite at (5, 5) covers 5 to 15 on both axes; the area
    // searches below rely on that.
    static qdr::Ref<QdrSprite> sprite(double x, double y) {
        qdr::Ref<QdrSprite> s = qdr::make<QdrSprite>(x, y);
        s->setSize(10, 10);
        return s;
    }

    qdr::Ref<platform::Sprite> tooltips;
    qdr::Ref<platform::Sprite> container;
    qdr::Ref<qdr::Interaction> tools;
};

TEST_F(InteractionTest, ConstructionPlacesTwoButtonsAndThreeTools) {
    EXPECT_EQ(tools->get_title()->get_text(), "Tools");
    EXPECT_EQ(tools->get_x(), 2);
    EXPECT_EQ(tools->get_y(), 100);
    EXPECT_EQ(tools->get_windowWidth(), 55);
    EXPECT_EQ(tools->get_windowHeight(), 35);
    EXPECT_FALSE(tools->get_resizable());
    EXPECT_FALSE(tools->get_closable());
    ASSERT_EQ(tools->get_tools().size(), 3U);
    qdr::Ref<qdr::Tool> pointer = tools->get_tools()[0];
    qdr::Ref<qdr::Tool> mover = tools->get_tools()[1];
    qdr::Ref<qdr::Tool> eraser = tools->get_tools()[2];
    EXPECT_EQ(pointer->getName(), "Pointer");
    EXPECT_EQ(mover->getName(), "Mover");
    EXPECT_EQ(eraser->getName(), "Eraser");
    EXPECT_EQ(pointer->button->get_x(), 10);
    EXPECT_EQ(pointer->button->get_y(), 20);
    EXPECT_EQ(mover->button->get_x(), 30);
    // The Eraser works by key alone and takes up no space in the row of buttons.
    EXPECT_EQ(eraser->button, nullptr);
    // A toggled, faint button means that its tool is not active; choosing the tool turns the flag
    // off.
    EXPECT_TRUE(pointer->button->get_toggled());
    EXPECT_DOUBLE_EQ(pointer->button->get_alpha(), 0.3);
    EXPECT_EQ(pointer->cursor->get_width(), 11);
    EXPECT_EQ(tools->get_customCursor()->get_numChildren(), 2);
    EXPECT_EQ(tools->getTool(QdrClass::of<qdr::Mover>()), mover);
    // The lookup accepts derived classes and returns the first match in the list, so asking for
    // the base class gives the Pointer.
    EXPECT_EQ(tools->getTool(QdrClass::of<qdr::Tool>()), pointer);
    // Stops the test if the count is wrong, because the next lines index the list.
    ASSERT_EQ(qdr::Tooltip::get_tooltips().size(), 2U);
    EXPECT_EQ(qdr::Tooltip::get_tooltips()[0]->get_text()->get_text(), "Pointer");
    EXPECT_EQ(qdr::Tooltip::get_tooltips()[1]->get_text()->get_text(), "Mover (Shift)");
    EXPECT_EQ(tools->getDebugGraphics(), nullptr);
}

TEST_F(InteractionTest, ButtonsChooseAndReleaseTheActiveTool) {
    qdr::Ref<qdr::Tool> pointer = tools->get_tools()[0];
    qdr::Ref<qdr::Tool> mover = tools->get_tools()[1];
    clickButton(pointer);
    EXPECT_EQ(tools->activeTool, pointer);
    EXPECT_FALSE(pointer->button->get_toggled());
    EXPECT_TRUE(tools->get_customCursor()->get_visible());
    // The press on a button leaves the pointer flags alone.
    EXPECT_FALSE(tools->pointerJustPressed);
    EXPECT_FALSE(tools->pointerJustReleased);
    EXPECT_FALSE(tools->pointerPressed);
    // Choosing another tool releases the one before it, while a click on the active tool's own
    // button leaves none active.
    clickButton(mover);
    EXPECT_EQ(tools->activeTool, mover);
    EXPECT_TRUE(pointer->button->get_toggled());
    clickButton(mover);
    EXPECT_EQ(tools->activeTool, nullptr);
    EXPECT_FALSE(tools->get_customCursor()->get_visible());

    clickButton(pointer);
    // Hiding the window also drops the active tool; otherwise it would keep working with no button
    // in sight to release it.
    tools->toggleVisible();
    EXPECT_FALSE(tools->get_visible());
    EXPECT_EQ(tools->activeTool, nullptr);
}

TEST_F(InteractionTest, PointerFlagsBetweenUpdates) {
    // This point lies outside the window, so the press counts as one on the game and sets the
    // flags.
    mouse->move(600, 600);
    mouse->button(600, 600, true);
    EXPECT_TRUE(tools->pointerJustPressed);
    EXPECT_TRUE(tools->pointerPressed);
    // The update uses up the "just" flag and leaves the held state, which ends with the release.
    tools->update();
    EXPECT_FALSE(tools->pointerJustPressed);
    EXPECT_TRUE(tools->pointerPressed);
    // A release, a press and another release between two updates: the last event decides, so the
    // short press in the middle leaves no trace in pointerJustPressed.
    mouse->button(600, 600, false);
    mouse->button(600, 600, true);
    mouse->button(600, 600, false);
    EXPECT_FALSE(tools->pointerJustPressed);
    EXPECT_TRUE(tools->pointerJustReleased);
    EXPECT_FALSE(tools->pointerPressed);
}

TEST_F(InteractionTest, KeyReleaseIsReportedDuringTheSecondUpdateAfterIt) {
    qdr::Ref<ProbeTool> probe = qdr::make<ProbeTool>();
    tools->addTool(probe);
    keyEvent(KeyboardEvent::KEY_DOWN, qdr::Interaction::KEY_DELETE);
    EXPECT_TRUE(tools->keyPressed(qdr::Interaction::KEY_DELETE));
    // A code that was never pressed answers false in both queries.
    EXPECT_FALSE(tools->keyPressed(99));
    EXPECT_FALSE(tools->keyJustPressed(99));
    keyEvent(KeyboardEvent::KEY_UP, qdr::Interaction::KEY_DELETE);
    EXPECT_FALSE(tools->keyPressed(qdr::Interaction::KEY_DELETE));
    tools->update();
    tools->update();
    tools->update();
    // One answer for each of the three updates: the release is not yet visible in the first, is
    // reported in the second and has expired in the third.
    EXPECT_EQ(probe->seen, (std::vector<bool>{false, true, false}));
    // Without the debugger shown no turn passes.
    QdrG::debugger->set_visible(false);
    // Compares against a saved turn, since key reports are timed by this counter and must not age
    // while the debugger is hidden.
    const int turn = tools->get_turn();
    tools->update();
    EXPECT_EQ(tools->get_turn(), turn);
}

TEST_F(InteractionTest, FindItemsListsTheLastMemberFirstAndSearchesGroups) {
    qdr::Ref<QdrState> state = qdr::make<QdrState>();
    qdr::Ref<QdrSprite> a = sprite(0, 0);
    qdr::Ref<QdrSprite> b = sprite(5, 5);
    qdr::Ref<QdrTypedGroup<QdrBasic>> group = qdr::make<QdrTypedGroup<QdrBasic>>();
    qdr::Ref<QdrSprite> c = sprite(8, 8);
    group->add(c);
    qdr::Ref<QdrSprite> far = sprite(100, 100);
    state->add(a);
    state->add(b);
    state->add(group);
    state->add(far);
    std::vector<qdr::Ref<QdrBasic>> items;
    // A rectangle without size acts as a point. (9, 9) lies in a (0 to 10), b (5 to 15) and c (8
    // to 18) but not in far. The search runs from the last member back and enters the group at its
    // place, which gives c, b, a.
    tools->findItemsWithinArea(items, state.get(), qdr::make<QdrRect>(9, 9, 0, 0));
    ASSERT_EQ(items.size(), 3U);
    EXPECT_EQ(items[0].get(), c.get());
    EXPECT_EQ(items[1].get(), b.get());
    EXPECT_EQ(items[2].get(), a.get());
    // Strict edges: a point on a's right edge misses it.
    items.clear();
    // At y = 2 the point is also above b and c, so a's edge alone decides this result.
    tools->findItemsWithinArea(items, state.get(), qdr::make<QdrRect>(10, 2, 0, 0));
    EXPECT_TRUE(items.empty());
    // An invisible group hides its members.
    group->set_visible(false);
    items.clear();
    tools->findItemsWithinArea(items, state.get(), qdr::make<QdrRect>(0, 0, 200, 200));
    // The area covers all four sprites; the hidden group takes c away and leaves a, b and far.
    EXPECT_EQ(items.size(), 3U);
    // A group that holds itself ends.
    group->set_visible(true);
    group->add(group);
    items.clear();
    tools->findItemsWithinArea(items, state.get(), qdr::make<QdrRect>(0, 0, 200, 200));
    // The four sprites must be found, and a repeat of c through the inner reference is allowed.
    EXPECT_GE(items.size(), 4U);
    // Takes the group out of itself before the state is destroyed, so that the destruction does
    // not run into the same group again.
    group->remove(group, true);
    state->destroy();
}

TEST_F(InteractionTest, PointerSelectionAreaIsNormalised) {
    auto pointer = qdr::self<qdr::Pointer>(dynamic_cast<qdr::Pointer*>(tools->get_tools()[0].get()));
    clickButton(tools->get_tools()[0]);
    // The drag starts at the lower right and ends at the upper left, (50, 40) to (20, 10). The
    // area must still have its corner at the smaller values and positive sizes: 50 - 20 = 30 and
    // 40 - 10 = 30.
    tools->quadrilloPointer->set(50, 40);
    // Set by hand instead of through the mouse, so that no event overwrites the chosen world
    // position.
    tools->pointerJustPressed = true;
    tools->update();
    EXPECT_TRUE(pointer->get_selectionHappening());
    tools->quadrilloPointer->set(20, 10);
    tools->update();
    EXPECT_EQ(pointer->get_selectionArea()->x, 20);
    EXPECT_EQ(pointer->get_selectionArea()->y, 10);
    EXPECT_EQ(pointer->get_selectionArea()->width, 30);
    EXPECT_EQ(pointer->get_selectionArea()->height, 30);
    // The release searches the (absent) state and finds nothing: the selection is cleared.
    qdr::Ref<QdrSprite> s = sprite(0, 0);
    // Selects something first, because clearing an empty selection would prove nothing.
    tools->selectedItems->add(s);
    tools->pointerJustReleased = true;
    tools->update();
    EXPECT_FALSE(pointer->get_selectionHappening());
    EXPECT_EQ(pointer->get_selectionArea()->width, 0);
    EXPECT_EQ(tools->selectedItems->length, 0);
}

TEST_F(InteractionTest, PointerHandsFoundItemsToTheSelection) {
    auto* pointer = dynamic_cast<qdr::Pointer*>(tools->get_tools()[0].get());
    qdr::Ref<QdrSprite> a = sprite(0, 0);
    qdr::Ref<QdrSprite> b = sprite(20, 0);
    tools->selectedItems->add(a);
    keyEvent(KeyboardEvent::KEY_DOWN, qdr::Interaction::KEY_CONTROL);
    // With Control held, each item found switches its membership instead of replacing the
    // selection.
    pointer->handleItemAddition({a, b});
    // With Control held a leaves (its slot becomes null) and b joins, in the freed slot.
    ASSERT_EQ(tools->selectedItems->get_members()->size(), 1U);
    EXPECT_EQ((*tools->selectedItems->get_members())[0].get(), b.get());
    pointer->handleItemAddition({b});
    // Removal leaves a null slot and does not shorten the list, so code that walks the selection
    // has to skip nulls.
    EXPECT_EQ((*tools->selectedItems->get_members())[0], nullptr);
    keyEvent(KeyboardEvent::KEY_UP, qdr::Interaction::KEY_CONTROL);
    pointer->handleItemAddition({a});
    // One entry and no leftover null: the empty slot does not stay beside the new item.
    ASSERT_EQ(tools->selectedItems->get_members()->size(), 1U);
    EXPECT_EQ((*tools->selectedItems->get_members())[0].get(), a.get());
}

TEST_F(InteractionTest, ShiftDragMovesTheSelectionAndCancelsThePointer) {
    auto* pointer = dynamic_cast<qdr::Pointer*>(tools->get_tools()[0].get());
    clickButton(tools->get_tools()[0]);
    qdr::Ref<QdrSprite> a = sprite(0, 0);
    tools->selectedItems->add(a);
    // An empty slot like the ones removal leaves; the Mover has to step over it.
    tools->selectedItems->add(nullptr);
    tools->quadrilloPointer->set(10, 10);
    // Both flags are set because a real press sets both.
    tools->pointerJustPressed = true;
    tools->pointerPressed = true;
    tools->update(); // the Pointer starts a selection
    // Shift brings in the Mover while the Pointer is still the active tool, and the drag then
    // belongs to the Mover.
    keyEvent(KeyboardEvent::KEY_DOWN, qdr::Interaction::KEY_SHIFT);
    tools->update(); // the Mover starts and cancels it
    EXPECT_TRUE(pointer->get_selectionCancelled());
    // The pointer moves by (5, 3) from where the Mover started, and the sprite at (0, 0) follows
    // by the same amount.
    tools->quadrilloPointer->set(15, 13);
    tools->update();
    EXPECT_EQ(a->get_x(), 5);
    EXPECT_EQ(a->get_y(), 3);
    tools->pointerPressed = false;
    tools->pointerJustReleased = true;
    tools->update();
    // The cancelled drag neither selects nor clears.
    EXPECT_EQ(tools->selectedItems->memberAt(0), a.get());
}

TEST_F(InteractionTest, DeleteKillsAndShiftDeleteRemoves) {
    qdr::Ref<QdrState> state = qdr::make<QdrState>();
    qdr::Ref<QdrSprite> a = sprite(0, 0);
    qdr::Ref<QdrTypedGroup<QdrBasic>> inner = qdr::make<QdrTypedGroup<QdrBasic>>();
    inner->add(a);
    // The sprite is a member of the state and of a nested group, so removal has to find it in
    // both.
    state->add(a);
    state->add(inner);
    auto* eraser = dynamic_cast<qdr::Eraser*>(tools->get_tools()[2].get());
    tools->selectedItems->add(a);
    // With false the item is killed but keeps its place in the state; either way of deleting must
    // leave no dead item selected.
    eraser->doDeletion(false);
    EXPECT_FALSE(a->get_alive());
    EXPECT_EQ(tools->selectedItems->length, 0);
    EXPECT_EQ(state->memberAt(0), a.get());
    // Goes down into nested groups and clears the sprite's slots without closing the gaps, so
    // inner is still found at index 1.
    eraser->removeFromMemory(a.get(), state.get());
    EXPECT_EQ(state->memberAt(0), nullptr);
    EXPECT_EQ(inner->memberAt(0), nullptr);
    EXPECT_EQ(state->memberAt(1), inner.get());
    state->destroy();

    // Through the key: released, then reported two updates later.
    qdr::Ref<QdrSprite> b = sprite(0, 0);
    tools->selectedItems->add(b);
    keyEvent(KeyboardEvent::KEY_DOWN, qdr::Interaction::KEY_DELETE);
    keyEvent(KeyboardEvent::KEY_UP, qdr::Interaction::KEY_DELETE);
    tools->update();
    // The first update does not yet report the release, so the sprite must survive it.
    EXPECT_TRUE(b->get_alive());
    tools->update();
    EXPECT_FALSE(b->get_alive());
}

TEST_F(InteractionTest, DestroyedWindowStopsListening) {
    tools->destroy();
    EXPECT_FALSE(stage().hasEventListener(KeyboardEvent::KEY_DOWN));
    EXPECT_FALSE(stage().hasEventListener(MouseEvent::MOUSE_MOVE));
    // The key record goes with the window, but asking for a key must still answer false and not
    // fail.
    EXPECT_FALSE(tools->keyPressed(qdr::Interaction::KEY_SHIFT));
    keyEvent(KeyboardEvent::KEY_DOWN, qdr::Interaction::KEY_SHIFT);
    mouse->move(5, 5);
    // A draw signal after the destruction must not reach the window either; these last calls have
    // no expectation beyond returning normally.
    QdrG::signals->postDraw->dispatch();
}

} // namespace
