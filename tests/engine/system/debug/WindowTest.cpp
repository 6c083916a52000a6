/*
 * Drives debug windows through size limits, layout, dragging, resizing, closing and saved
 * visibility. Pointer tests put a window on the stage and use the fixture's mouse: a move updates
 * the hover flags, a press on the header or handle starts a drag or resize, and later moves apply
 * it until release. Windows that are not closable take an index from the static counter
 * WINDOW_AMOUNT and keep their shown state under that index in the save slot, so construction
 * order decides which entry a window uses. Several tests set the counter to choose an index.
 */
#include "engine/system/debug/Window.h"
#include "engine/util/QdrSave.h"

#include "engine/math/QdrMath.h"
#include "engine/system/ui/QdrSystemButton.h"
#include "platform/events/MouseEvent.h"
#include "platform/net/SharedObject.h"
#include "tests/support/DebugFixture.h"

#include <nlohmann/json.hpp>

namespace {

using platform::MouseEvent;

// Offers two views of the saved state: the live data in memory and a fresh read of the slot.
// Comparing them shows whether a change was really flushed.
class WindowTest : public DebugFixture {
protected:
    // Indexing a JSON object with a missing key inserts a null entry, so calling this already
    // changes the data. Tests that need to know whether the key exists must use contains instead.
    nlohmann::json& settings() { return (*QdrG::save->get_data())["windowSettings"]; }
    // The slot as a fresh reader finds it on disk.
    nlohmann::json onDisk() { return platform::SharedObject::getLocal("debug-overlay-test")->get_data(); }
};

TEST_F(WindowTest, TitleOnlyWindowHasNoLayoutAndTakesTheNextIndex) {
    // The window takes the counter's current value as its index and then raises it, hence id 4 and
    // a counter of 5.
    qdr::Window::WINDOW_AMOUNT = 4;
    qdr::Ref<qdr::Window> w = qdr::make<qdr::Window>("Title");
    // With no size given, no layout is applied: the stretched parts keep their scale of 1 and the
    // minimum size of 50 by 30 is not enforced yet.
    EXPECT_EQ(w->get_windowWidth(), 0);
    EXPECT_EQ(w->get_windowHeight(), 0);
    EXPECT_EQ(w->get_header()->get_scaleX(), 1);
    EXPECT_EQ(w->get_background()->get_scaleY(), 1);
    EXPECT_EQ(w->minSize->x, 50);
    EXPECT_EQ(w->minSize->y, 30);
    EXPECT_EQ(w->maxSize->x, QdrMath::MAX_VALUE_FLOAT);
    EXPECT_EQ(w->maxSize->y, QdrMath::MAX_VALUE_FLOAT);
    EXPECT_TRUE(w->get_resizable());
    EXPECT_FALSE(w->get_closable());
    EXPECT_EQ(w->get_closeButton(), nullptr);
    EXPECT_EQ(w->get_id(), 4);
    EXPECT_EQ(qdr::Window::WINDOW_AMOUNT, 5);
    EXPECT_EQ(w->get_title()->get_text(), "Title");
    EXPECT_DOUBLE_EQ(w->get_title()->get_alpha(), 0.8);
    EXPECT_EQ(w->get_title()->get_x(), 2);
    EXPECT_EQ(w->get_title()->get_y(), -1);
    // Children bottom first: shadow, body, header, title, handle.
    ASSERT_EQ(w->get_numChildren(), 5);
    EXPECT_EQ(w->getChildAt(0), w->get_shadow());
    EXPECT_EQ(w->getChildAt(1), w->get_background());
    EXPECT_EQ(w->getChildAt(2), w->get_header());
    EXPECT_EQ(w->getChildAt(3), w->get_title());
    EXPECT_EQ(w->getChildAt(4), w->get_handle());
    // The body begins right below the header, which is 15 high.
    EXPECT_EQ(w->get_background()->get_y(), 15);
}

// Sizes lose sign and fraction, are raised to the minimum of 50 by 30 and then cut to the bounds.
// For example, -120.7 by 80.2 gives 120 by 80, and 500 by 500 in bounds of 400 by 300 gives 400 by
// 300. With bounds only 40 wide the maximum beats the minimum, so a width of 10 ends at 40 and not
// at 50.
TEST_F(WindowTest, ResizeTruncatesAbsoluteValuesAndKeepsLimits) {
    struct Case {
        double boundsWidth; // 0: no bounds
        double w, h;
        int wantW, wantH;
    };
    for (Case c :
         {Case{0, 10, 10, 50, 30}, Case{0, -120.7, 80.2, 120, 80}, Case{0, 1e6, 2e5, 1000000, 200000},
          Case{400, 500, 500, 400, 300}, Case{40, 100, 100, 40, 100}, Case{40, 10, 10, 40, 30}}) {
        SCOPED_TRACE(testing::Message() << c.boundsWidth << " " << c.w << " " << c.h);
        const std::optional<platform::Rectangle> bounds =
            c.boundsWidth > 0 ? std::optional(platform::Rectangle(0, 0, c.boundsWidth, 300)) : std::nullopt;
        // The last argument makes the window closable, which keeps these windows out of the index
        // counter and the save slot.
        qdr::Ref<qdr::Window> w = qdr::make<qdr::Window>("W", nullptr, 0, 0, true, bounds, true);
        w->resize(c.w, c.h);
        EXPECT_EQ(w->get_windowWidth(), c.wantW);
        EXPECT_EQ(w->get_windowHeight(), c.wantH);
    }
}

TEST_F(WindowTest, LayoutFollowsTheSize) {
    qdr::Ref<qdr::Window> w = qdr::make<qdr::Window>("Layout", nullptr, 200, 100, true, std::nullopt, true);
    EXPECT_EQ(w->get_header()->get_scaleX(), 200);
    EXPECT_EQ(w->get_background()->get_scaleX(), 200);
    // The body fills what the header leaves: 100 - 15 = 85.
    EXPECT_EQ(w->get_background()->get_scaleY(), 85);
    EXPECT_EQ(w->get_shadow()->get_scaleX(), 200);
    EXPECT_EQ(w->get_shadow()->get_y(), 100);
    EXPECT_EQ(w->get_handle()->get_width(), 10);
    // The 10 pixel handle sits flush in the lower right corner: 200 - 10 and 100 - 10.
    EXPECT_EQ(w->get_handle()->get_x(), 190);
    EXPECT_EQ(w->get_handle()->get_y(), 90);
    ASSERT_NE(w->get_closeButton(), nullptr);
    EXPECT_EQ(w->get_closeButton()->get_width(), 8);
    // The 8 pixel button keeps 3 pixels free at the right edge, 200 - 8 - 3 = 189, and the same
    // distance from the top.
    EXPECT_EQ(w->get_closeButton()->get_x(), 189);
    EXPECT_EQ(w->get_closeButton()->get_y(), 3);
    EXPECT_DOUBLE_EQ(w->get_closeButton()->get_alpha(), 0.8);
    // The whole window: from the title's top at -1 to the shadow's bottom at 102.
    EXPECT_EQ(w->get_height(), 103);
}

TEST_F(WindowTest, IconMovesTheTitle) {
    qdr::Ref<platform::BitmapData> icon = qdr::make<platform::BitmapData>(11, 11, true, 0xFFFFFFFF);
    // The last argument given turns resizing off, so no handle is created and the accessor returns
    // null.
    qdr::Ref<qdr::Window> w = qdr::make<qdr::Window>("Tools", icon, 40, 25, false);
    ASSERT_NE(w->get_iconBitmap(), nullptr);
    EXPECT_EQ(w->get_iconBitmap()->get_x(), 5);
    EXPECT_EQ(w->get_iconBitmap()->get_y(), 2);
    EXPECT_DOUBLE_EQ(w->get_iconBitmap()->get_alpha(), 0.8);
    // The title starts 2 pixels after the icon's right edge: 5 + 11 + 2 = 18. Without an icon it
    // starts at 2.
    EXPECT_EQ(w->get_title()->get_x(), 18);
    EXPECT_EQ(w->get_handle(), nullptr);
}

TEST_F(WindowTest, RepositionKeepsTheWindowInsideItsBounds) {
    qdr::Ref<qdr::Window> w =
        qdr::make<qdr::Window>("B", nullptr, 100, 50, true, platform::Rectangle(0, 0, 400, 300), true);
    EXPECT_EQ(w->maxSize->x, 400);
    EXPECT_EQ(w->maxSize->y, 300);
    w->reposition(390, -20);
    // The whole window must stay inside, so the largest x is 400 - 100 = 300 and the largest y
    // further down is 300 - 50 = 250.
    EXPECT_EQ(w->get_x(), 300);
    EXPECT_EQ(w->get_y(), 0);
    w->reposition(-5, 280);
    EXPECT_EQ(w->get_x(), 0);
    EXPECT_EQ(w->get_y(), 250);

    // Bounds narrower than the minimum: the maximum wins and x goes to the left edge.
    qdr::Ref<qdr::Window> narrow =
        qdr::make<qdr::Window>("N", nullptr, 100, 50, true, platform::Rectangle(10, 0, 40, 300), true);
    narrow->resize(80, 80);
    EXPECT_EQ(narrow->get_windowWidth(), 40);
    narrow->reposition(100, 0);
    // The bounds run from 10 to 50 and the window is now 40 wide, so 10 is the one x that fits.
    EXPECT_EQ(narrow->get_x(), 10);
    // Without bounds nothing is limited.
    qdr::Ref<qdr::Window> free = qdr::make<qdr::Window>("F", nullptr, 100, 50, true, std::nullopt, true);
    free->reposition(-500, 9000);
    EXPECT_EQ(free->get_x(), -500);
    EXPECT_EQ(free->get_y(), 9000);
}

TEST_F(WindowTest, HeaderDragMovesTheWindowWithThePointer) {
    qdr::Ref<qdr::Window> w = onStage(
        qdr::make<qdr::Window>("Drag", nullptr, 200, 100, true, platform::Rectangle(0, 0, 400, 300), true));
    // The pointer moves before it presses, so that the header is already marked as hovered when
    // the press arrives.
    mouse->move(30, 5);
    EXPECT_TRUE(w->get_overHeader());
    mouse->button(30, 5, true);
    EXPECT_TRUE(w->get_dragging());
    // The press stores where in the window it was grabbed. Later positions are the pointer minus
    // this point: 200 - 30 = 170 and 100 - 5 = 95.
    EXPECT_EQ(w->get_drag()->x, 30);
    EXPECT_EQ(w->get_drag()->y, 5);
    mouse->move(200, 100);
    EXPECT_EQ(w->get_x(), 170);
    EXPECT_EQ(w->get_y(), 95);
    // Limited by the bounds: 400 - 200 and 300 - 100.
    mouse->move(390, 290);
    EXPECT_EQ(w->get_x(), 200);
    EXPECT_EQ(w->get_y(), 200);
    mouse->button(390, 290, false);
    EXPECT_FALSE(w->get_dragging());
    // After the release a move back must leave the window where the drag ended.
    mouse->move(10, 10);
    EXPECT_EQ(w->get_x(), 200);
}

TEST_F(WindowTest, HandleDragResizesKeepingTheCornerDistance) {
    qdr::Ref<qdr::Window> w =
        onStage(qdr::make<qdr::Window>("Size", nullptr, 200, 100, true, std::nullopt, true));
    mouse->move(195, 96);
    EXPECT_TRUE(w->get_overHandle());
    EXPECT_FALSE(w->get_overHeader());
    mouse->button(195, 96, true);
    EXPECT_TRUE(w->get_resizing());
    // The press on the handle stores the distance from the pointer to the lower right corner, 200
    // - 195 and 100 - 96, and not a point relative to the upper left as a header drag does.
    EXPECT_EQ(w->get_drag()->x, 5);
    EXPECT_EQ(w->get_drag()->y, 4);
    mouse->move(250, 150);
    // The new size is the pointer position less the stored values: 250 - 5 = 245 and 150 - 4 =
    // 146. The handle follows at 245 - 10 = 235.
    EXPECT_EQ(w->get_windowWidth(), 245);
    EXPECT_EQ(w->get_windowHeight(), 146);
    EXPECT_EQ(w->get_handle()->get_x(), 235);
    // Released anywhere on the stage.
    mouse->button(900, 600, false);
    EXPECT_FALSE(w->get_resizing());
}

TEST_F(WindowTest, PressOnTheBodyStartsNothing) {
    qdr::Ref<qdr::Window> w =
        onStage(qdr::make<qdr::Window>("Body", nullptr, 200, 100, true, std::nullopt, true));
    w->reposition(0, 0);
    // The point lies below the 15 pixel header and outside the handle, so the press has nothing to
    // grab and the later move changes neither position nor size.
    mouse->move(20, 40);
    mouse->button(20, 40, true);
    EXPECT_FALSE(w->get_dragging());
    EXPECT_FALSE(w->get_resizing());
    mouse->move(60, 80);
    EXPECT_EQ(w->get_x(), 0);
    EXPECT_EQ(w->get_windowWidth(), 200);
}

TEST_F(WindowTest, TheFarCornerCountsAsOverTheHandle) {
    qdr::Ref<qdr::Window> w =
        onStage(qdr::make<qdr::Window>("Edge", nullptr, 200, 100, true, std::nullopt, true));
    // The far edges are inclusive: the corner at 200, 100 still counts, one pixel further does
    // not.
    mouse->move(200, 100);
    EXPECT_TRUE(w->get_overHandle());
    mouse->move(201, 100);
    EXPECT_FALSE(w->get_overHandle());
    EXPECT_FALSE(w->get_overHeader());
    // A hidden parent: over nothing.
    mouse->move(10, 10);
    EXPECT_TRUE(w->get_overHeader());
    platform::Lib::current()->set_visible(false);
    // The flags change on pointer moves, so a new move is needed before the hidden parent takes
    // effect.
    mouse->move(11, 10);
    EXPECT_FALSE(w->get_overHeader());
    // The parent is shared beyond this window, so its visibility is put back before the test ends.
    platform::Lib::current()->set_visible(true);
}

TEST_F(WindowTest, DetachedWindowIgnoresThePointer) {
    qdr::Ref<qdr::Window> w =
        onStage(qdr::make<qdr::Window>("Gone", nullptr, 200, 100, true, std::nullopt, true));
    mouse->move(10, 10);
    mouse->button(10, 10, true);
    // Removal happens in the middle of a header drag. The next move must clear the hover flag and
    // must not carry the window along.
    platform::Lib::current()->removeChild(w);
    mouse->move(50, 50);
    EXPECT_FALSE(w->get_overHeader());
    EXPECT_EQ(w->get_x(), 0);
}

TEST_F(WindowTest, PressPutsTheWindowOnTop) {
    qdr::Ref<qdr::Window> a =
        onStage(qdr::make<qdr::Window>("A", nullptr, 200, 100, true, std::nullopt, true));
    qdr::Ref<qdr::Window> b =
        onStage(qdr::make<qdr::Window>("B", nullptr, 100, 50, true, std::nullopt, true));
    // Moves the second window away, so that the press at 10, 5 can hit only the first one, which
    // was added earlier and so lies below it.
    b->reposition(300, 300);
    mouse->move(10, 5);
    mouse->button(10, 5, true);
    EXPECT_EQ(platform::Lib::current()->getChildIndex(a), 1);
}

TEST_F(WindowTest, ClosedWindowStaysButNoLongerListens) {
    qdr::Ref<qdr::Window> w =
        onStage(qdr::make<qdr::Window>("Close", nullptr, 200, 100, true, std::nullopt, true));
    // This reference keeps the button object alive through the click that makes its window let go
    // of it.
    qdr::Ref<QdrSystemButton> button = w->get_closeButton();
    // Click the close button (at 189..197, 3..11).
    mouse->move(192, 6);
    mouse->button(192, 6, true);
    mouse->button(192, 6, false);
    // Closing drops the window's parts and listeners but leaves the empty window in its parent, so
    // the accessors return null while the object is still on the stage.
    EXPECT_EQ(w->get_closeButton(), nullptr);
    EXPECT_EQ(w->get_header(), nullptr);
    EXPECT_EQ(w->get_parent(), platform::Lib::current().get());
    EXPECT_FALSE(stage().hasEventListener(MouseEvent::MOUSE_MOVE));
    EXPECT_FALSE(stage().hasEventListener(MouseEvent::MOUSE_UP));
    EXPECT_FALSE(w->hasEventListener(MouseEvent::MOUSE_DOWN));
    mouse->move(10, 5);
    mouse->button(10, 5, true);
    mouse->move(100, 100);
    EXPECT_FALSE(w->get_dragging());
    EXPECT_EQ(w->get_x(), 0);
    // Destroying a window that was already closed must work too, even though its parts are gone.
    w->destroy();
}

TEST_F(WindowTest, WindowDestroyedBeforeTheStageNeverListens) {
    qdr::Ref<qdr::Window> w = qdr::make<qdr::Window>("Early", nullptr, 200, 100, true, std::nullopt, true);
    w->destroy();
    // Listeners on the stage are attached when a window arrives there. One destroyed beforehand
    // must not attach any, or the move below would work on parts it no longer has.
    onStage(w);
    EXPECT_FALSE(stage().hasEventListener(MouseEvent::MOUSE_MOVE));
    mouse->move(10, 5);
}

TEST_F(WindowTest, ClosableWindowsLeaveTheSaveSlotAlone) {
    qdr::Window::WINDOW_AMOUNT = 2;
    qdr::Ref<qdr::Window> w = qdr::make<qdr::Window>("C", nullptr, 100, 50, true, std::nullopt, true);
    // A closable window does not take an index: the counter stays at 2 and the id stays 0, so ids
    // do not tell such windows apart.
    EXPECT_EQ(qdr::Window::WINDOW_AMOUNT, 2);
    EXPECT_EQ(w->get_id(), 0);
    w->setVisible(false);
    // Asks with contains, because settings() would create the key it is looking for.
    EXPECT_FALSE(QdrG::save->get_data()->contains("windowSettings"));
}

// The first window finds no settings and writes ten true entries, in memory and on disk. Indices 0
// to 9 therefore start shown, while index 10 has no entry, which counts as hidden.
TEST_F(WindowTest, FreshSlotGetsTenShownEntriesAndTheEleventhWindowStartsHidden) {
    std::vector<qdr::Ref<qdr::Window>> windows;
    for (int i = 0; i < 11; ++i) {
        windows.push_back(qdr::make<qdr::Window>("W" + std::to_string(i)));
        if (i == 0) {
            EXPECT_EQ(settings(), nlohmann::json(std::vector<bool>(10, true)));
            EXPECT_EQ(onDisk()["windowSettings"], nlohmann::json(std::vector<bool>(10, true)));
        }
    }
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(windows[static_cast<std::size_t>(i)]->get_visible()) << i;
    }
    EXPECT_FALSE(windows[10]->get_visible());
    // Showing it lengthens the array.
    windows[10]->setVisible(true);
    EXPECT_EQ(settings().size(), 11U);
    EXPECT_TRUE(settings()[10].get<bool>());
}

