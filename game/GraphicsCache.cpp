/*
 * Looks a graphic up in one map and loads it on a miss, with keep as the single place that stores.
 * Atlases go in under a caller's key and pictures under their asset id, so the two kinds must not
 * share a name. A failed load stores nothing and is tried again on the next call.
 */
#include "game/GraphicsCache.h"

#include "engine/QdrG.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/frames/QdrAtlasFrames.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"

void GraphicsCache::init() {
    // Starts over with an empty map, dropping the references held so far.
    graphics = std::make_unique<Map>();
}

GraphicsCache::Map& GraphicsCache::map() {
    if (!graphics) {
        graphics = std::make_unique<Map>();
    }
    return *graphics;
}

qdr::Ref<QdrGraphic> GraphicsCache::keep(const std::string& key, const qdr::Ref<QdrGraphic>& graphic) {
    if (graphic) {
        graphic->persist = true;
        graphic->set_destroyOnNoUse(false);
        map()[key] = graphic;
    }
    return graphic;
}

qdr::Ref<QdrGraphic> GraphicsCache::loadGraphicFromAtlas(const std::string& key, const std::string& image,
                                                         const std::string& description) {
    // A hit goes by key alone; image and description are not compared.
    if (auto found = map().find(key); found != map().end()) {
        return found->second;
    }
    qdr::Ref<QdrAtlasFrames> frames = QdrAtlasFrames::fromSparrow(image, description);
    if (!frames || !frames->parent) {
        return nullptr;
    }
    return keep(key, QdrGraphic::fromGraphic(qdr::self<QdrGraphic>(frames->parent), false));
}

qdr::Ref<QdrGraphic> GraphicsCache::loadGraphic(const std::string& id) {
    if (auto found = map().find(id); found != map().end()) {
        return found->second;
    }
    return keep(id, QdrG::bitmap->add(QdrGraphicAsset(id)));
}

QdrGraphicAsset GraphicsCache::asset(const std::string& id) {
    qdr::Ref<QdrGraphic> kept = loadGraphic(id);
    return kept ? QdrGraphicAsset(kept) : QdrGraphicAsset(id);
}
