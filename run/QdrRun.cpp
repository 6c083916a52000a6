#include "run/QdrRun.h"

#include "catalogue/DefaultAssetLibrary.h"
#include "catalogue/EngineAssets.h"
#include "engine/QdrG.h"
#include "engine/QdrGame.h"
#include "platform/assets/Assets.h"
#include "platform/assets/EmbeddedResources.h"
#include "platform/core/Error.h"
#include "platform/core/Trace.h"
#include "platform/display/BitmapData.h"
#include "platform/display/ImageCodec.h"
#include "platform/display/LoaderInfo.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/system/Application.h"
#include "platform/system/Lib.h"

#include <cxxabi.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>

namespace qdr {

namespace {

// The test options from outside: how many frames to draw, and where to write the last one.
struct OutsideOptions {
    std::optional<int> frames;
    std::string readBack;
};

OutsideOptions outsideOptions() {
    OutsideOptions o;
    const char* frames = std::getenv("QDR_RUN_FRAMES");
    if (frames && *frames) {
        const std::string_view text(frames);
        int n = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (error != std::errc() || end != text.data() + text.size() || n <= 0) {
            throw platform::Error("QDR_RUN_FRAMES is a count of frames above 0, not \"" + std::string(text) +
                                  "\"");
        }
        o.frames = n;
    }
    if (const char* file = std::getenv("QDR_RUN_READBACK"); file && *file) {
        if (!o.frames) {
            throw platform::Error("QDR_RUN_READBACK names the file for the last of QDR_RUN_FRAMES frames, "
                                  "which is not set");
        }
        o.readBack = file;
    }
    return o;
}

// The window's pixels as a PNG file.
void writeReadBack(platform::Application& app, const std::string& file) {
    const platform::Stage& stage = app.stage();
    const int width = stage.get_stageWidth();
    const int height = stage.get_stageHeight();
    const std::vector<std::uint32_t> pixels = app.readPixels(0, 0, width, height);
    auto bitmap = make<platform::BitmapData>(width, height, false, 0);
    for (int y = 0; y < height && !pixels.empty(); ++y) {
        for (int x = 0; x < width; ++x) {
            bitmap->setPixel32(x, y,
                               static_cast<std::int32_t>(pixels[static_cast<std::size_t>(y * width + x)]));
        }
    }
    const std::vector<std::uint8_t> png = platform::ImageCodec::encodePNG(*bitmap);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    out.close();
    if (png.empty() || !out) {
        throw platform::Error("the last frame could not be written to " + file + " (QDR_RUN_READBACK)");
    }
}

// Ends the loop once `frames` frames are drawn, after writing the last one where `readBack` says.
void endAfter(const OutsideOptions& outside) {
    platform::Application* app = platform::Application::current();
    if (!outside.frames || !app) {
        return;
    }
    auto left = std::make_shared<int>(*outside.frames);
    // Left in place once done (clearing it would destroy the function while it runs): the loop ends after
    // this frame.
    app->set_afterDraw([app, left, file = outside.readBack] {
        if (--*left != 0) {
            return;
        }
        if (!file.empty()) {
            writeReadBack(*app, file);
        }
        platform::Lib::exit();
    });
}

// The icon's PNG bytes, embedded data that lives as long as the program; none for an empty id, and none with
// one warning for an id that names no embedded file.
std::span<const std::uint8_t> iconBytes(const std::string& id) {
    if (id.empty()) {
        return {};
    }
    if (const std::optional<platform::ResourceInfo> icon = platform::EmbeddedResources::findByPath(id)) {
        return icon->bytes;
    }
    platform::Trace::warn("The window's icon \"" + id + "\" is not an embedded file");
    return {};
}

} // namespace

std::string className(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

void startAssets(const RunOptions& options) {
    for (const std::span<const platform::EmbeddedRecord> table : options.records) {
        platform::EmbeddedResources::registerResources(table);
    }
    EngineAssets::registerResources();
    DefaultAssetLibrary::install();
    platform::Assets::initialize();
    if (options.assetsReady) {
        options.assetsReady();
    }
}

void startEngine(const RunOptions& options) {
    if (options.registerClasses) {
        options.registerClasses();
    }
    if (options.firstState) {
        options.firstState();
    }
    QdrG::staticInit();
}

void startStage(const RunOptions& options) {
    platform::Stage& stage = platform::Lib::stage();
    stage.set_align(platform::Stage::ALIGN_TOP_LEFT);
    stage.set_scaleMode(platform::Stage::SCALE_NO_SCALE);
    platform::Lib::current()->set_loaderInfo(platform::LoaderInfo::create());
    if (options.chdirToExecutable) {
        platform::Lib::chdirToExecutable();
    }
    platform::Assets::initialize();
    Ref<platform::DisplayObject> child;
    if (options.root) {
        child = options.root();
    } else if (options.firstState) {
        // The engine's splash plays first, then the game switches to the first state.
        child = make<QdrGame>(0, 0, &options.firstState());
    }
    if (child) {
        platform::Lib::current()->addChild(child);
    }
    if (options.stageReady) {
        options.stageReady();
    }
}

void shutDown() {
    // The display list and the facade go while the platform's statics still stand; the loader's thread
    // runs getters that reach the library's queues and the class registry, which the exit takes down.
    platform::Lib::current()->removeChildren();
    QdrG::shutdown();
    DefaultAssetLibrary::stopLoader();
}

int run(const RunOptions& options) {
    const int code = platform::Lib::runGuarded([&options] {
        if (options.beforeStart) {
            options.beforeStart();
        }
        try {
            const OutsideOptions outside = outsideOptions();
            startAssets(options);
            startEngine(options);
            const RunOptions::Package& p = options.package;
            platform::Lib::setPackage(p.company, p.file.empty() ? options.title : p.file, p.id, p.version);
            platform::Lib::create(
                [&options, &outside] {
                    startStage(options);
                    endAfter(outside);
                },
                options.width, options.height, options.fps, options.background, options.windowFlags,
                options.title, iconBytes(options.icon));
        } catch (...) {
            if (options.startFailed) {
                options.startFailed();
            }
            throw;
        }
    });
    shutDown();
    return code;
}

} // namespace qdr
