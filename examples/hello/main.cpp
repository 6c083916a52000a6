#include "HelloState.h"

#include "catalogue/DefaultAssetLibrary.h"
#include "catalogue/EngineAssets.h"
#include "core/QdrClass.h"
#include "engine/QdrG.h"
#include "engine/QdrGame.h"
#include "platform/assets/Assets.h"
#include "platform/assets/EmbeddedResources.h"
#include "platform/system/Lib.h"
#include "platform/system/WindowSettings.h"
// The table qdr_embed_files makes (CMakeLists.txt).
#include "helloRecords.h"

int main() {
    const int code = platform::Lib::runGuarded([] {
        // The engine's resources (its splash, sounds and fonts) and ours, then the asset library over them.
        qdr::EngineAssets::registerResources();
        platform::EmbeddedResources::registerResources(helloRecords());
        qdr::DefaultAssetLibrary::install();
        QdrClass::define<HelloState>("HelloState");
        QdrG::staticInit();
        platform::Lib::setPackage("Example", "Hello", "org.quadrillo.hello", "0.0.1");
        platform::Lib::create(
            [] {
                platform::Assets::initialize();
                // The engine's splash plays first, then the game switches to HelloState.
                platform::Lib::current()->addChild(qdr::make<QdrGame>(640, 480, QdrClass::of<HelloState>()));
            },
            640, 480, 60, 0x000000, platform::WindowSettings::HARDWARE, "Hello");
    });
    platform::Lib::current()->removeChildren();
    QdrG::shutdown();
    qdr::DefaultAssetLibrary::stopLoader();
    return code;
}
