/*
 * Keeps the list of plugins and steps and draws them in list order. construct fills it with the
 * timer and tween managers, which other code also reaches through their global slots. Lookup and
 * removal by type use class membership, while the duplicate test behind add compares short class
 * names, so a subclass with another name can be listed beside its base.
 */
#include "engine/system/frontEnds/PluginFrontEnd.h"

#include "core/QdrClass.h"
#include "engine/system/frontEnds/FrontEndUtil.h"
#include "engine/tweens/QdrTween.h"
#include "engine/tweens/QdrTweenManager.h"
#include "engine/util/QdrTimer.h"
#include "engine/util/QdrTimerManager.h"

namespace qdr {

void PluginFrontEnd::construct() {
    list.clear();
    Ref<QdrTimerManager> timers = qdr::make<QdrTimerManager>();
    QdrTimer::globalManager() = timers;
    add(timers);
    Ref<QdrTweenManager> tweens = qdr::make<QdrTweenManager>();
    QdrTween::globalManager() = tweens;
    add(tweens);
}

Ref<QdrBasic> PluginFrontEnd::get(const QdrClass* objectClass) const {
    if (!objectClass) {
        return nullptr;
    }
    for (const Ref<QdrBasic>& plugin : list) {
        if (plugin && objectClass->isInstance(plugin.get())) {
            return plugin;
        }
    }
    return nullptr;
}

Ref<QdrBasic> PluginFrontEnd::remove(const Ref<QdrBasic>& plugin) {
    for (std::size_t i = list.size(); i-- > 0;) {
        if (list[i] == plugin) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    return plugin;
}

bool PluginFrontEnd::removeType(const QdrClass* objectClass) {
    bool removed = false;
    if (!objectClass) {
        return false;
    }
    // Walks backwards so that an erase shifts only entries already checked: after removing index
    // 2, the old index 3 moves to 2 and the next turn looks at 1.
    for (std::size_t i = list.size(); i-- > 0;) {
        if (list[i] && objectClass->isInstance(list[i].get())) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        }
    }
    return removed;
}

void PluginFrontEnd::update(double elapsed) {
    // Reads the size each turn, so a plugin added by another plugin's update is stepped in this
    // same pass.
    for (std::size_t i = 0; i < list.size(); ++i) {
        Ref<QdrBasic> plugin = list[i];
        if (plugin && plugin->get_exists() && plugin->get_active()) {
            plugin->update(elapsed);
        }
    }
}

void PluginFrontEnd::draw() {
    for (std::size_t i = 0; i < list.size(); ++i) {
        Ref<QdrBasic> plugin = list[i];
        // Drawing asks for visible where update asks for active, so an inactive plugin can still
        // be drawn.
        if (plugin && plugin->get_exists() && plugin->get_visible()) {
            plugin->draw();
        }
    }
}

bool PluginFrontEnd::hasClassOf(const QdrBasic& plugin) const {
    for (const Ref<QdrBasic>& p : list) {
        if (p && frontEndSameSimpleName(*p, plugin)) {
            return true;
        }
    }
    return false;
}

} // namespace qdr
