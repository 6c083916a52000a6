#pragma once

#include <stdexcept>
#include <string>

// An engine error that carries its message text; nothing in the engine catches it, so it ends the frame
// through the uncaught-error path.
class QdrError : public std::runtime_error {
public:
    explicit QdrError(const std::string& message) : std::runtime_error(message) {}
};
