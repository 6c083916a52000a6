#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "engine/QdrBasic.h"

#include <vector>

namespace qdr {

/// Engine objects outside any state, updated and drawn every frame before the current state: the timer
/// manager, the tween manager and, once the game sets up physics, the physics space.
class PluginFrontEnd : public QdrRefCounted {
public:
    PluginFrontEnd() = default;
    // Makes the timer manager and then the tween manager, publishes them as the global managers and
    // lists them in that order.
    void construct();

    std::vector<Ref<QdrBasic>> list;

    // Appends the plugin unless one of the same simple class name is listed; returns it either way.
    template <class T> Ref<T> add(const Ref<T>& plugin) {
        if (plugin && !hasClassOf(*plugin)) {
            list.push_back(plugin);
        }
        return plugin;
    }
    // The first plugin that is an instance of the class (subclasses included), or null.
    Ref<QdrBasic> get(const QdrClass* objectClass) const;
    // Removes the last entry that is the plugin itself; returns the plugin.
    Ref<QdrBasic> remove(const Ref<QdrBasic>& plugin);
    bool removeType(const QdrClass* objectClass);
    void update(double elapsed);
    void draw();

private:
    bool hasClassOf(const QdrBasic& plugin) const;
};

} // namespace qdr
