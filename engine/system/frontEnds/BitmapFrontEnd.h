#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/QdrGraphicAsset.h"
#include "engine/graphics/frames/QdrFrame.h"
#include "platform/events/Event.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

class QdrClass;
class QdrPoint;
class QdrRect;
namespace platform {
class BitmapData;
}

namespace qdr {

/// The graphics cache (QdrG::bitmap): graphics by key, with unique keys, removal (which destroys), the
/// sweeps of state switches and resets, and the white pixel. The cache owns the graphics in it.
class BitmapFrontEnd : public QdrRefCounted {
public:
    using Cache = std::map<std::string, Ref<QdrGraphic>>;

    BitmapFrontEnd() = default;
    void construct();

    virtual void onAssetsReload(platform::Event& event);
    virtual void onContext();
    virtual void dumpCache();
    virtual void undumpCache();
    virtual bool checkCache(const std::string& key) const;
    virtual Ref<QdrGraphic> create(std::int32_t width, std::int32_t height, std::int32_t color,
                                   bool unique = false, const std::optional<std::string>& key = std::nullopt);
    // A graphic goes to QdrGraphic::fromGraphic, a bitmap to fromBitmapData, an id to fromAssetKey; null
    // sources give null.
    virtual Ref<QdrGraphic> add(const QdrGraphicAsset& source, bool unique = false,
                                const std::optional<std::string>& key = std::nullopt);
    // Stores graphic under its key; a different graphic it displaces stays alive but is no longer cached.
    virtual Ref<QdrGraphic> addGraphic(const Ref<QdrGraphic>& graphic);
    virtual Ref<QdrGraphic> get(const std::string& key) const;
    virtual std::optional<std::string> findKeyForBitmap(const platform::BitmapData* bitmap) const;
    virtual std::string getKeyForClass(const QdrClass* source) const;
    virtual std::string generateKey(const std::optional<std::string>& systemKey,
                                    const std::optional<std::string>& userKey, bool unique = false);
    virtual std::string getUniqueKey(const std::string& base = "pixels");
    virtual std::string getKeyWithSpacesAndBorders(const std::string& key,
                                                   const QdrPoint* frameSize = nullptr,
                                                   const QdrPoint* frameSpacing = nullptr,
                                                   const QdrPoint* frameBorder = nullptr,
                                                   const QdrRect* region = nullptr) const;
    // Removes and destroys graphic when it is the very graphic cached under its key.
    virtual void remove(QdrGraphic* graphic);
    virtual void removeByKey(const std::optional<std::string>& key);
    // Only a use count of exactly 0 on a graphic that does not persist.
    virtual void removeIfNoUse(QdrGraphic* graphic);
    // Removes every graphic that does not persist and is not in use.
    virtual void clearCache();
    virtual void reset();
    virtual void clearUnused();
    virtual std::int32_t get_maxTextureSize() const;
    // The whole-image frame of a persistent 10 x 10 white graphic, made on first read (and again after a
    // reset).
    virtual const Ref<QdrFrame>& get_whitePixel();

    // The map itself, for the builders.
    Cache& get_cache() { return _cache; }
    const Cache& get_cache() const { return _cache; }

private:
    template <class Pred> void removeWhere(Pred pred);

    Cache _cache;
    Ref<QdrFrame> _whitePixel;
    std::int32_t _lastUniqueKeyIndex = 0;
};

} // namespace qdr
