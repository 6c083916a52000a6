#include "CavernState.h"

#include "catalogue/DefaultAssetLibrary.h"
#include "catalogue/EngineAssets.h"
#include "core/QdrClass.h"
#include "engine/QdrG.h"
#include "engine/QdrGame.h"
#include "platform/assets/Assets.h"
#include "platform/assets/EmbeddedResources.h"
#include "platform/system/Lib.h"
#include "platform/system/WindowSettings.h"

#include <span>

std::span<const platform::EmbeddedRecord> cavernRecords();

int main() {
    const int code = platform::Lib::runGuarded([] {
        qdr::EngineAssets::registerResources();
        platform::EmbeddedResources::registerResources(cavernRecords());
        qdr::DefaultAssetLibrary::install();
        QdrClass::define<CavernState>("CavernState");
        QdrG::staticInit();
        platform::Lib::setPackage("Example", "Cavern", "org.quadrillo.cavern", "0.0.1");
        platform::Lib::create(
            [] {
                platform::Assets::initialize();
                // A 320 x 180 game drawn at twice its size.
                platform::Lib::current()->addChild(qdr::make<QdrGame>(320, 180, QdrClass::of<CavernState>()));
            },
            640, 360, 60, 0x000000, platform::WindowSettings::HARDWARE, "Cavern");
    });
    platform::Lib::current()->removeChildren();
    QdrG::shutdown();
    qdr::DefaultAssetLibrary::stopLoader();
    return code;
}
