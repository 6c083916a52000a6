#pragma once

#include "platform/core/Error.h"

namespace platform {

// An index or length outside what the call accepts.
class RangeError : public Error {
public:
    using Error::Error;
};

} // namespace platform
