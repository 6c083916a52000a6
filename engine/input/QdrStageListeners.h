#pragma once

#include "core/Ref.h"
#include "platform/display/Stage.h"
#include "platform/events/EventDispatcher.h"
#include "platform/system/Lib.h"

#include <string>
#include <utility>
#include <vector>

/// The stage listeners of one input manager, removed together (on destroy, or when the owner goes, so no
/// listener outlives the object it calls). Holds the stage while any listener is registered.
class QdrStageListeners {
public:
    QdrStageListeners() = default;
    ~QdrStageListeners() { clear(); }
    QdrStageListeners(const QdrStageListeners&) = delete;
    QdrStageListeners& operator=(const QdrStageListeners&) = delete;

    // `method` takes platform::Event& or an event class (typed, see EventDispatcher).
    template <class T, class E> void add(const char* type, T* obj, void (T::*method)(E&)) {
        if (!_stage) {
            _stage = qdr::self(&platform::Lib::stage());
        }
        _keys.emplace_back(type, _stage->addEventListener(type, obj, method));
    }
    void clear() {
        if (_stage) {
            for (const auto& [type, key] : _keys) {
                _stage->removeEventListener(type, key);
            }
        }
        _keys.clear();
        _stage = nullptr;
    }

private:
    qdr::Ref<platform::Stage> _stage;
    std::vector<std::pair<std::string, platform::ListenerKey>> _keys;
};
