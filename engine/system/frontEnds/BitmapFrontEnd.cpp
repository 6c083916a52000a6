/*
 * Keeps graphics in a map by key so that they can be found again and shared, and decides when they
 * are dropped. New graphics come from QdrGraphic's builders, and addGraphic puts a finished one
 * into the map. Removals made here all end in removeByKey, while the sweeps differ just in the
 * test they hand to removeWhere. Walks that call into graphics work on a copy of the keys or
 * references, because those calls may change the map.
 */
#include "engine/system/frontEnds/BitmapFrontEnd.h"

#include "core/QdrClass.h"
#include "core/QdrNum.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/frames/QdrFrame.h"
#include "engine/graphics/frames/QdrImageFrame.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRect.h"
#include "engine/system/QdrEngineState.h"
#include "platform/assets/Assets.h"
#include "platform/display/BitmapData.h"
#include "platform/system/Lib.h"

#include <vector>

namespace qdr {

void BitmapFrontEnd::construct() {
    // reset leaves this counter alone, so the numbering of unique keys goes on after a reset.
    _lastUniqueKeyIndex = 0;
    _whitePixel = nullptr;
    reset();
}

template <class Pred> void BitmapFrontEnd::removeWhere(Pred pred) {
    // The keys are taken first: removing destroys graphics, whose collections may call back in here.
    std::vector<std::string> keys;
    keys.reserve(_cache.size());
    for (const auto& [k, g] : _cache) {
        keys.push_back(k);
    }
    for (const std::string& k : keys) {
        // Looked up afresh, because an earlier removal in this loop may have erased the key or put
        // another graphic under it. An entry holding null is removed without asking the predicate.
        auto it = _cache.find(k);
        if (it != _cache.end() && (!it->second || pred(*it->second))) {
            removeByKey(k);
        }
    }
}

} // namespace qdr

namespace {

template <class F> void forEachGraphic(const qdr::BitmapFrontEnd::Cache& cache, F f) {
    // The copied references keep the graphics alive while f runs, even if f empties the map.
    // Graphics added during the walk are not visited.
    std::vector<qdr::Ref<QdrGraphic>> graphics;
    graphics.reserve(cache.size());
    for (const auto& [k, g] : cache) {
        if (g) {
            graphics.push_back(g);
        }
    }
    for (const qdr::Ref<QdrGraphic>& g : graphics) {
        f(*g);
    }
}

} // namespace

