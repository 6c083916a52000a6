/*
 * Keeps the process-wide stage, clock and package strings in one record made on first use, and
 * drives the application that runs the frame loop. create fills the window settings, makes the
 * application, calls the ready callback and then runs the loop; exit and injectEvent reach the
 * application through Application::current and have their own answer when there is none. An
 * ordinary exception from a frame goes to Fatal::uncaught, while std::bad_alloc is rethrown for
 * runGuarded, which turns it into the error box and -1.
 */
#include "platform/system/Lib.h"

#include "core/QdrNum.h"
#include "platform/core/Fatal.h"
#include "platform/net/SharedObject.h"
#include "platform/render/Renderer.h"
#include "platform/system/Application.h"
#include "platform/system/ErrorBox.h"
#include "platform/system/VideoDriverChoice.h"

#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>

namespace platform {

namespace {

struct LibState {
    qdr::Ref<Stage> stage;
    qdr::Ref<MovieClip> current;
    std::function<double()> timer;
    std::string company;
    std::string file;
    std::string packageId;
    std::string version;
#if defined(__EMSCRIPTEN__)
    std::unique_ptr<Application> browserApp;
#endif
};

// A function-local static is built on the first call, so the record is ready even for code that
// runs during static initialisation.
LibState& state() {
    static LibState s;
    return s;
}

double standardMs() {
    using namespace std::chrono;
    // The origin is taken on the first call, before the second clock reading, so the result is
    // never negative and starts near 0. While a replacement clock answers, this origin is not set.
    static const steady_clock::time_point origin = steady_clock::now();
    return duration<double, std::milli>(steady_clock::now() - origin).count();
}

} // namespace

Stage& Lib::stage() {
    LibState& s = state();
    // The stage and its root clip are made together, so testing the stage alone is enough to know
    // that both exist.
    if (!s.stage) {
        s.stage = qdr::make<Stage>();
        s.current = qdr::make<MovieClip>();
        s.stage->addChild(s.current);
    }
    return *s.stage;
}

const qdr::Ref<MovieClip>& Lib::current() {
    // Called for its side effect: without it the clip would still be null on first use.
    stage();
    return state().current;
}

int Lib::getTimer() {
    const LibState& s = state();
    // floor rounds down before the conversion: 16.9 gives 16, and a replacement clock that answers
    // -0.5 gives -1, not 0.
    return qdr::toInt32(std::floor(s.timer ? s.timer() : standardMs()));
}

void Lib::set_timerFunction(std::function<double()> ms) {
    state().timer = std::move(ms);
}

void Lib::setPackage(std::string company, std::string file, std::string packageId, std::string version) {
    LibState& s = state();
    s.company = std::move(company);
    s.file = std::move(file);
    s.packageId = std::move(packageId);
    s.version = std::move(version);
}

const std::string& Lib::get_company() {
    return state().company;
}
const std::string& Lib::get_file() {
    return state().file;
}
const std::string& Lib::get_packageId() {
    return state().packageId;
}
const std::string& Lib::get_version() {
    return state().version;
}

void Lib::create(const std::function<void()>& onReady, int width, int height, double frameRate,
                 std::uint32_t color, int flags, const std::string& title,
                 std::span<const std::uint8_t> icon) {
    WindowSettings ws;
    ws.width = width;
    ws.height = height;
    ws.frameRate = frameRate;
    ws.color = color;
    ws.flags = flags;
    ws.title = title;
    // The span only borrows the caller's bytes, so the settings take a copy of their own.
    ws.icon.assign(icon.begin(), icon.end());
    auto held = std::make_unique<Application>(ws);
    // Taken before the move below, which empties held but leaves the object at the same address.
    // Elsewhere held keeps ownership, and the application is destroyed when this call ends.
    Application& app = *held;
#if defined(__EMSCRIPTEN__)
    // The browser's loop outlives this call and reuses its stack: the application stays, as the page does.
    state().browserApp = std::move(held);
#endif
    // Runs outside the try block, so an exception from the callback goes straight to the caller
    // and not through loopFailed.
    if (onReady) {
        onReady();
    }
    // Rethrows the stored error to sort it by type. Whatever is not a std::exception matches
    // neither handler and leaves the lambda as it came.
    const auto loopFailed = [](const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::bad_alloc&) {
            // Memory running out is no mistake of the program: it ends as a start-up that fails.
            throw;
        } catch (const std::exception& e) {
            Fatal::uncaught(e.what());
        }
    };
    // Where `run` returns nothing (the browser's loop) the frames fail outside this call.
    app.set_frameError([loopFailed](std::exception_ptr error) { runGuarded([&] { loopFailed(error); }); });
    try {
        app.run();
    } catch (...) {
        loopFailed(std::current_exception());
    }
}

void Lib::exit() {
    if (Application* app = Application::current()) {
        app->stop();
    }
}

void Lib::injectEvent(std::unique_ptr<Event> event, const qdr::Ref<EventDispatcher>& target) {
    if (!event) {
        return;
    }
    // With an application the event changes owner and waits in its queue. Without one it is
    // dispatched before this call returns and destroyed at its end, so a listener must not keep
    // the reference.
    if (Application* app = Application::current()) {
        app->inject(std::move(event), target);
        return;
    }
    event->resetPropagation();
    if (target) {
        target->dispatchEvent(*event);
    } else {
        stage().dispatchEvent(*event);
    }
}

void Lib::openURL(const std::string& url) {
    SDL_OpenURL(url.c_str());
}

void Lib::chdirToExecutable() {
    // The save store's relative paths mean what they meant to the shell that started the program.
    SharedObject::recordStartDirectory();
    if (char* base = SDL_GetBasePath()) {
        if (chdir(base) != 0) {
            // ignored: start-up goes on in the current directory
        }
        // SDL allocates the path, and the caller has to release it whether or not the directory
        // change worked.
        SDL_free(base);
    }
}

void Lib::showError(const std::string& message) {
    std::fprintf(stderr, "Error: %s\n", message.c_str());
    // Flushed before the modal box opens, so the text is out while the box waits for an answer.
    std::fflush(stderr);
    // Without a display the box cannot open; the text on stderr stands in for it.
    if (VideoDriverChoice::asksOnlyHeadless(SDL_GetHint(SDL_HINT_VIDEODRIVER))) {
        return;
    }
    ErrorBox::show(message);
}

// The std::bad_alloc handler must stay ahead of the std::exception one, its base class, or the
// fixed out-of-memory text would never be used.
int Lib::runGuarded(const std::function<void()>& entry) {
    try {
        entry();
        return 0;
    } catch (const std::bad_alloc&) {
        showError(kOutOfMemory);
    } catch (const std::exception& e) {
        showError(e.what());
    } catch (...) {
        showError("unknown error");
    }
    return -1;
}

int Lib::maxTextureSize() {
    return Renderer::maxTextureSize();
}

} // namespace platform
