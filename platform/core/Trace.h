#pragma once

#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

namespace platform {

/// The call site of a trace.
struct PosInfos {
    std::string fileName;
    int lineNumber = 0;
    std::string className;
    std::string methodName;
    // Further values given to the same trace call, already in text form.
    std::optional<std::vector<std::string>> customParams;

    // The call site at `loc`, with the file's base name.
    static PosInfos here(std::source_location loc = std::source_location::current());
};

/// The single process-wide, replaceable trace hook. Values arrive in text form: callers convert them with
/// the engine's number and object text rules first.
class Trace {
public:
    using Function = std::function<void(const std::string& value, const PosInfos& info)>;

    static void trace(const std::string& value, const PosInfos& info);
    static void trace(const std::string& value, std::source_location loc = std::source_location::current()) {
        trace(value, PosInfos::here(loc));
    }

    // The one warning channel of the platform and the engine (a file that cannot be read, a fallback
    // taken): a warning reaches an installed trace hook like any trace, so redirects and tests see it;
    // under the standard hook it goes to standard error as a plain line, without the source position
    // that debug traces carry: it is written for the user.
    static void warn(const std::string& value, const PosInfos& info);
    static void warn(const std::string& value, std::source_location loc = std::source_location::current()) {
        warn(value, PosInfos::here(loc));
    }

    static const Function& get_function();
    // Installs `f` (an empty function restores the standard one) and returns it.
    static const Function& set_function(Function f);
    // The standard hook: one line "file:line: value[,param...]" on standard output.
    static const Function& standard();
    // The line the standard hook writes, without the line break.
    static std::string formatLine(const std::string& value, const PosInfos& info);
    // The line a warning writes on standard error under the standard hook, without the line break.
    static std::string formatWarning(const std::string& value, const PosInfos& info);
};

} // namespace platform
