/*
 * Holds bitmaps, fonts and sounds in three separate maps keyed by asset id, so one id can have an
 * entry in each. Getters yield null for an unknown id, and setters replace an earlier entry.
 */
#include "platform/assets/AssetCache.h"

#include "platform/display/BitmapData.h"
#include "platform/media/Sound.h"
#include "platform/text/Font.h"

namespace platform {

namespace {
template <class Map> void erasePrefixed(Map& map, const std::string& prefix) {
    // The prefix "ui/" drops "ui/a" but keeps "gui/a"; an empty prefix matches every id.
    std::erase_if(map, [&](const auto& entry) { return entry.first.starts_with(prefix); });
}

// Returns the Ref by value, so the caller's copy outlasts the entry. Unlike operator[], find adds
// nothing on a miss.
template <class Map> auto lookUp(const Map& map, const std::string& id) -> typename Map::mapped_type {
    auto it = map.find(id);
    return it == map.end() ? nullptr : it->second;
}
} // namespace

AssetCache::AssetCache() = default;
AssetCache::~AssetCache() = default;

void AssetCache::clear() {
    _bitmapData.clear();
    _font.clear();
    _sound.clear();
}

void AssetCache::clear(const std::string& prefix) {
    erasePrefixed(_bitmapData, prefix);
    erasePrefixed(_font, prefix);
    erasePrefixed(_sound, prefix);
}

// An id present in several maps is put to pred once for each.
void AssetCache::removeIf(const std::function<bool(const std::string&)>& pred) {
    auto drop = [&](auto& map) { std::erase_if(map, [&](const auto& entry) { return pred(entry.first); }); };
    drop(_bitmapData);
    drop(_font);
    drop(_sound);
}

qdr::Ref<BitmapData> AssetCache::getBitmapData(const std::string& id) const {
    return lookUp(_bitmapData, id);
}
void AssetCache::setBitmapData(const std::string& id, qdr::Ref<BitmapData> bitmap) {
    // A null bitmap still makes an entry: hasBitmapData then says true while getBitmapData yields
    // null.
    _bitmapData[id] = std::move(bitmap);
}
qdr::Ref<Font> AssetCache::getFont(const std::string& id) const {
    return lookUp(_font, id);
}
void AssetCache::setFont(const std::string& id, qdr::Ref<Font> font) {
    _font[id] = std::move(font);
}
qdr::Ref<Sound> AssetCache::getSound(const std::string& id) const {
    return lookUp(_sound, id);
}
void AssetCache::setSound(const std::string& id, qdr::Ref<Sound> sound) {
    _sound[id] = std::move(sound);
}
bool AssetCache::removeBitmapData(const std::string& id) {
    return _bitmapData.erase(id) > 0;
}
bool AssetCache::removeFont(const std::string& id) {
    return _font.erase(id) > 0;
}
bool AssetCache::removeSound(const std::string& id) {
    return _sound.erase(id) > 0;
}

} // namespace platform
