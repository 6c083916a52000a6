/*
 * Describes how a debug-log line looks and behaves, and supplies five shared styles. Each shared
 * style sits in its own slot, which pairs a name with a function that builds the object through
 * qdr::make. The accessors return a reference to the slot's object, not a copy, so a field changed
 * through one of them changes that style for all later callers.
 */
#include "engine/system/debug/log/LogStyle.h"

#include "core/QdrClass.h"
#include "engine/system/QdrStaticSlot.h"

namespace qdr {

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
    // Stays optional, unlike prefix and color, so that having no sound remains distinct from an
    // empty path.
    errorSound = std::move(errorSound_);
    openConsole = openConsole_;
    callbackFunction = std::move(callbackFunction_);
}

const QdrClass* LogStyle::get_qdrClass() const {
    return QdrClass::of<LogStyle>();
}

} // namespace qdr

namespace {

// A constant, not a std::string: the slots below are made before any dynamically initialised variable.
constexpr const char* kBeep = "quadrillo/sounds/beep";

QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<qdr::LogStyle>> styleNormal{"LogStyle::NORMAL",
                                                                  [] { return qdr::make<qdr::LogStyle>(); }};
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<qdr::LogStyle>> styleWarning{
    "LogStyle::WARNING", [] {
        // Differs from the error style in prefix and colour alone: both are plain text of size 12,
        // name the beep and open the console.
        return qdr::make<qdr::LogStyle>(std::string("[WARNING] "), std::string("D9F85C"), 12, false, false,
                                        false, kBeep, true);
    }};
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<qdr::LogStyle>> styleError{
    "LogStyle::ERROR", [] {
        return qdr::make<qdr::LogStyle>(std::string("[ERROR] "), std::string("FF8888"), 12, false, false,
                                        false, kBeep, true);
    }};
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<qdr::LogStyle>> styleNotice{
    "LogStyle::NOTICE",
    [] { return qdr::make<qdr::LogStyle>(std::string("[NOTICE] "), std::string("5CF878")); }};
// The prefix is the HTML character reference for ">", so it reads as "> " where the text is
// rendered as HTML.
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<qdr::LogStyle>> styleConsole{
    "LogStyle::CONSOLE",
    [] { return qdr::make<qdr::LogStyle>(std::string("&#62; "), std::string("5A96FA")); }};

} // namespace

namespace qdr {

LogStyle& LogStyle::NORMAL() {
    return *styleNormal.value;
}

LogStyle& LogStyle::WARNING() {
    return *styleWarning.value;
}

LogStyle& LogStyle::ERROR() {
    return *styleError.value;
}

LogStyle& LogStyle::NOTICE() {
    return *styleNotice.value;
}

LogStyle& LogStyle::CONSOLE() {
    return *styleConsole.value;
}

} // namespace qdr
