#pragma once

#include "platform/core/Error.h"

namespace platform {

// An argument the call cannot take (a null child, an object that is not a child, a size no bitmap holds).
class ArgumentError : public Error {
public:
    using Error::Error;
};

} // namespace platform
