#pragma once

#include "platform/core/Error.h"

#include <string>

/// An engine error that carries its message text; nothing in the engine catches it, so it ends the frame
/// through the uncaught-error path. It is a platform error like every other the program raises.
class QdrError : public platform::Error {
public:
    explicit QdrError(const std::string& message) : platform::Error(message) {}
};
