#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "engine/input/IQdrInputManager.h"

#include <vector>

namespace qdr {

/// The ordered list of input managers the game object updates once per step and tells about focus
/// changes, state switches and resets.
class InputFrontEnd : public QdrRefCounted {
public:
    InputFrontEnd() = default;
    void construct() {}

    std::vector<Ref<IQdrInputManager>> list;
    bool resetOnStateSwitch = true;

    // Appends the manager unless one of the same simple class name is listed; returns it either way.
    template <class T> Ref<T> add(const Ref<T>& manager) {
        if (manager && !hasClassOf(*manager)) {
            list.push_back(manager);
        }
        return manager;
    }
    void reset();
    void update();
    void onFocus();
    void onFocusLost();
    void onStateSwitch();
    void destroy();

private:
    bool hasClassOf(const IQdrInputManager& manager) const;
};

} // namespace qdr
