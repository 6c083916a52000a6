#pragma once

#include "core/QdrRefCounted.h"

#include <string>

namespace qdr {

/// Watched values; every operation does nothing in this build.
class WatchFrontEnd : public QdrRefCounted {
public:
    WatchFrontEnd() = default;
    void construct() {}

    virtual void add(const void* /*object*/, const std::string& /*field*/,
                     const std::string& /*displayName*/ = {}) {}
    virtual void remove(const void* /*object*/, const std::string& /*field*/) {}
    virtual void addQuick(const std::string& /*name*/, const std::string& /*value*/) {}
    virtual void removeQuick(const std::string& /*name*/) {}
    virtual void addExpression(const std::string& /*expression*/, const std::string& /*displayName*/ = {}) {}
    virtual void removeExpression(const std::string& /*displayName*/) {}
    virtual void addMouse() {}
    virtual void removeMouse() {}
};

} // namespace qdr
