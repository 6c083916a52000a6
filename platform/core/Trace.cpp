/*
 * Formats trace and warning lines and passes them to one replaceable hook. Two process-wide values
 * steer it: the current function and a flag telling whether it was installed by a caller. Traces
 * go through the function in either case, while warnings consult the flag first and bypass the
 * standard hook.
 */
#include "platform/core/Trace.h"

#include <cstdio>

namespace platform {

namespace {

Trace::Function& current() {
    static Trace::Function fn = Trace::standard();
    return fn;
}

bool& hooked() {
    static bool installed = false;
    return installed;
}

// Taken by value so the line break can be appended and the whole line written in one call, then
// flushed at once.
void writeLine(std::FILE* to, std::string line) {
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), to);
    std::fflush(to);
}

void appendParams(std::string& line, const PosInfos& info) {
    if (info.customParams) {
        for (const std::string& p : *info.customParams) {
            line += ',';
            line += p;
        }
    }
}

} // namespace

PosInfos PosInfos::here(std::source_location loc) {
    PosInfos info;
    std::string path = loc.file_name();
    auto slash = path.find_last_of('/');
    info.fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    info.lineNumber = static_cast<int>(loc.line());
    info.methodName = loc.function_name();
    return info;
}

std::string Trace::formatLine(const std::string& value, const PosInfos& info) {
    std::string line = info.fileName + ":" + std::to_string(info.lineNumber) + ": " + value;
    appendParams(line, info);
    return line;
}

std::string Trace::formatWarning(const std::string& value, const PosInfos& info) {
    std::string line = value;
    appendParams(line, info);
    return line;
}

const Trace::Function& Trace::standard() {
    static const Function fn = [](const std::string& value, const PosInfos& info) {
        writeLine(stdout, formatLine(value, info));
    };
    return fn;
}

void Trace::trace(const std::string& value, const PosInfos& info) {
    // Copy: the hook may replace itself while it runs.
    Function fn = current();
    if (fn) {
        fn(value, info);
    }
}

void Trace::warn(const std::string& value, const PosInfos& info) {
    if (!hooked()) {
        writeLine(stderr, formatWarning(value, info));
        return;
    }
    trace(value, info);
}

const Trace::Function& Trace::get_function() {
    return current();
}

const Trace::Function& Trace::set_function(Function f) {
    // The flag is read from f before the next line moves it away.
    hooked() = static_cast<bool>(f);
    current() = f ? std::move(f) : standard();
    return current();
}

} // namespace platform
