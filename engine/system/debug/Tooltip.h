#pragma once

#include "core/Ref.h"
#include "engine/system/debug/TooltipOverlay.h"
#include "platform/display/Sprite.h"

#include <string>
#include <vector>

namespace qdr {

/// The registry of the overlay's tooltips: every new box goes into one shared container; boxes are removed
/// again by owner, the oldest first.
class Tooltip {
public:
    Tooltip() = delete;

    static void init(const Ref<platform::Sprite>& Container);
    // Without a container (init not yet called) no box is made.
    static void add(const Ref<platform::Sprite>& Target, const std::string& Text);
    static bool remove(const platform::Sprite* Target);
    // Drops every registered box and the container (between runs and tests).
    static void reset();

    static std::vector<Ref<TooltipOverlay>>& get_tooltips() { return tooltips(); }
    static const Ref<platform::Sprite>& get_container() { return container(); }

private:
    static std::vector<Ref<TooltipOverlay>>& tooltips();
    static Ref<platform::Sprite>& container();
};

} // namespace qdr
