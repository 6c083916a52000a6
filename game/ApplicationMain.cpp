#include "game/ApplicationMain.h"

#include "catalogue/DefaultAssetLibrary.h"
#include "catalogue/EmbeddedCatalogue.h"
#include "core/QdrClass.h"
#include "engine/QdrG.h"
#include "engine/QdrGame.h"
#include "engine/system/frontEnds/SignalFrontEnd.h"
#include "game/Arrow.h"
#include "game/ArrowGlow.h"
#include "game/Cat.h"
#include "game/Credits.h"
#include "game/DocumentClass.h"
#include "game/HandSegment.h"
#include "game/IntroState.h"
#include "game/MainState.h"
#include "game/StartupMemory.h"
#include "game/TorsoSegment.h"
#include "platform/assets/Assets.h"
#include "platform/display/LoaderInfo.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/render/TexturePixels.h"
#include "platform/system/Application.h"
#include "platform/system/Lib.h"

#include <memory>
#include <utility>

int ApplicationMain::processEntry() {
    StartupMemory memory(StartupMemory::pathAsked());
    const int code = platform::Lib::runGuarded([&memory] {
        startCatalogue(memory);
        registerClasses();
        QdrG::staticInit();
        try {
            main([&memory] {
                onStageReady();
                memory.end();
                followStates(memory);
            });
        } catch (...) {
            // The error box comes next: the decode threads end first.
            if (auto library = refCast<DefaultAssetLibrary>(platform::Assets::getLibrary("default"))) {
                library->dropImagesAhead();
            }
            throw;
        }
    });
    // The display list and the facade go while the platform's statics still stand.
    platform::Lib::current()->removeChildren();
    QdrG::shutdown();
    DefaultAssetLibrary::stopLoader();
    return code;
}

void ApplicationMain::startCatalogue(StartupMemory& memory) {
    EmbeddedCatalogue::registerResources();
    DefaultAssetLibrary::install();
    platform::Assets::initialize();
    if (auto library = refCast<DefaultAssetLibrary>(platform::Assets::getLibrary("default"))) {
        memory.decodeAhead(*library);
    }
}

void ApplicationMain::followStates(StartupMemory& memory) {
    if (memory.path() != StartupMemory::Path::FAST || !QdrG::signals) {
        return;
    }
    // A switch is followed by the new state's create, its step and its draw: its first frame is drawn then.
    // What the old state held goes over the frames after it (the renderer lets its textures go as it draws).
    auto frame = std::make_shared<int>(-1);
    QdrG::signals->stateSwitched->add([frame] { *frame = 0; });
    QdrG::signals->postDraw->add([&memory, frame] {
        if (*frame < 0) {
            return;
        }
        if (*frame == 0) {
            memory.stateBegun(refCast<DefaultAssetLibrary>(platform::Assets::getLibrary("default")).get());
        } else {
            memory.stateFrame();
        }
        *frame = *frame + 1 < StartupMemory::kFramesFollowed ? *frame + 1 : -1;
    });
}

int ApplicationMain::uploadCatalogue() {
    platform::Application* app = platform::Application::current();
    auto library = refCast<DefaultAssetLibrary>(platform::Assets::getLibrary("default"));
    if (!library) {
        return 0;
    }
    return library->uploadImagesAhead([app](platform::BitmapData& bitmap, platform::TexturePixels&& texture) {
        if (app) {
            app->uploadTexture(bitmap, std::move(texture));
        }
    });
}

void ApplicationMain::registerClasses() {
    QdrClass::define<IntroState>("IntroState");
    QdrClass::define<MainState>("MainState");
    QdrClass::define<Credits>("Credits");
    QdrClass::define<DocumentClass>("DocumentClass");
    QdrClass::define<TorsoSegment>("TorsoSegment");
    QdrClass::define<HandSegment>("HandSegment");
    QdrClass::define<Arrow>("Arrow");
    QdrClass::define<ArrowGlow>("ArrowGlow");
    QdrClass::define<Cat>("Cat");
}

void ApplicationMain::main(const std::function<void()>& onReady) {
    platform::Lib::setPackage("Quadrillo", "Zumbrivel", "org.quadrillo.zumbrivel", "0.0.1");
    platform::Lib::create(onReady, WINDOW_WIDTH, WINDOW_HEIGHT, FRAME_RATE, 0x000000, WINDOW_FLAGS,
                          "Zumbrivel");
}

void ApplicationMain::onStageReady() {
    platform::Stage& stage = platform::Lib::stage();
    stage.set_align(platform::Stage::ALIGN_TOP_LEFT);
    stage.set_scaleMode(platform::Stage::SCALE_NO_SCALE);
    platform::Lib::current()->set_loaderInfo(platform::LoaderInfo::create());
    platform::Lib::chdirToExecutable();
    platform::Assets::initialize();
    uploadCatalogue();
    const QdrClass* document = QdrClass::of<DocumentClass>();
    Ref<platform::DisplayObject> root =
        document ? refCast<platform::DisplayObject>(document->createInstance()) : nullptr;
    if (root) {
        platform::Lib::current()->addChild(root);
    }
}
