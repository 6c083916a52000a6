#pragma once

#include "catalogue/DefaultAssetLibrary.h"
#include "game/ApplicationMain.h"
#include "game/EmbeddedCatalogue.h"
#include "platform/assets/Assets.h"

// What the program's start-up and stage-ready step do before the first state: the embedded files, the
// default library (which registers the embedded fonts) and the game's classes.
inline void setUpGameAssetsAndClasses() {
    qdr::EmbeddedCatalogue::registerResources();
    qdr::DefaultAssetLibrary::install();
    platform::Assets::initialize();
    ApplicationMain::registerClasses();
}