namespace qdr {

void BitmapFrontEnd::onAssetsReload(platform::Event& /*event*/) {
    forEachGraphic(_cache, [](QdrGraphic& g) {
        if (g.get_canBeDumped()) {
            g.onAssetsReload();
        }
    });
}

void BitmapFrontEnd::onContext() {
    forEachGraphic(_cache, [](QdrGraphic& g) {
        if (g.isDumped) {
            g.onContext();
        }
    });
}

void BitmapFrontEnd::dumpCache() {
    forEachGraphic(_cache, [](QdrGraphic& g) {
        if (g.get_canBeDumped()) {
            g.dump();
        }
    });
}

void BitmapFrontEnd::undumpCache() {
    forEachGraphic(_cache, [](QdrGraphic& g) {
        // Chosen by isDumped, not by get_canBeDumped as in dumpCache, so a graphic not marked as
        // dumped is left alone.
        if (g.isDumped) {
            g.undump();
        }
    });
}

bool BitmapFrontEnd::checkCache(const std::string& key) const {
    auto it = _cache.find(key);
    // An entry that holds null counts as absent, so getUniqueKey may hand out its key.
    return it != _cache.end() && it->second;
}

Ref<QdrGraphic> BitmapFrontEnd::create(std::int32_t width, std::int32_t height, std::int32_t color,
                                       bool unique, const std::optional<std::string>& key) {
    return QdrGraphic::fromRectangle(width, height, color, unique, key);
}

Ref<QdrGraphic> BitmapFrontEnd::add(const QdrGraphicAsset& source, bool unique,
                                    const std::optional<std::string>& key) {
    if (const auto* graphic = std::get_if<Ref<QdrGraphic>>(&source)) {
        return *graphic ? QdrGraphic::fromGraphic(*graphic, unique, key) : nullptr;
    }
    if (const auto* bitmap = std::get_if<Ref<platform::BitmapData>>(&source)) {
        return *bitmap ? QdrGraphic::fromBitmapData(*bitmap, unique, key) : nullptr;
    }
    // std::get throws on any other alternative; it is reached after both reference kinds have
    // returned above.
    return QdrGraphic::fromAssetKey(std::get<std::string>(source), unique, key);
}

Ref<QdrGraphic> BitmapFrontEnd::addGraphic(const Ref<QdrGraphic>& graphic) {
    // A graphic without a key is handed back but not cached.
    if (graphic && graphic->key) {
        _cache[*graphic->key] = graphic;
    }
    return graphic;
}

Ref<QdrGraphic> BitmapFrontEnd::get(const std::string& key) const {
    auto it = _cache.find(key);
    return it != _cache.end() ? it->second : nullptr;
}

std::optional<std::string> BitmapFrontEnd::findKeyForBitmap(const platform::BitmapData* bitmap) const {
    if (bitmap == nullptr) {
        return std::nullopt;
    }
    // A linear walk in key order that compares bitmap pointers, not pixels. If two graphics share
    // a bitmap, the first key wins.
    for (const auto& [k, g] : _cache) {
        if (g && g->bitmap.get() == bitmap) {
            return k;
        }
    }
    return std::nullopt;
}

std::string BitmapFrontEnd::getKeyForClass(const QdrClass* source) const {
    return source ? source->get_name() : std::string(qdr::kNullText);
}

std::string BitmapFrontEnd::generateKey(const std::optional<std::string>& systemKey,
                                        const std::optional<std::string>& userKey, bool unique) {
    // The user's key wins over the system's. With unique false, a user key "hero" comes back as
    // "hero" even when it is already cached, which lets the caller find the existing graphic; with
    // unique true it goes through getUniqueKey.
    std::optional<std::string> key = userKey ? userKey : systemKey;
    if (unique || !key) {
        return key ? getUniqueKey(*key) : getUniqueKey();
    }
    return *key;
}

std::string BitmapFrontEnd::getUniqueKey(const std::string& base) {
    // A free base is returned without a number. Nothing is reserved: until a graphic is stored
    // under the key, a second call gives the same answer.
    if (!checkCache(base)) {
        return base;
    }
    // One counter serves all bases. If it stands at 4 and "pixels" is taken, the first try is
    // "pixels5"; a taken "hero" then starts at "hero6". Starting after the last number used avoids
    // testing the low ones again.
    std::int32_t i = _lastUniqueKeyIndex;
    std::string candidate;
    do {
        i = qdr::wrapAdd(i, 1);
        candidate = base + qdr::intToText(i);
    } while (checkCache(candidate));
    _lastUniqueKeyIndex = i;
    return candidate;
}

std::string BitmapFrontEnd::getKeyWithSpacesAndBorders(const std::string& key, const QdrPoint* frameSize,
                                                       const QdrPoint* frameSpacing,
                                                       const QdrPoint* frameBorder,
                                                       const QdrRect* region) const {
    std::string result = key;
    // Parts are appended in a fixed order (region, size, spacing, border) and null ones leave no
    // trace, so equal settings give equal keys. A region takes two calls, giving "_Region:x_y"
    // followed by "_width_height".
    auto pair = [&result](const char* label, double a, double b) {
        result += label;
        result += qdr::floatToText(a);
        result += "_";
        result += qdr::floatToText(b);
    };
    if (region) {
        pair("_Region:", region->x, region->y);
        pair("_", region->width, region->height);
    }
    if (frameSize) {
        pair("_FrameSize:", frameSize->get_x(), frameSize->get_y());
    }
    if (frameSpacing) {
        pair("_Spaces:", frameSpacing->get_x(), frameSpacing->get_y());
    }
    if (frameBorder) {
        pair("_Border:", frameBorder->get_x(), frameBorder->get_y());
    }
    return result;
}

void BitmapFrontEnd::remove(QdrGraphic* graphic) {
    if (graphic == nullptr || !graphic->key) {
        return;
    }
    // Only the very graphic: an older graphic that lost its entry must not take the live one with it.
    auto it = _cache.find(*graphic->key);
    if (it != _cache.end() && it->second.get() == graphic) {
        removeByKey(*graphic->key);
    }
}

void BitmapFrontEnd::removeByKey(const std::optional<std::string>& key) {
    if (!key) {
        return;
    }
    auto it = _cache.find(*key);
    if (it == _cache.end()) {
        return;
    }
    Ref<QdrGraphic> graphic = it->second; // alive until its destroy has run
    std::string k = *key;                 // the argument may be the graphic's own key
    platform::Assets::get_cache().removeBitmapData(k);
    // The entry goes before destroy runs, so code called from destroy no longer finds this graphic
    // in the cache.
    _cache.erase(it);
    if (graphic) {
        graphic->destroy();
    }
}

void BitmapFrontEnd::removeIfNoUse(QdrGraphic* graphic) {
    if (graphic != nullptr && graphic->get_useCount() == 0 && !graphic->persist) {
        remove(graphic);
    }
}

void BitmapFrontEnd::clearCache() {
    // Below 1 also covers a negative count, which removeIfNoUse passes over.
    removeWhere([](const QdrGraphic& g) { return !g.persist && g.get_useCount() < 1; });
}

// Ignores persist and the use count, so graphics still in use are destroyed too. Whoever holds one
// must let go of it.
void BitmapFrontEnd::reset() {
    removeWhere([](const QdrGraphic&) { return true; });
    // Its graphic is gone: the next read builds it again.
    _whitePixel = nullptr;
}

// Narrower than clearCache: an unused graphic stays unless its get_destroyOnNoUse is also true.
void BitmapFrontEnd::clearUnused() {
    removeWhere(
        [](const QdrGraphic& g) { return g.get_useCount() < 1 && !g.persist && g.get_destroyOnNoUse(); });
}

std::int32_t BitmapFrontEnd::get_maxTextureSize() const {
    return platform::Lib::maxTextureSize();
}

const Ref<QdrFrame>& BitmapFrontEnd::get_whitePixel() {
    if (!_whitePixel) {
        auto bitmap = qdr::make<platform::BitmapData>(10, 10, true, platform::BitmapData::kOpaqueWhite);
        Ref<QdrGraphic> graphic = add(bitmap, true, std::string("whitePixels"));
        if (graphic) {
            // Spares the graphic from clearCache, clearUnused and removeIfNoUse; without it a
            // sweep could destroy the graphic while _whitePixel still holds its frame.
            graphic->persist = true;
            _whitePixel = graphic->get_imageFrame()->get_frame();
        }
    }
    // A reference to the member, which reset sets to null; copy the Ref to hold on to the frame.
    // It is null if no graphic could be made, and the next read tries again.
    return _whitePixel;
}

} // namespace qdr

namespace {
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<qdr::BitmapFrontEnd>> engineStateBitmap{"QdrEngineState::bitmap"};
} // namespace

// Gives the slot's own reference, so a caller can replace the front end as well as read it.
qdr::Ref<qdr::BitmapFrontEnd>& QdrEngineState::bitmap() {
    return engineStateBitmap.value;
}
