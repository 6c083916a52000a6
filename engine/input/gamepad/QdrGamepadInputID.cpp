/*
 * Builds the name and number tables from the header's id list on first use and answers lookups in
 * both directions.
 */
#include "engine/input/gamepad/QdrGamepadInputID.h"

#include "engine/input/QdrInputNames.h"

const std::map<std::string, std::int32_t>& QdrGamepadInputID::fromStringMap() {
    static const std::map<std::string, std::int32_t> map = [] {
        std::map<std::string, std::int32_t> m;
// The # operator turns the constant's name into text, so the entry for DPAD_UP expands to
// m.emplace("DPAD_UP", 11).
#define QDR_GAMEPAD_ID_ENTRY(name, value) m.emplace(#name, value);
        QDR_GAMEPAD_INPUT_IDS(QDR_GAMEPAD_ID_ENTRY)
#undef QDR_GAMEPAD_ID_ENTRY
        return m;
    }();
    return map;
}

const std::map<std::int32_t, std::string>& QdrGamepadInputID::toStringMap() {
    // Nothing is lost in the inversion because no two names in the list share a number.
    static const std::map<std::int32_t, std::string> map = QdrInputNames::invert(fromStringMap());
    return map;
}

std::int32_t QdrGamepadInputID::fromString(std::string_view s) {
    return QdrInputNames::fromString(fromStringMap(), s, NONE);
}

std::optional<std::string> QdrGamepadInputID::toString(std::int32_t id) {
    return QdrInputNames::toString(toStringMap(), id);
}
