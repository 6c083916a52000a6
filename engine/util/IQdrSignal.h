#pragma once

#include "core/QdrRefCounted.h"
#include "engine/util/IQdrDestroyable.h"
#include "engine/util/QdrListener.h"

/// What every signal of one arity offers its callers.
template <class... Args> class IQdrSignal : public QdrRefCounted, public IQdrDestroyable {
public:
    using Listener = QdrListener<Args...>;

    virtual void add(const Listener& listener) = 0;
    virtual void addOnce(const Listener& listener) = 0;
    virtual void remove(const Listener& listener) = 0;
    virtual void removeAll() = 0;
    virtual bool has(const Listener& listener) const = 0;
    // Raises the event: calls the signal's own dispatch operation.
    virtual void dispatch(Args... args) = 0;
};
