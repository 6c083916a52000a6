/*
 * Drives a completion popup the way a user would and reads back its rows, highlight and scroll
 * bar. A list is built with a fixed row capacity, filled through show() or narrowed with
 * set_filter(), and then steered by key events sent to the stage, since the list listens there
 * itself. The items form a longer sequence behind the rows: selectedIndex counts items, while
 * lowerVisibleIndex and upperVisibleIndex mark the slice on display. Callbacks set on the list
 * report closing, completion and selection changes, and the tests count or record them.
 */
#include "engine/system/debug/completion/CompletionList.h"

#include "platform/events/KeyboardEvent.h"
#include "tests/support/DebugFixture.h"

namespace {

using platform::KeyboardEvent;

constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr int kUp = 38;
constexpr int kDown = 40;

class CompletionListTest : public DebugFixture {
protected:
    // Sends a press without a matching release, so the list has to react to the press alone. The
    // event carries no reference to a list; it reaches one through the stage listener, which is
    // also why a hidden or dead list can be tested with the same call.
    static void key(int code) {
        KeyboardEvent e(KeyboardEvent::KEY_DOWN, code, 0);
        stage().dispatchEvent(e);
    }
    // The number in each text equals the item's index, so a label shows directly how far the list
    // has scrolled: "item1" in the first row means an offset of 1.
    static std::vector<std::string> numbered(int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) {
            out.push_back("item" + std::to_string(i));
        }
        return out;
    }
    // Reads each row, blank ones too, so the result is as long as the row capacity and not as the
    // item list.
    static std::vector<std::string> labels(const qdr::CompletionList& list) {
        std::vector<std::string> out;
        for (const qdr::Ref<qdr::CompletionListEntry>& e : list.entries) {
            out.push_back(e->label->get_text());
        }
        return out;
    }
    // Gives the position within the visible rows, not the item index: with items 12 to 19 on
    // display and item 19 selected it returns 7. It returns -1 when no row is highlighted. A
    // second highlighted row fails the test but does not stop the loop, so the last one found is
    // returned.
    static int highlightedRow(const qdr::CompletionList& list) {
        int row = -1;
        for (std::size_t i = 0; i < list.entries.size(); ++i) {
            if (list.entries[i]->get_selected()) {
                EXPECT_EQ(row, -1) << "two rows highlighted";
                row = static_cast<int>(i);
            }
        }
        return row;
    }
};

TEST_F(CompletionListTest, ConstructionBuildsRowsAndBar) {
    qdr::Ref<qdr::CompletionList> list = qdr::make<qdr::CompletionList>(3);
    EXPECT_FALSE(list->get_visible());
    ASSERT_EQ(list->entries.size(), 3U);
    EXPECT_EQ(list->actualHeight, 60);
    // The visible range is set up before there are items: 3 rows give indices 0 to 2, and 3 rows
    // of 20 pixels give the height of 60.
    EXPECT_EQ(list->upperVisibleIndex, 2);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list->entries[i]->get_y(), 20.0 * static_cast<double>(i));
        EXPECT_EQ(list->entries[i]->label->get_x(), 4);
        // The first row is highlighted from the start, before any show(). The two bitmaps are
        // static members of the entry class, so rows share them and a highlight change means
        // switching bitmaps.
        EXPECT_EQ(list->entries[i]->background->get_bitmapData(),
                  i == 0 ? qdr::CompletionListEntry::highlightBitmapData
                         : qdr::CompletionListEntry::normalBitmapData);
    }
    // The cast makes both sides unsigned; a colour with full alpha has its top bit set and would
    // be negative as a signed 32-bit number.
    EXPECT_EQ(static_cast<std::uint32_t>(qdr::CompletionListEntry::normalBitmapData->getPixel32(3, 3)),
              0xFF5F5F5Fu);
    EXPECT_EQ(list->scrollBar->get_x(), 150);
    // The rows take 150 pixels and the bar, placed at their right edge, adds 5.
    EXPECT_EQ(list->get_width(), 155);
    EXPECT_EQ(list->get_height(), 60);
    // setY() takes the position of the bottom edge: 100 minus the height of 60 leaves the top at
    // 40.
    list->setY(100);
    EXPECT_EQ(list->get_y(), 40);
    // A capacity below one still gives the one row the list highlights.
    EXPECT_EQ(qdr::make<qdr::CompletionList>(0)->entries.size(), 1U);
}

