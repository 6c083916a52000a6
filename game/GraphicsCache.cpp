#include "game/GraphicsCache.h"

#include "engine/QdrG.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/frames/QdrAtlasFrames.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"

void GraphicsCache::init() {
    graphics = std::make_unique<Map>();
}

Ref<QdrGraphic> GraphicsCache::loadGraphicFromAtlas(const std::string& key, const std::string& image,
                                                    const std::string& description) {
    if (!graphics) {
        graphics = std::make_unique<Map>();
    }
    auto found = graphics->find(key);
    if (found != graphics->end()) {
        return found->second;
    }
    Ref<QdrAtlasFrames> frames = QdrAtlasFrames::fromSparrow(image, description);
    if (!frames || !frames->parent) {
        return nullptr;
    }
    Ref<QdrGraphic> graphic = QdrGraphic::fromGraphic(qdr::self<QdrGraphic>(frames->parent), false);
    if (!graphic) {
        return nullptr;
    }
    graphic->persist = true;
    graphic->set_destroyOnNoUse(false);
    (*graphics)[key] = graphic;
    return graphic;
}

Ref<QdrGraphic> GraphicsCache::loadGraphic(const std::string& id) {
    if (!graphics) {
        graphics = std::make_unique<Map>();
    }
    auto found = graphics->find(id);
    if (found != graphics->end()) {
        return found->second;
    }
    Ref<QdrGraphic> graphic = QdrG::bitmap->add(QdrGraphicAsset(id));
    if (!graphic) {
        return nullptr;
    }
    graphic->persist = true;
    graphic->set_destroyOnNoUse(false);
    (*graphics)[id] = graphic;
    return graphic;
}
