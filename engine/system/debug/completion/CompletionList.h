#pragma once

#include "core/Ref.h"
#include "engine/system/debug/completion/CompletionListEntry.h"
#include "engine/system/debug/completion/CompletionListScrollBar.h"
#include "platform/display/Sprite.h"
#include "platform/events/Event.h"
#include "platform/events/KeyboardEvent.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QdrClass;
namespace platform {
class Stage;
}

namespace qdr {

/// The pop-up that offers completions while a command is typed: a fixed number of rows showing the items
/// that match the filter, best first, one highlighted, with a scroll bar. Up and Down move the highlight,
/// Enter hands the highlighted item to `completed` and closes, Escape closes.
class CompletionList : public platform::Sprite {
public:
    using Item = std::optional<std::string>;

    CompletionList() = default;
    ~CompletionList() override;
    // A capacity below 1 counts as 1 (the first row is always highlighted).
    void construct(std::int32_t capacity = 1);
    const QdrClass* get_qdrClass() const override;

    virtual void show(double x_, const std::vector<std::string>& items_);
    virtual void setY(double y_);
    virtual void close();
    virtual void createPopupEntries(std::int32_t count);
    virtual void createScrollBar();
    virtual void onKeyDown(platform::KeyboardEvent& e);
    virtual void updateIndices(std::int32_t step);
    virtual std::int32_t bound(std::int32_t index) const;
    virtual void updateEntries();
    virtual void updateLabels();
    virtual void updateSelectedItem();
    virtual void setItems(const std::optional<std::vector<std::string>>& items_);
    virtual std::vector<std::string> filterItems(const std::optional<std::string>& filter_) const;
    virtual std::vector<std::string>& sortItems(const std::string& filter_,
                                                std::vector<std::string>& items_) const;
    virtual std::int32_t startsWithExt(const std::string& text, const std::string& start) const;
    const std::optional<std::string>& get_filter() const noexcept { return _filter; }
    virtual const std::optional<std::string>& set_filter(const std::optional<std::string>& value);

    std::function<void(const Item&)> completed;
    std::function<void(const Item&)> selectionChanged;
    std::function<void()> closed;
    std::optional<std::vector<std::string>> items;
    std::vector<Ref<CompletionListEntry>> entries;
    std::optional<std::vector<std::string>> originalItems;
    std::int32_t selectedIndex = 0;
    std::int32_t lowerVisibleIndex = 0;
    std::int32_t upperVisibleIndex = 0;
    Ref<CompletionListScrollBar> scrollBar;
    std::int32_t actualHeight = 0;

private:
    std::int32_t itemCount() const { return items ? static_cast<std::int32_t>(items->size()) : 0; }
    std::int32_t rowCount() const { return static_cast<std::int32_t>(entries.size()); }
    // The item at `index`, or null past either end.
    Item itemAt(std::int32_t index) const;

    std::optional<std::string> _filter;
    // Closing sets the filter, which may close again: the inner close only hides.
    bool _closing = false;
    platform::Stage* _keyStage = nullptr;
};

} // namespace qdr