// The fourth window has index 3, so its state lives in entry 3. Hiding it updates the live data
// and the stored slot at once and marks the button as toggled with an alpha of 0.3; a toggled
// button thus means a hidden window.
TEST_F(WindowTest, SetVisibleStoresFlushesAndTogglesTheButton) {
    std::vector<qdr::Ref<qdr::Window>> windows;
    for (int i = 0; i < 4; ++i) {
        windows.push_back(qdr::make<qdr::Window>("W"));
    }
    qdr::Ref<qdr::Window> w3 = windows[3];
    w3->toggleButton = qdr::make<QdrSystemButton>(nullptr, nullptr, true);
    w3->setVisible(false);
    EXPECT_FALSE(w3->get_visible());
    EXPECT_FALSE(settings()[3].get<bool>());
    EXPECT_FALSE(onDisk()["windowSettings"][3].get<bool>());
    EXPECT_TRUE(w3->toggleButton->get_toggled());
    EXPECT_DOUBLE_EQ(w3->toggleButton->get_alpha(), 0.3);
    w3->toggleVisible();
    EXPECT_TRUE(settings()[3].get<bool>());
    EXPECT_FALSE(w3->toggleButton->get_toggled());

    // The next window with index 3 (a later run) starts hidden when so saved.
    w3->setVisible(false);
    // Setting the counter back gives the new window index 3 again, so it reads the entry just
    // saved as false.
    qdr::Window::WINDOW_AMOUNT = 3;
    EXPECT_FALSE(qdr::make<qdr::Window>("Again")->get_visible());
}

