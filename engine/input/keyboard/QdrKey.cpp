/*
 * Builds the key name and key code maps from one macro table, each on first use, and answers
 * lookups in both directions from them.
 */
#include "engine/input/keyboard/QdrKey.h"

#include "engine/input/QdrInputNames.h"

const std::map<std::string, std::int32_t>& QdrKey::fromStringMap() {
    static const std::map<std::string, std::int32_t> map = [] {
        // ANY is added by hand; NONE stays out because fromString returns it for unknown names.
        std::map<std::string, std::int32_t> m{{"ANY", ANY}};
#define QDR_KEY_ENTRY(name, code) m.emplace(#name, code);
        QDR_KEY_TABLE(QDR_KEY_ENTRY)
#undef QDR_KEY_ENTRY
        return m;
    }();
    return map;
}

const std::map<std::int32_t, std::string>& QdrKey::toStringMap() {
    static const std::map<std::int32_t, std::string> map = QdrInputNames::invert(fromStringMap());
    return map;
}

std::int32_t QdrKey::fromString(std::string_view name) {
    return QdrInputNames::fromString(fromStringMap(), name, NONE);
}

std::optional<std::string> QdrKey::toString(std::int32_t code) {
    return QdrInputNames::toString(toStringMap(), code);
}
