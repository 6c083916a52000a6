#pragma once

#include "platform/core/Trace.h"

#include <string>
#include <vector>

// Collects what is traced while alive (values and where they came from), then puts the standard output
// back (warnings to standard error again).
class TraceCapture {
public:
    TraceCapture() {
        platform::Trace::set_function([this](const std::string& value, const platform::PosInfos& at) {
            messages.push_back(value);
            sites.push_back(at);
        });
    }
    ~TraceCapture() { platform::Trace::set_function(nullptr); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    // A call site with custom params, and the standard line for the value "5" traced from it.
    static platform::PosInfos sampleSite() {
        platform::PosInfos info;
        info.fileName = "Arrow";
        info.lineNumber = 12;
        info.customParams = std::vector<std::string>{"x", "7"};
        return info;
    }
    static constexpr const char* kSampleLine = "Arrow:12: 5,x,7";

    std::vector<std::string> messages;
    std::vector<platform::PosInfos> sites;
};
