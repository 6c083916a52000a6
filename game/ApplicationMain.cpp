#include "game/ApplicationMain.h"

#include "catalogue/DefaultAssetLibrary.h"
#include "catalogue/EmbeddedCatalogue.h"
#include "core/QdrClass.h"
#include "engine/QdrG.h"
#include "engine/QdrGame.h"
#include "game/Arrow.h"
#include "game/ArrowGlow.h"
#include "game/Cat.h"
#include "game/Credits.h"
#include "game/DocumentClass.h"
#include "game/HandSegment.h"
#include "game/IntroState.h"
#include "game/MainState.h"
#include "game/TorsoSegment.h"
#include "platform/assets/Assets.h"
#include "platform/core/FramePoll.h"
#include "platform/display/LoaderInfo.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/render/TexturePixels.h"
#include "platform/system/Application.h"
#include "platform/system/Lib.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

qdr::Ref<qdr::DefaultAssetLibrary> defaultLibrary() {
    return qdr::refCast<qdr::DefaultAssetLibrary>(platform::Assets::getLibrary("default"));
}

enum class AllocatorStep { BEFORE_THREADS, AFTER_FIRST_FRAME };

// Where the C library is glibc, the game's settings of its allocator, each made once at its step.
// QDR_ALLOCATOR_DEFAULTS, a measurement switch for the soaks that weigh them, names the settings left at
// glibc's own: "arenas", "threshold" or both.
void setAllocator(AllocatorStep step) {
#if defined(__GLIBC__)
    const char* asIs = std::getenv("QDR_ALLOCATOR_DEFAULTS");
    const auto set = [asIs](const char* name, int option, int value) {
        if (!asIs || !std::strstr(asIs, name)) {
            mallopt(option, value);
        }
    };
    if (step == AllocatorStep::BEFORE_THREADS) {
        // One heap for every thread: each that allocates (the decode thread, SDL's, the GL driver's) would
        // reserve a 64 MiB arena of address space (a VmPeak at 3 s of 2,696,776 kB against 599,844 kB,
        // docs/figures/dev-vm/4cc4dc8/memory.tsv), and under an address-space limit the GL driver crashes on
        // what is left. Memory in play is about the same either way.
        set("arenas", M_ARENA_MAX, 1);
    } else {
        // Every picture and its texture pixels get a mapping of their own and leave at their free. glibc's
        // sliding threshold rises to the largest block freed, after which the heap keeps what the pictures
        // give back (a VmRSS in play of 160,248 kB against 139,788 kB,
        // docs/figures/dev-vm/4cc4dc8/memory.tsv).
        set("threshold", M_MMAP_THRESHOLD, 128 * 1024);
    }
#else
    (void)step;
#endif
}

// Every class of the game, in the order a player meets them: `visit.template operator()<T>(name)` for each.
template <class Visit> void eachClass(const Visit& visit) {
    visit.template operator()<DocumentClass>("DocumentClass");
    visit.template operator()<IntroState>("IntroState");
    visit.template operator()<MainState>("MainState");
    visit.template operator()<TorsoSegment>("TorsoSegment");
    visit.template operator()<HandSegment>("HandSegment");
    visit.template operator()<Arrow>("Arrow");
    visit.template operator()<ArrowGlow>("ArrowGlow");
    visit.template operator()<Cat>("Cat");
    visit.template operator()<Credits>("Credits");
}

} // namespace

int ApplicationMain::processEntry(const std::function<void()>& started) {
    const int code = platform::Lib::runGuarded([&started] {
        setAllocator(AllocatorStep::BEFORE_THREADS);
        // The decoding waits for the first frame: beside it, its page faults slow the main thread.
        const auto firstFrame = std::make_shared<qdr::ImageDecodeThread::Gate>();
        try {
            start(
                firstFrame, firstFrame, [](const std::function<void()>& onReady) { main(onReady); }, started);
        } catch (...) {
            // Before the error box: the pictures decoded ahead go and the decoder is told to stop; a decode
            // in progress runs on beside the box and the exit, never joined.
            if (auto library = defaultLibrary()) {
                library->dropImagesAhead();
            }
            throw;
        }
    });
    // The display list and the facade go while the platform's statics still stand.
    platform::Lib::current()->removeChildren();
    QdrG::shutdown();
    qdr::DefaultAssetLibrary::stopLoader();
    return code;
}

