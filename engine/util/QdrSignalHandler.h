#pragma once

#include "core/QdrRefCounted.h"
#include "engine/util/IQdrDestroyable.h"
#include "engine/util/QdrListener.h"

/// One registration with a signal.
template <class... Args> class QdrSignalHandler : public QdrRefCounted, public IQdrDestroyable {
public:
    void construct(QdrListener<Args...> listenerValue, bool once) {
        listener = std::move(listenerValue);
        dispatchOnce = once;
    }

    // Drops the listener; `dispatchOnce` is kept.
    void destroy() override { listener = nullptr; }

    // Null once the handler is destroyed.
    QdrListener<Args...> listener;
    // Registered with addOnce.
    bool dispatchOnce = false;
};
