#include "engine/system/frontEnds/BitmapFrontEnd.h"

#include "core/QdrNum.h"

std::string BitmapFrontEnd::getUniqueKey(const std::string& base) {
    std::string key = base;
    while (_keys.contains(key)) {
        key = base + qdr::intToText(_lastUniqueKeyIndex++);
    }
    _keys.insert(key);
    return key;
}
