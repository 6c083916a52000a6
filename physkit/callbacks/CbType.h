#pragma once

#include "core/QdrRefCounted.h"

#include <cstdint>

namespace physkit {

/// A tag that bodies carry in their `cbTypes` and listeners match on; compared by identity.
class CbType : public QdrRefCounted {
public:
    CbType();
    std::int32_t get_id() const noexcept { return _id; }

private:
    std::int32_t _id;
};

} // namespace physkit
