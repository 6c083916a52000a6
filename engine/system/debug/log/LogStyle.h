#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QdrClass;

namespace qdr {

/// How one kind of debug-log line is shown: prefix, colour (six hex digits, RRGGBB), size, font style, a
/// sound (asset path without extension), whether it opens the console and a function to call.
class LogStyle : public QdrRefCounted {
public:
    LogStyle() = default;
    // A null prefix is the empty text and a null colour "FFFFFF".
    void construct(std::optional<std::string> prefix_ = std::nullopt,
                   std::optional<std::string> color_ = std::nullopt, std::int32_t size_ = 12,
                   bool bold_ = false, bool italic_ = false, bool underlined_ = false,
                   std::optional<std::string> errorSound_ = std::nullopt, bool openConsole_ = false,
                   std::function<void()> callbackFunction_ = nullptr);
    const QdrClass* get_qdrClass() const override;

    std::string prefix;
    std::string color = "FFFFFF";
    std::int32_t size = 12;
    bool bold = false;
    bool italic = false;
    bool underlined = false;
    std::optional<std::string> errorSound;
    bool openConsole = false;
    std::function<void()> callbackFunction;

    // The ready-made styles, made on first use and kept for the whole run.
    static LogStyle& NORMAL();
    static LogStyle& WARNING();
    static LogStyle& ERROR();
    static LogStyle& NOTICE();
    static LogStyle& CONSOLE();
};

} // namespace qdr
