#pragma once

#include "platform/assets/EmbeddedResources.h"

#include <span>

namespace qdr {

// The game's resource table: every file under assets/ and the window's icon from packaging/icons/
// (generated at build time into the game's library), and every file under quadrillo/ (EngineAssets, the
// engine's asset library).
class EmbeddedCatalogue {
public:
    static std::span<const platform::EmbeddedRecord> records();
    // Registers the table with the platform's named resources; the entry does this first of all.
    static void registerResources();
};

} // namespace qdr
