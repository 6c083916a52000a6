#include "game/ApplicationMain.h"

#include "catalogue/DefaultAssetLibrary.h"
#include "core/QdrClass.h"
#include "game/Arrow.h"
#include "game/ArrowGlow.h"
#include "game/Cat.h"
#include "game/Credits.h"
#include "game/DocumentClass.h"
#include "game/EmbeddedCatalogue.h"
#include "game/HandSegment.h"
#include "game/IntroState.h"
#include "game/MainState.h"
#include "game/TorsoSegment.h"
#include "platform/assets/Assets.h"
#include "platform/core/FramePoll.h"
#include "platform/display/DisplayObject.h"
#include "platform/render/TexturePixels.h"
#include "platform/system/Application.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

const char* const ApplicationMain::VERSION = ZUMBRIVEL_VERSION;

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
    // The decoding waits for the first frame: beside it, its page faults slow the main thread.
    const auto firstFrame = std::make_shared<qdr::ImageDecodeThread::Gate>();
    return qdr::run(runOptions(firstFrame, firstFrame, started));
}

qdr::RunOptions ApplicationMain::options() {
    qdr::RunOptions o;
    o.width = WINDOW_WIDTH;
    o.height = WINDOW_HEIGHT;
    o.fps = FRAME_RATE;
    o.background = 0x000000;
    o.title = "Zumbrivel";
    o.windowFlags = WINDOW_FLAGS;
    o.package = {"Quadrillo", "Zumbrivel", "org.quadrillo.zumbrivel", VERSION};
    o.icon = ICON;
    // The catalogue's one table holds the engine's files beside the game's.
    o.records = {qdr::EmbeddedCatalogue::records()};
    o.registerClasses = registerClasses;
    o.chdirToExecutable = true;
    o.root = []() -> qdr::Ref<platform::DisplayObject> {
        const QdrClass* document = QdrClass::of<DocumentClass>();
        return document ? qdr::refCast<platform::DisplayObject>(document->createInstance()) : nullptr;
    };
    return o;
}

qdr::RunOptions ApplicationMain::runOptions(std::shared_ptr<qdr::ImageDecodeThread::Gate> decodeGate,
                                            std::shared_ptr<qdr::ImageDecodeThread::Gate> afterFirstFrame,
                                            const std::function<void()>& started) {
    qdr::RunOptions o = options();
    o.beforeStart = [] { setAllocator(AllocatorStep::BEFORE_THREADS); };
    o.assetsReady = [decodeGate] {
        if (auto library = defaultLibrary()) {
            library->decodeImagesAhead(picturesAhead(), decodeGate);
        }
    };
    o.stageReady = [afterFirstFrame, started] {
        uploadCatalogueAhead(afterFirstFrame);
        if (started) {
            started();
        }
    };
    // Before the error box: the pictures decoded ahead go and the decoder is told to stop; a decode in
    // progress runs on beside the box and the exit, never joined.
    o.startFailed = [] {
        if (auto library = defaultLibrary()) {
            library->dropImagesAhead();
        }
    };
    return o;
}

void ApplicationMain::onStageReady() {
    qdr::startStage(options());
}

void ApplicationMain::startCatalogue(std::shared_ptr<qdr::ImageDecodeThread::Gate> gate) {
    qdr::startAssets(runOptions(std::move(gate)));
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
