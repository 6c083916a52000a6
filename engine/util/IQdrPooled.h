#pragma once

#include "engine/util/IQdrDestroyable.h"

/// A pooled object: `put` hands it back to its class's pool. The `_inPool` flag belongs to the object (not
/// to the pool), so a second `put` can be refused without searching the free list.
class IQdrPooled : public IQdrDestroyable {
public:
    virtual void put() = 0;

    // True while the object sits in its pool's free list.
    bool get_inPool() const noexcept { return _inPool; }

protected:
    bool _inPool = false;
};
