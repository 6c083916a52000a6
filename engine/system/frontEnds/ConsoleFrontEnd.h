#pragma once

#include "core/QdrRefCounted.h"

#include <string>

class QdrClass;

namespace qdr {

/// The in-game console's settings; the console never opens in this build, so registrations do nothing.
class ConsoleFrontEnd : public QdrRefCounted {
public:
    ConsoleFrontEnd() = default;
    void construct() {}

    bool autoPause = true;
    bool stepAfterCommand = true;

    virtual void registerFunction(const std::string& /*alias*/, const void* /*function*/) {}
    virtual void registerObject(const std::string& /*alias*/, const void* /*object*/) {}
    virtual void registerClass(const QdrClass* /*objectClass*/) {}
};

} // namespace qdr
