#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"

#include <cstdint>
#include <string>

namespace platform {
class BitmapData;
}

namespace qdr {

/// The debugger's bitmap log; every operation does nothing in this build.
class BitmapLogFrontEnd : public QdrRefCounted {
public:
    BitmapLogFrontEnd() = default;
    void construct() {}

    virtual void add(const Ref<platform::BitmapData>& /*bitmap*/, const std::string& /*name*/ = {}) {}
    virtual void clear() {}
    virtual void clearAt(std::int32_t /*index*/ = -1) {}
    virtual void viewCache() {}
};

} // namespace qdr
