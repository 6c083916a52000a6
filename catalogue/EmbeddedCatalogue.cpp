/*
 * Both calls lead to the one record table generated with the build: records() returns it, and
 * registerResources() registers it.
 */
#include "catalogue/EmbeddedCatalogue.h"

// Generated into the build tree by cmake/QdrEmbedGenerate.cmake.
std::span<const platform::EmbeddedRecord> zumbrivelCatalogueRecords();

std::span<const platform::EmbeddedRecord> EmbeddedCatalogue::records() {
    return zumbrivelCatalogueRecords();
}

void EmbeddedCatalogue::registerResources() {
    platform::EmbeddedResources::registerResources(records());
}
