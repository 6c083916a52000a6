#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The style of one debug-log line. The overlay is never opened in this build; the log front end only
// passes the normal style on.
class LogStyle {
public:
    std::string prefix;
    std::uint32_t color = 0xFFFFFF;
    std::int32_t size = 12;
    bool bold = false;
    bool italic = false;
    bool underlined = false;
    std::string errorSound;
    bool openConsole = false;
    std::function<void()> callbackFunction;

    static const LogStyle& NORMAL() {
        static const LogStyle style;
        return style;
    }
};