TEST_F(CompletionListTest, DownScrollsOneRowAtATimeAndStopsAtTheEnd) {
    qdr::Ref<qdr::CompletionList> list = qdr::make<qdr::CompletionList>(8);
    list->show(10, numbered(20));
    EXPECT_EQ(list->get_x(), 10);
    // The bar is 8 rows of 20, so 160 pixels high, and the handle covers the visible share: 160 *
    // 8 / 20 = 64.
    EXPECT_EQ(list->scrollBar->handle->get_scaleY(), 64);
    // Seven presses bring the highlight from row 0 to row 7, the last one, without scrolling. The
    // eighth press then has to move the window instead of the highlight.
    for (int i = 0; i < 7; ++i) {
        key(kDown);
    }
    EXPECT_EQ(list->lowerVisibleIndex, 0);
    EXPECT_EQ(highlightedRow(*list), 7);
    key(kDown);
    EXPECT_EQ(list->selectedIndex, 8);
    EXPECT_EQ(list->lowerVisibleIndex, 1);
    EXPECT_EQ(list->upperVisibleIndex, 8);
    EXPECT_EQ(labels(*list).front(), "item1");
    // One hidden item out of 20 above the window moves the handle by 160 / 20 = 8 pixels.
    EXPECT_EQ(list->scrollBar->handle->get_y(), 8);
    // Far more presses than the 11 items left below index 8; the surplus must neither run past the
    // end nor wrap to the top.
    for (int i = 0; i < 30; ++i) {
        key(kDown);
    }
    EXPECT_EQ(list->selectedIndex, 19);
    EXPECT_EQ(list->lowerVisibleIndex, 12);
    EXPECT_EQ(list->upperVisibleIndex, 19);
    EXPECT_EQ(labels(*list).back(), "item19");
    EXPECT_EQ(highlightedRow(*list), 7);
    // 12 hidden items above give 12 * 8 = 96, and 96 plus the handle's 64 is exactly the bar's
    // 160.
    EXPECT_EQ(list->scrollBar->handle->get_y(), 96);
    // And back up to the top.
    for (int i = 0; i < 30; ++i) {
        key(kUp);
    }
    // 19 of the 30 presses are enough to get here; the others must leave the first item selected.
    EXPECT_EQ(list->selectedIndex, 0);
    EXPECT_EQ(list->lowerVisibleIndex, 0);
    EXPECT_EQ(list->upperVisibleIndex, 7);
    EXPECT_EQ(highlightedRow(*list), 0);
}

TEST_F(CompletionListTest, FewerItemsThanRows) {
    qdr::Ref<qdr::CompletionList> list = qdr::make<qdr::CompletionList>(5);
    list->show(0, {"a", "b"});
    EXPECT_EQ(labels(*list), (std::vector<std::string>{"a", "b", "", "", ""}));
    key(kDown);
    key(kDown);
    key(kDown);
    // Three presses stop at index 1, since the limit is the last item and not the last row; the
    // blank rows cannot be selected.
    EXPECT_EQ(list->selectedIndex, 1);
    EXPECT_EQ(highlightedRow(*list), 1);
    // The visible share is capped at the whole bar, 5 rows * 20 = 100, although there are more
    // rows than items.
    EXPECT_EQ(list->scrollBar->handle->get_scaleY(), 100);
    EXPECT_EQ(list->scrollBar->handle->get_y(), 0);
}

TEST_F(CompletionListTest, FilterIgnoresCaseAndRankingDoesNot) {
    qdr::Ref<qdr::CompletionList> list = qdr::make<qdr::CompletionList>(4);
    list->show(0, {"_foo", "bar_fo", "foo", "Foo", "baz"});
    EXPECT_EQ(*list->items, (std::vector<std::string>{"_foo", "bar_fo", "foo", "Foo", "baz"}));
    list->set_filter(std::string("fo"));
    // "baz" drops out because it lacks "fo" in either case. The rest are sorted by rank: "foo" 2,
    // "_foo" 1, then "Foo" and "bar_fo" with 0. Those last two do not keep the order in which
    // show() received them.
    EXPECT_EQ(*list->items, (std::vector<std::string>{"foo", "_foo", "Foo", "bar_fo"}));
    EXPECT_EQ(labels(*list), (std::vector<std::string>{"foo", "_foo", "Foo", "bar_fo"}));
    struct Rank {
        const char* text;
        const char* start;
        int rank;
    };
    // Rank 2 is a direct, case-sensitive start, rank 1 a start after leading underscores, and 0
    // anything else. "_x" against "_" gives 2 because the direct start counts before underscores
    // are skipped, and a text of underscores alone must end the skipping without a match.
    for (Rank r : {Rank{"foo", "fo", 2}, Rank{"__foo", "fo", 1}, Rank{"Foo", "fo", 0}, Rank{"___", "fo", 0},
                   Rank{"_x", "_", 2}, Rank{"", "", 2}}) {
        EXPECT_EQ(list->startsWithExt(r.text, r.start), r.rank) << r.text;
    }
}

TEST_F(CompletionListTest, EqualFilterKeepsItemsUntilClosed) {
    qdr::Ref<qdr::CompletionList> list = qdr::make<qdr::CompletionList>(4);
    list->show(0, {"one", "two"});
    // The filter has not changed since the first call, so the new candidates are not taken over.
    // close() empties the filter, which is why the same call works afterwards.
    list->show(0, {"three"});
    EXPECT_EQ(*list->items, (std::vector<std::string>{"one", "two"}));
    list->close();
    EXPECT_FALSE(list->get_filter().has_value());
    list->show(0, {"three"});
    EXPECT_EQ(*list->items, (std::vector<std::string>{"three"}));
}

