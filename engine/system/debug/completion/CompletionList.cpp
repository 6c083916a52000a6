/*
 * Filters, ranks and shows completion items in a fixed set of rows, driven by key presses on the
 * stage. show stores the full list and sets an empty filter; each new filter value goes through
 * filterItems and sortItems into setItems, which resets the selection and redraws the rows. The
 * lower and upper visible indices mark the part of the items that the rows display. A filter that
 * matches nothing closes the list, and closing itself resets the filter, so these two paths can
 * nest.
 */
#include "engine/system/debug/completion/CompletionList.h"

#include "core/QdrClass.h"
#include "platform/display/Stage.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/system/Lib.h"

#include <algorithm>

using platform::KeyboardEvent;

namespace {

// Changes only A to Z; the bytes of multi-byte UTF-8 characters lie outside that range and pass
// through unchanged.
std::string lowerAscii(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return s;
}

} // namespace

namespace qdr {

CompletionList::~CompletionList() {
    if (_keyStage) {
        _keyStage->removeEventListener(KeyboardEvent::KEY_DOWN, this, &CompletionList::onKeyDown);
    }
}

void CompletionList::construct(std::int32_t capacity) {
    capacity = std::max(capacity, 1);
    selectedIndex = 0;
    lowerVisibleIndex = 0;
    upperVisibleIndex = 0;
    entries.clear();
    set_visible(false);
    upperVisibleIndex = capacity - 1;
    // The scroll bar and setY both depend on this height, so it is set before createScrollBar.
    // Five rows of 20 give 100.
    actualHeight = capacity * CompletionListEntry::HEIGHT;
    createPopupEntries(capacity);
    createScrollBar();
    updateSelectedItem();
    _keyStage = &platform::Lib::stage();
    _keyStage->addEventListener(KeyboardEvent::KEY_DOWN, this, &CompletionList::onKeyDown);
}

const QdrClass* CompletionList::get_qdrClass() const {
    return QdrClass::of<CompletionList>();
}

void CompletionList::show(double x_, const std::vector<std::string>& items_) {
    // Must precede the filter: an empty list closes itself while being filtered, and showing it
    // afterwards would undo that.
    set_visible(true);
    set_x(x_);
    originalItems = items_;
    set_filter(std::string());
    updateEntries();
}

void CompletionList::setY(double y_) {
    // The argument is the bottom edge, so the list opens upwards: for 300 and a height of 100 it
    // is placed at 200.
    set_y(y_ - actualHeight);
}

void CompletionList::close() {
    set_visible(false);
    if (_closing) {
        return;
    }
    _closing = true;
    // Going back to null makes the empty filter of the next show count as a change, so the new
    // items are filtered and displayed.
    set_filter(std::nullopt);
    _closing = false;
    if (closed) {
        // Called through a copy, so the callback may replace or clear the member while it runs.
        std::function<void()> callback = closed;
        callback();
    }
}

void CompletionList::createPopupEntries(std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        Ref<CompletionListEntry> entry = qdr::make<CompletionListEntry>();
        entries.push_back(entry);
        addChild(entry);
        entry->set_y(CompletionListEntry::HEIGHT * i);
    }
}

void CompletionList::createScrollBar() {
    scrollBar = qdr::make<CompletionListScrollBar>(CompletionListEntry::WIDTH, 0, 5, actualHeight);
    addChild(scrollBar);
}

void CompletionList::onKeyDown(KeyboardEvent& e) {
    if (!get_visible()) {
        return;
    }
    // A callback may drop the last outside reference to the list; this one keeps it alive until
    // the handler returns.
    const auto keep = qdr::keepAlive(this);
    switch (e.keyCode) {
    case 13:
        if (completed) {
            std::function<void(const Item&)> callback = completed;
            // The item is read before close, which refilters the list and puts the selection back
            // to 0.
            callback(itemAt(selectedIndex));
        }
        close();
        break;
    case 27:
        close();
        break;
    case 38:
        updateIndices(-1);
        updateEntries();
        break;
    case 40:
        updateIndices(1);
        updateEntries();
        break;
    default:
        updateEntries();
        break;
    }
}

