#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"

#include <functional>
#include <string>
#include <unordered_map>

namespace platform {

class BitmapData;
class Font;
class Sound;

/// What `Assets` keeps of the assets it handed out, by full asset id: bitmaps, fonts, and sounds (music
/// shares the sound map). `enabled` starts true; when false the getters neither read nor fill the cache.
class AssetCache : public QdrRefCounted {
public:
    AssetCache();
    ~AssetCache() override;

    bool get_enabled() const { return _enabled; }
    void set_enabled(bool enabled) { _enabled = enabled; }

    // Empties every map, or only the entries whose id starts with `prefix`.
    void clear();
    void clear(const std::string& prefix);
    // Drops every entry whose id satisfies `pred`.
    void removeIf(const std::function<bool(const std::string& id)>& pred);

    qdr::Ref<BitmapData> getBitmapData(const std::string& id) const;
    bool hasBitmapData(const std::string& id) const { return _bitmapData.contains(id); }
    void setBitmapData(const std::string& id, qdr::Ref<BitmapData> bitmap);
    // False when nothing was cached under id.
    bool removeBitmapData(const std::string& id);

    qdr::Ref<Font> getFont(const std::string& id) const;
    bool hasFont(const std::string& id) const { return _font.contains(id); }
    void setFont(const std::string& id, qdr::Ref<Font> font);
    bool removeFont(const std::string& id);

    qdr::Ref<Sound> getSound(const std::string& id) const;
    bool hasSound(const std::string& id) const { return _sound.contains(id); }
    void setSound(const std::string& id, qdr::Ref<Sound> sound);
    bool removeSound(const std::string& id);

private:
    bool _enabled = true;
    std::unordered_map<std::string, qdr::Ref<BitmapData>> _bitmapData;
    std::unordered_map<std::string, qdr::Ref<Font>> _font;
    std::unordered_map<std::string, qdr::Ref<Sound>> _sound;
};

} // namespace platform
