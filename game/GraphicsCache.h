#pragma once

#include "core/Ref.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/QdrGraphicAsset.h"

#include <map>
#include <memory>
#include <string>

// Parses each texture atlas of the game once and keeps its graphic for the rest of the program, so a
// retry's new state takes the frames already read; the play state's single pictures are kept the same way,
// so a retry decodes none of them again (a light cone's decode alone is 9 MB of pixels for a moment). The
// graphics belong to the engine's graphics cache; they are made persistent and never destroyed for lack of
// use, so the references here never dangle.
class GraphicsCache {
public:
    GraphicsCache() = delete;

    using Map = std::map<std::string, qdr::Ref<QdrGraphic>>;

    // Null until the first load.
    static inline std::unique_ptr<Map> graphics;

    static void init();
    // The graphic of the atlas (image asset id, Sparrow description asset id) registered under key; a
    // key already present returns its graphic without reading anything. An atlas that cannot be read
    // gives null and stores nothing (its callers then show no frames).
    static qdr::Ref<QdrGraphic> loadGraphicFromAtlas(const std::string& key, const std::string& image,
                                                     const std::string& description);
    // The graphic of the image asset `id`, kept under the id; a picture that cannot be read gives null and
    // stores nothing.
    static qdr::Ref<QdrGraphic> loadGraphic(const std::string& id);
    // The same as an asset for a sprite or an emitter; one that cannot be read is given as its id, for the
    // engine's own fallback.
    static QdrGraphicAsset asset(const std::string& id);

private:
    // Makes `graphic` persistent and stores it under `key`.
    static qdr::Ref<QdrGraphic> keep(const std::string& key, const qdr::Ref<QdrGraphic>& graphic);
    // The map, made on first use.
    static Map& map();
};