void ApplicationMain::start(std::shared_ptr<qdr::ImageDecodeThread::Gate> decodeGate,
                            std::shared_ptr<qdr::ImageDecodeThread::Gate> afterFirstFrame,
                            const OpenWindow& openWindow, const std::function<void()>& started) {
    startCatalogue(std::move(decodeGate));
    registerClasses();
    QdrG::staticInit();
    openWindow([&afterFirstFrame, &started] {
        onStageReady();
        uploadCatalogueAhead(std::move(afterFirstFrame));
        if (started) {
            started();
        }
    });
}

void ApplicationMain::startCatalogue(std::shared_ptr<qdr::ImageDecodeThread::Gate> gate) {
    qdr::EmbeddedCatalogue::registerResources();
    qdr::DefaultAssetLibrary::install();
    platform::Assets::initialize();
    if (auto library = defaultLibrary()) {
        library->decodeImagesAhead(picturesAhead(), std::move(gate));
    }
}

std::vector<std::string> ApplicationMain::picturesAhead() {
    std::vector<std::string> pictures;
    eachClass([&pictures]<class T>(const char* /*name*/) {
        if constexpr (requires { T::pictures(); }) {
            const std::vector<std::string>& own = T::pictures();
            pictures.insert(pictures.end(), own.begin(), own.end());
        }
    });
    return pictures;
}

void ApplicationMain::uploadCatalogueAhead(std::shared_ptr<qdr::ImageDecodeThread::Gate> afterFirstFrame) {
    // The poll's first run is in the first frame, which waits for nothing it does not show; the next opens
    // the decoding; from then on it uploads.
    enum class Phase { FIRST_FRAME, AFTER_FIRST_FRAME, UPLOADING };
    struct Poll {
        platform::FramePoll::Id id = 0;
        Phase phase = Phase::FIRST_FRAME;
        std::shared_ptr<qdr::ImageDecodeThread::Gate> gate;
    };
    auto poll = std::make_shared<Poll>();
    poll->gate = std::move(afterFirstFrame);
    poll->id = platform::FramePoll::add(
        [poll] {
            switch (poll->phase) {
            case Phase::FIRST_FRAME:
                poll->phase = Phase::AFTER_FIRST_FRAME;
                return;
            case Phase::AFTER_FIRST_FRAME:
                poll->phase = Phase::UPLOADING;
                if (poll->gate) {
                    // Before the decoding allocates: the first frame's own allocations keep glibc's defaults.
                    setAllocator(AllocatorStep::AFTER_FIRST_FRAME);
                    std::exchange(poll->gate, nullptr)->open();
                }
                break;
            case Phase::UPLOADING:
                break;
            }
            auto library = defaultLibrary();
            platform::Application* app = platform::Application::current();
            if (!library || !app || library->imagesAheadToUpload() == 0) {
                platform::FramePoll::remove(poll->id);
                return;
            }
            library->uploadImagesAhead(
                [app](platform::BitmapData& bitmap, platform::TexturePixels&& texture) {
                    app->uploadTexture(bitmap, std::move(texture));
                },
                kUploadBudgetMs);
        },
        platform::FramePoll::Phase::ASSETS);
}

void ApplicationMain::registerClasses() {
    eachClass([]<class T>(const char* name) { QdrClass::define<T>(name); });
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
    const QdrClass* document = QdrClass::of<DocumentClass>();
    qdr::Ref<platform::DisplayObject> root =
        document ? qdr::refCast<platform::DisplayObject>(document->createInstance()) : nullptr;
    if (root) {
        platform::Lib::current()->addChild(root);
    }
}
