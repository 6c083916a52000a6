#pragma once

#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

/// The name lookups the key and gamepad id tables share: names match in any ASCII letter case.
struct QdrInputNames {
    static std::int32_t fromString(const std::map<std::string, std::int32_t>& map, std::string_view name,
                                   std::int32_t none) {
        std::string upper(name);
        for (char& c : upper) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        auto it = map.find(upper);
        return it == map.end() ? none : it->second;
    }
    static std::optional<std::string> toString(const std::map<std::int32_t, std::string>& map,
                                               std::int32_t code) {
        auto it = map.find(code);
        if (it == map.end()) {
            return std::nullopt;
        }
        return it->second;
    }
    // The inverse of a name map.
    static std::map<std::int32_t, std::string> invert(const std::map<std::string, std::int32_t>& map) {
        std::map<std::int32_t, std::string> m;
        for (const auto& [name, code] : map) {
            m.emplace(code, name);
        }
        return m;
    }
};
