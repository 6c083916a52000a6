#pragma once

#include "engine/util/IQdrDestroyable.h"

// A pooled object: `put` hands it back to its class's pool. The in-pool flag belongs to the object (not to
// the pool), so a second `put` can be refused without searching the free list. The interface holds no data:
// a class that puts it first keeps its own flags in the padding after the reference count, where they cost
// no bytes.
class IQdrPooled : public IQdrDestroyable {
public:
    virtual void put() = 0;

    // True while the object sits in its pool's free list.
    virtual bool get_inPool() const noexcept = 0;
};
