#include "engine/system/debug/log/LogStyle.h"

#include "core/QdrClass.h"

void LogStyle::construct(std::optional<std::string> prefix_, std::optional<std::string> color_,
                         std::int32_t size_, bool bold_, bool italic_, bool underlined_,
                         std::optional<std::string> errorSound_, bool openConsole_,
                         std::function<void()> callbackFunction_) {
    prefix = prefix_ ? std::move(*prefix_) : std::string();
    color = color_ ? std::move(*color_) : std::string("FFFFFF");
    size = size_;
    bold = bold_;
    italic = italic_;
    underlined = underlined_;
    errorSound = std::move(errorSound_);
    openConsole = openConsole_;
    callbackFunction = std::move(callbackFunction_);
}

const QdrClass* LogStyle::get_qdrClass() const {
    return QdrClass::of<LogStyle>();
}

namespace {

LogStyle& keep(const Ref<LogStyle>& style) {
    // Held for the whole run, like the other statics.
    style->retain();
    return *style;
}

const std::string kBeep = "quadrillo/sounds/beep";

} // namespace

LogStyle& LogStyle::NORMAL() {
    static LogStyle& style = keep(qdr::make<LogStyle>());
    return style;
}

LogStyle& LogStyle::WARNING() {
    static LogStyle& style = keep(qdr::make<LogStyle>(std::string("[WARNING] "), std::string("D9F85C"), 12,
                                                      false, false, false, kBeep, true));
    return style;
}

LogStyle& LogStyle::ERROR() {
    static LogStyle& style = keep(qdr::make<LogStyle>(std::string("[ERROR] "), std::string("FF8888"), 12,
                                                      false, false, false, kBeep, true));
    return style;
}

LogStyle& LogStyle::NOTICE() {
    static LogStyle& style = keep(qdr::make<LogStyle>(std::string("[NOTICE] "), std::string("5CF878")));
    return style;
}

LogStyle& LogStyle::CONSOLE() {
    static LogStyle& style = keep(qdr::make<LogStyle>(std::string("&#62; "), std::string("5A96FA")));
    return style;
}