TEST_F(CompletionListTest, EnterAndEscape) {
    qdr::Ref<qdr::CompletionList> list = qdr::make<qdr::CompletionList>(4);
    int closedCount = 0;
    std::vector<std::optional<std::string>> done;
    list->closed = [&] { ++closedCount; };
    list->show(0, {"alpha", "beta"});
    // Enter without `completed` only closes.
    key(kEnter);
    EXPECT_FALSE(list->get_visible());
    EXPECT_EQ(closedCount, 1);
    // Keys do nothing while hidden.
    key(kEnter);
    EXPECT_EQ(closedCount, 1);

    list->completed = [&](const std::optional<std::string>& item) { done.push_back(item); };
    list->show(0, {"alpha", "beta"});
    // Showing the list again starts with the first item selected, so a single press reaches
    // "beta".
    key(kDown);
    key(kEnter);
    EXPECT_EQ(done, (std::vector<std::optional<std::string>>{"beta"}));
    // Enter with a callback set still closes the list, which raises the count from 1 to 2.
    EXPECT_EQ(closedCount, 2);
    list->show(0, {"alpha"});
    key(kEscape);
    EXPECT_FALSE(list->get_visible());
    EXPECT_EQ(closedCount, 3);
    // Escape closes without completing, so the one entry from the earlier Enter stays alone.
    EXPECT_EQ(done.size(), 1U);
}

TEST_F(CompletionListTest, EmptyResultClosesAndReportsNothingSelected) {
    qdr::Ref<qdr::CompletionList> list = qdr::make<qdr::CompletionList>(3);
    std::vector<std::optional<std::string>> changes;
    int closedCount = 0;
    list->closed = [&] { ++closedCount; };
    list->show(0, {"alpha", "beta"});
    // Set after show(), so that the record holds just the changes caused by the filter.
    list->selectionChanged = [&](const std::optional<std::string>& item) { changes.push_back(item); };
    list->set_filter(std::string("zzz"));
    EXPECT_FALSE(list->get_visible());
    EXPECT_EQ(closedCount, 1);
    EXPECT_TRUE(list->items->empty());
    EXPECT_EQ(labels(*list), (std::vector<std::string>{"", "", ""}));
    // The highlight stays on the first row even when that row is blank; the missing selection
    // shows in the callback's empty value instead.
    EXPECT_EQ(highlightedRow(*list), 0);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), std::nullopt);
    // Without items there is no share to compute, and the handle fills the bar: 3 rows * 20 = 60.
    EXPECT_EQ(list->scrollBar->handle->get_scaleY(), 60);
    // Enter on the empty list is ignored while hidden; shown again, it completes with nothing.
    std::vector<std::optional<std::string>> done;
    list->completed = [&](const std::optional<std::string>& item) { done.push_back(item); };
    // Makes the list visible directly, because show() with an empty result would close it again.
    list->set_visible(true);
    key(kDown);
    // The last index of an empty list is 0 - 1 = -1, and Down must not move past that to 0.
    EXPECT_EQ(list->selectedIndex, -1);
    key(kEnter);
    EXPECT_EQ(done, (std::vector<std::optional<std::string>>{std::nullopt}));
}

TEST_F(CompletionListTest, EmptyCandidatesWithAStoredFilterCloseWithoutLooping) {
    qdr::Ref<qdr::CompletionList> list = qdr::make<qdr::CompletionList>(2);
    int closedCount = 0;
    list->closed = [&] { ++closedCount; };
    // Closing empties the filter, and an empty result closes the list, so the two could call each
    // other forever; reaching the end of this test shows that they stop.
    list->show(0, {});
    EXPECT_FALSE(list->get_visible());
    list->set_filter(std::string("x"));
    list->close();
    EXPECT_FALSE(list->get_visible());
    EXPECT_TRUE(list->items->empty());
    EXPECT_FALSE(list->get_filter().has_value());
    // A lower bound, since the number of notifications for one close is not part of what is
    // tested.
    EXPECT_GE(closedCount, 2);
}

TEST_F(CompletionListTest, LongItemsAreCutAtTheRowWidth) {
    qdr::Ref<qdr::CompletionList> list = qdr::make<qdr::CompletionList>(1);
    list->show(0, {std::string(80, 'W')});
    // The label keeps the row's 150 pixels however long the text is; with automatic sizing it
    // would grow across the scroll bar.
    EXPECT_EQ(list->entries[0]->label->get_width(), 150);
    EXPECT_EQ(list->entries[0]->label->get_autoSize(), "none");
}

TEST_F(CompletionListTest, ListThatDiesLeavesNoKeyListener) {
    { qdr::make<qdr::CompletionList>(2); }
    // The temporary reference in the block above was the sole owner, so the list is gone here. A
    // listener left behind would be called by the next key on a destroyed object.
    EXPECT_FALSE(stage().hasEventListener(KeyboardEvent::KEY_DOWN));
    key(kDown);
}

} // namespace
