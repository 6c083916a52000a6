/*
 * Swaps the platform's trace function for a lambda and back. construct must run before the first
 * redirect, since the function it saves is the one that switching off puts back.
 */
#include "engine/system/frontEnds/LogFrontEnd.h"

#include "engine/system/debug/log/LogStyle.h"

namespace qdr {

void LogFrontEnd::construct() {
    _redirectTraces = false;
    _standardTraceFunction = platform::Trace::get_function();
}

bool LogFrontEnd::set_redirectTraces(bool value) {
    if (value) {
        // The front end lives for the whole run; the hook holds it.
        Ref<LogFrontEnd> self = qdr::self(this);
        platform::Trace::set_function([self](const std::string& data, const platform::PosInfos& info) {
            self->processTraceData(data, info);
        });
    } else {
        platform::Trace::set_function(_standardTraceFunction);
    }
    _redirectTraces = value;
    return value;
}

void LogFrontEnd::processTraceData(const std::string& data, const platform::PosInfos& info) {
    // The message comes first and the extra parameters follow in order: "a" with {"b", "c"} gives
    // {"a", "b", "c"}.
    std::vector<std::string> list{data};
    if (info.customParams) {
        for (const std::string& p : *info.customParams) {
            list.push_back(p);
        }
    }
    advanced(list, &LogStyle::NORMAL());
}

} // namespace qdr
