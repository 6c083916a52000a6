#include "catalogue/EngineAssets.h"

// Generated into the build tree by cmake/QdrEmbedGenerate.cmake.
std::span<const platform::EmbeddedRecord> quadrilloEngineRecords();

namespace qdr {

std::span<const platform::EmbeddedRecord> EngineAssets::records() {
    return quadrilloEngineRecords();
}

void EngineAssets::registerResources() {
    platform::EmbeddedResources::registerResources(records());
}

} // namespace qdr
