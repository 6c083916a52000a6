#pragma once

#include <optional>
#include <string>

/// Text alignment names, the same strings the platform text format's `align` takes.
struct QdrTextAlign {
    static constexpr const char* LEFT = "left";
    static constexpr const char* CENTER = "center";
    static constexpr const char* RIGHT = "right";
    static constexpr const char* JUSTIFY = "justify";

    // Both map each of the four names to itself and anything else, an absent value included, to "left".
    static std::string fromPlatform(const std::optional<std::string>& align);
    static std::string toPlatform(const std::optional<std::string>& align);
};
