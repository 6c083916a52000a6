#pragma once

#include "engine/input/keyboard/QdrKeyTable.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

/// The keyboard's key codes and their names. ANY (-2) is in both maps, NONE (-1) in neither.
class QdrKey {
public:
    QdrKey() = delete;

    static constexpr std::int32_t ANY = -2;
    static constexpr std::int32_t NONE = -1;
#define QDR_KEY_CONSTANT(name, code) static constexpr std::int32_t name = code;
    QDR_KEY_TABLE(QDR_KEY_CONSTANT)
#undef QDR_KEY_CONSTANT

    // 94 entries each: ANY and the 93 keys.
    static const std::map<std::string, std::int32_t>& fromStringMap();
    static const std::map<std::int32_t, std::string>& toStringMap();

    // The code of a name in any letter case; NONE for a name outside the table.
    static std::int32_t fromString(std::string_view name);
    static std::optional<std::string> toString(std::int32_t code);
};