// Moves the selection and shifts the visible part only when the selection leaves it. With 4 rows
// over 10 items and rows 0 to 3 showing, a step from item 3 to 4 makes it 1 to 4.
void CompletionList::updateIndices(std::int32_t step) {
    selectedIndex = bound(selectedIndex + step);
    if (lowerVisibleIndex <= selectedIndex && selectedIndex <= upperVisibleIndex) {
        return;
    }
    lowerVisibleIndex = bound(lowerVisibleIndex + step);
    upperVisibleIndex = bound(upperVisibleIndex + step);
    if (upperVisibleIndex - lowerVisibleIndex == itemCount()) {
        return;
    }
    // If clamping squeezed the range at one end, it is widened again to the row count. A step of 5
    // from 4 to 7 among 10 items clamps both ends to 9, and the lower one is then set to 6.
    if (lowerVisibleIndex == 0) {
        upperVisibleIndex = rowCount() - 1;
        return;
    }
    if (upperVisibleIndex == itemCount() - 1) {
        lowerVisibleIndex = itemCount() - rowCount();
    }
}

std::int32_t CompletionList::bound(std::int32_t index) const {
    // An empty list gives -1, which itemAt answers with null.
    return std::min(std::max(index, 0), itemCount() - 1);
}

void CompletionList::updateEntries() {
    updateLabels();
    updateSelectedItem();
    scrollBar->updateHandle(lowerVisibleIndex, itemCount(), rowCount());
}

void CompletionList::updateLabels() {
    for (std::int32_t i = 0; i < rowCount(); ++i) {
        // Rows past the last item get an empty text, which wipes labels left from a longer list.
        entries[static_cast<std::size_t>(i)]->setItem(itemAt(lowerVisibleIndex + i).value_or(std::string()));
    }
}

void CompletionList::updateSelectedItem() {
    for (const Ref<CompletionListEntry>& entry : entries) {
        entry->set_selected(false);
    }
    // The highlight belongs to a row, not an item: item 6 with the first visible item 4 is row 2.
    const std::int32_t row = selectedIndex - lowerVisibleIndex;
    if (row >= 0 && row < rowCount()) {
        entries[static_cast<std::size_t>(row)]->set_selected(true);
    }
    // Runs on each refresh, even when the same item is still selected, so the callback must cope
    // with repeats.
    if (selectionChanged) {
        std::function<void(const Item&)> callback = selectionChanged;
        callback(itemAt(selectedIndex));
    }
}

void CompletionList::setItems(const std::optional<std::vector<std::string>>& items_) {
    if (!items_) {
        return;
    }
    // Kept apart from the list: closing may filter again and replace `items` meanwhile.
    std::vector<std::string> next = *items_;
    if (next.empty()) {
        close();
    }
    items = std::move(next);
    selectedIndex = 0;
    lowerVisibleIndex = 0;
    upperVisibleIndex = rowCount() - 1;
    updateEntries();
}

std::vector<std::string> CompletionList::filterItems(const std::optional<std::string>& filter_) const {
    const std::string f = filter_.value_or(std::string());
    const std::string needle = lowerAscii(f);
    std::vector<std::string> kept;
    if (originalItems) {
        for (const std::string& item : *originalItems) {
            // An empty filter is found in every string, so it keeps all items.
            if (lowerAscii(item).find(needle) != std::string::npos) {
                kept.push_back(item);
            }
        }
    }
    sortItems(f, kept);
    return kept;
}

std::vector<std::string>& CompletionList::sortItems(const std::string& filter_,
                                                    std::vector<std::string>& items_) const {
    if (filter_.empty()) {
        return items_;
    }
    // Higher rank first, then the shorter item.
    std::stable_sort(items_.begin(), items_.end(), [&](const std::string& a, const std::string& b) {
        const std::int32_t sa = startsWithExt(a, filter_);
        const std::int32_t sb = startsWithExt(b, filter_);
        if (sa != sb) {
            return sa > sb;
        }
        return a.size() < b.size();
    });
    return items_;
}

// Ranks 2 for a direct prefix, 1 for a prefix after leading underscores and 0 otherwise, with case
// compared exactly.
std::int32_t CompletionList::startsWithExt(const std::string& text, const std::string& start) const {
    if (text.starts_with(start)) {
        return 2;
    }
    const std::size_t first = text.find_first_not_of('_');
    const std::string stripped = first == std::string::npos ? std::string() : text.substr(first);
    return stripped.starts_with(start) ? 1 : 0;
}

const std::optional<std::string>& CompletionList::set_filter(const std::optional<std::string>& value) {
    if (value == _filter) {
        return _filter;
    }
    // A copy: the argument may be the stored filter that a nested close replaces.
    const std::optional<std::string> next = value;
    setItems(filterItems(next));
    // Stored last, because a close inside setItems sets the filter to null and the requested value
    // has to win.
    _filter = next;
    return _filter;
}

CompletionList::Item CompletionList::itemAt(std::int32_t index) const {
    if (!items || index < 0 || index >= itemCount()) {
        return std::nullopt;
    }
    return (*items)[static_cast<std::size_t>(index)];
}

} // namespace qdr
