#pragma once

#include "core/Ref.h"

#include <cstdint>
#include <vector>

/// What every pool offers without knowing how objects are taken out of it.
template <class T> class IQdrPool {
public:
    virtual ~IQdrPool() = default;
    virtual void preAllocate(std::int32_t numObjects) = 0;
    // Empties the pool and returns its former free list (stale entries included).
    virtual std::vector<qdr::Ref<T>> clear() = 0;
    virtual std::int32_t get_length() const = 0;
};
