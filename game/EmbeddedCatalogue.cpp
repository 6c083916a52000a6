#include "game/EmbeddedCatalogue.h"

#include "catalogue/EngineAssets.h"
#include "zumbrivelCatalogueRecords.h"

#include <vector>

namespace qdr {

std::span<const platform::EmbeddedRecord> EmbeddedCatalogue::records() {
    // The game's files and the engine's (its own library's table) in one table, the game's first.
    static const std::vector<platform::EmbeddedRecord> all = [] {
        const auto game = zumbrivelCatalogueRecords();
        const auto engine = EngineAssets::records();
        std::vector<platform::EmbeddedRecord> records(game.begin(), game.end());
        records.insert(records.end(), engine.begin(), engine.end());
        return records;
    }();
    return all;
}

void EmbeddedCatalogue::registerResources() {
    platform::EmbeddedResources::registerResources(records());
}

} // namespace qdr
