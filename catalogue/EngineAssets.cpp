/*
 * Registration goes through records(), so callers and the platform's named resources get the same
 * generated table.
 */
#include "catalogue/EngineAssets.h"

#include "quadrilloEngineRecords.h"

namespace qdr {

std::span<const platform::EmbeddedRecord> EngineAssets::records() {
    return quadrilloEngineRecords();
}

void EngineAssets::registerResources() {
    platform::EmbeddedResources::registerResources(records());
}

} // namespace qdr