// Only a real true at the window's index shows it: numbers, null and a missing entry all count as
// hidden. A value that is no array at all is replaced by a fresh one, so that window starts shown.
// In every case the settings are an array afterwards.
TEST_F(WindowTest, ForeignSettingsAreReadSafely) {
    struct Case {
        const char* name;
        nlohmann::json value;
        bool shown; // window 1
    };
    const Case cases[] = {
        {"not an array", "yes", true},
        {"number entries", nlohmann::json::array({1, 1, 1}), false},
        {"too short", nlohmann::json::array({true}), false},
        {"null entry", nlohmann::json::array({true, nullptr}), false},
        {"bool entries", nlohmann::json::array({false, true}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings() = c.value;
        // Gives the window index 1 in every round, so the second array element is the one that
        // matters.
        qdr::Window::WINDOW_AMOUNT = 1;
        qdr::Ref<qdr::Window> w = qdr::make<qdr::Window>("W");
        EXPECT_EQ(w->get_visible(), c.shown);
        EXPECT_TRUE(settings().is_array());
    }
}

TEST_F(WindowTest, WithoutASaveSlotWindowsStartShownAndSaveNothing) {
    // With the save destroyed there is nowhere to read or write, so visibility changes apply to
    // the window alone.
    QdrG::save->destroy();
    qdr::Ref<qdr::Window> w = qdr::make<qdr::Window>("W");
    EXPECT_TRUE(w->get_visible());
    w->setVisible(false);
    EXPECT_FALSE(w->get_visible());
    w->setVisible(true);
    // A slot erased after the window was made gets its settings anew.
    ASSERT_TRUE(QdrG::save->bind("debug-overlay-test"));
    // Erasing removes the settings the window would write to. The next visibility change has to
    // build the array again before storing its own entry, or the write would have no array to go
    // into.
    QdrG::save->erase();
    w->setVisible(false);
    ASSERT_TRUE(settings().is_array());
    EXPECT_FALSE(settings()[static_cast<std::size_t>(w->get_id())].get<bool>());
}

// Both calls would normally reorder the window within its parent, so they have to cope with having
// none.
TEST_F(WindowTest, SetVisibleWithoutAParentPlacesNothing) {
    qdr::Ref<qdr::Window> w = qdr::make<qdr::Window>("Alone", nullptr, 100, 50, true, std::nullopt, true);
    w->setVisible(true);
    w->putOnTop();
    EXPECT_EQ(w->get_parent(), nullptr);
}

} // namespace
