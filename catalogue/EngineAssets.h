#pragma once

#include "platform/assets/EmbeddedResources.h"

#include <span>

namespace qdr {

/// The engine's own resource table: every file under quadrillo/, generated at build time into the engine's
/// asset library, so a game that links only the engine still has the splash, the tray's sounds, the fonts
/// and the debugger's icons.
class EngineAssets {
public:
    static std::span<const platform::EmbeddedRecord> records();
    // Registers the table with the platform's named resources; a game whose own table holds it already
    // (EmbeddedCatalogue) registers that one instead.
    static void registerResources();
};

} // namespace qdr
