/*
 * Tracks the overlay's tooltip boxes in a list and shows them in one container sprite, both held
 * in static slots; `init` has to come before `add`, and `remove` or `reset` destroys the boxes.
 */
#include "engine/system/debug/Tooltip.h"

#include "engine/system/QdrStaticSlot.h"
namespace qdr {

void Tooltip::init(const Ref<platform::Sprite>& Container) {
    container() = Container;
}

void Tooltip::add(const Ref<platform::Sprite>& Target, const std::string& Text) {
    if (!container()) {
        return;
    }
    Ref<TooltipOverlay> box = qdr::make<TooltipOverlay>(Target, Text);
    container()->addChild(box);
    tooltips().push_back(box);
}

// Takes off one box per call: a target added twice needs two calls. False means that no box has
// this owner.
bool Tooltip::remove(const platform::Sprite* Target) {
    std::vector<Ref<TooltipOverlay>>& list = tooltips();
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n && i < list.size(); ++i) {
        // A counted copy, not a reference into the list: the erase below drops the list's hold,
        // and the box must live through `destroy`.
        Ref<TooltipOverlay> box = list[i];
        if (!box) {
            continue;
        }
        if (box->owner.get() == Target) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            box->destroy();
            return true;
        }
    }
    return false;
}

void Tooltip::reset() {
    for (const Ref<TooltipOverlay>& box : tooltips()) {
        if (box) {
            box->destroy();
        }
    }
    tooltips().clear();
    container() = nullptr;
}

} // namespace qdr

namespace {
// Both slots default to empty. A registry reset assigns that default and so releases the boxes
// without calling `destroy`, unlike `Tooltip::reset`.
QDR_STATE_SLOT QdrStaticSlot<std::vector<qdr::Ref<qdr::TooltipOverlay>>> tooltipList{"Tooltip::tooltips"};
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<platform::Sprite>> tooltipContainer{"Tooltip::container"};
} // namespace

namespace qdr {

std::vector<Ref<TooltipOverlay>>& Tooltip::tooltips() {
    return tooltipList.value;
}

Ref<platform::Sprite>& Tooltip::container() {
    return tooltipContainer.value;
}

} // namespace qdr
