#pragma once

#include <string>

namespace platform {

// The process's one fatal path: an error nothing handled ends the program here, its message and the
// call stack on standard error, exit status 1 (no static destructors run: the state is not trusted).
class Fatal {
public:
    [[noreturn]] static void uncaught(const std::string& message);
};

} // namespace platform
