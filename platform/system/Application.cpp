#include "platform/system/Application.h"

#include "platform/core/Error.h"
#include "platform/core/FramePoll.h"
#include "platform/core/Trace.h"
#include "platform/display/ImageCodec.h"
#include "platform/events/FocusEvent.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/render/Renderer.h"
#include "platform/system/Lib.h"
#include "platform/system/VideoDriverChoice.h"
#include "platform/system/X11ErrorTrap.h"
#include "platform/ui/GameInputDevices.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/MouseInput.h"

#include <SDL.h>
#include <sys/resource.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace platform {

namespace {

Application*& currentApp() {
    static Application* app = nullptr;
    return app;
}

// The address space (RLIMIT_AS, `ulimit -v`) a window with its GL context is not tried below: under less,
// Mesa's drivers crash on their failed allocations while the context is made or the first shaders link.
// The game played from 480 MiB with llvmpipe's threads on 8 cores; the rest is margin.
constexpr rlim_t kAddressSpaceForGL = rlim_t{640} << 20;

// Why the window is not tried under the process's address-space limit, "" when it is not below.
std::string addressSpaceShortfall() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur >= kAddressSpaceForGL) {
        return {};
    }
    return "the address space is limited to " + std::to_string(limit.rlim_cur >> 20) +
           " MiB (ulimit -v), below the " + std::to_string(kAddressSpaceForGL >> 20) +
           " MiB the GL driver may take";
}

// The window manager shows the picture as the window's icon (on X11, its _NET_WM_ICON).
void setIcon(SDL_Window* window, const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) {
        return;
    }
    DecodedImage image = ImageCodec::decode(bytes);
    if (!image.ok()) {
        Trace::warn(std::string("The window's icon is left out: ") + image.error->what());
        return;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image.argb.data(), image.width, image.height,
                                                              32, image.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        Trace::warn(std::string("The window's icon is left out: ") + SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

#if defined(__EMSCRIPTEN__)
// Why the page got no WebGL 2 context, in words a player can act on, with SDL's own reason after them:
// the browser lacks WebGL 2, or has it turned off (or no graphics driver gives it one).
std::string webglShortfall(const std::string& why) {
    // clang-format off
    const int kind = MAIN_THREAD_EM_ASM_INT({
        if (typeof WebGL2RenderingContext === "undefined") {
            return 1;
        }
        return document.createElement("canvas").getContext("webgl2") ? 0 : 2;
    });
    // clang-format on
    const char* said = kind == 1 ? "this browser has no WebGL 2; play in a browser that has it"
                       : kind == 2
                           ? "WebGL 2 is turned off in this browser or its graphics driver gives none; "
                             "turn it on in the browser's settings or play in another browser"
                           : nullptr;
    if (!said) {
        return why;
    }
    return why.empty() ? said : std::string(said) + " (" + why + ")";
}
#endif

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

Application* Application::current() {
    return currentApp();
}

void Application::setGLAttributes(int windowFlags) {
#if defined(__EMSCRIPTEN__)
    // WebGL 2, which is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, (windowFlags & WindowSettings::DEPTH_BUFFER) ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, (windowFlags & WindowSettings::STENCIL_BUFFER) ? 8 : 0);
}

Application::Application(const WindowSettings& settings) : _settings(settings), _clock(steadySeconds) {
    if (currentApp()) {
        throw Error("Application: one is already running");
    }
    Uint32 systems = SDL_INIT_EVENTS | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER;
    if (!settings.headless) {
        systems |= SDL_INIT_VIDEO;
    }
    if (SDL_InitSubSystem(systems) != 0) {
        throw Error(std::string("SDL could not start: ") + SDL_GetError());
    }
    if (!settings.headless) {
        // Where no display answers SDL starts a driver that shows nothing, and the game would play unseen.
        const char* started = SDL_GetCurrentVideoDriver();
        const std::string driver = started ? started : "";
        if (!VideoDriverChoice::acceptable(driver, SDL_GetHint(SDL_HINT_VIDEODRIVER))) {
            SDL_QuitSubSystem(systems);
            throw Error("SDL could not start: " + VideoDriverChoice::refusal(driver, SDL_getenv("DISPLAY"),
                                                                             SDL_getenv("WAYLAND_DISPLAY")));
        }
        const std::string windowFailed = "The OpenGL window could not open: ";
        if (const std::string why = addressSpaceShortfall(); !why.empty()) {
            SDL_QuitSubSystem(systems);
            throw Error(windowFailed + why);
        }
        setGLAttributes(settings.flags);
        Uint32 wflags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
        if (settings.flags & WindowSettings::RESIZABLE) {
            wflags |= SDL_WINDOW_RESIZABLE;
        }
        if (settings.flags & WindowSettings::BORDERLESS) {
            wflags |= SDL_WINDOW_BORDERLESS;
        }
        if (settings.flags & WindowSettings::FULLSCREEN) {
            wflags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        }
        // A protocol error while the window and its context are made (a GL driver that loads only in
        // part) fails the start-up like any window that cannot open, rather than ending the process in
        // Xlib's default handler.
        X11ErrorTrap trap;
        const auto fail = [&](const std::string& message) {
            if (_context) {
                SDL_GL_DeleteContext(_context);
                _context = nullptr;
            }
            if (_window) {
                SDL_DestroyWindow(_window);
                _window = nullptr;
            }
            // Before the display closes with the video subsystem.
            trap.release();
            SDL_QuitSubSystem(systems);
            throw Error(message);
        };
        const auto failOnXError = [&] {
            if (const std::string why = trap.firstError(_window); !why.empty()) {
                fail(windowFailed + why);
            }
        };
        _window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   settings.width, settings.height, wflags);
        failOnXError();
        if (!_window) {
            // The window loads the GL library first; loading it again tells which of the two failed.
            std::string what = windowFailed;
            std::string why = SDL_GetError();
            if (SDL_GL_LoadLibrary(nullptr) != 0) {
                what = "The OpenGL library could not load: ";
                why = SDL_GetError();
            } else {
                SDL_GL_UnloadLibrary();
            }
            fail(what + why);
        }
        setIcon(_window, settings.icon);
        _context = SDL_GL_CreateContext(_window);
        if (!_context) {
            const std::string why = SDL_GetError();
            failOnXError();
#if defined(__EMSCRIPTEN__)
            fail("No WebGL 2 context: " + webglShortfall(why));
#else
            fail("No OpenGL 3.3 context: " + why);
#endif
        }
        SDL_GL_MakeCurrent(_window, _context);
#if !defined(__EMSCRIPTEN__)
        // In the browser the frames come at the display's rate anyway (and SDL would time a loop that
        // does not exist yet).
        SDL_GL_SetSwapInterval((settings.flags & WindowSettings::VSYNC) ? 1 : 0);
#endif
        failOnXError();
        trap.release();
        try {
            _renderer = std::make_unique<Renderer>();
        } catch (...) {
            SDL_GL_DeleteContext(_context);
            SDL_DestroyWindow(_window);
            SDL_QuitSubSystem(systems);
            throw;
        }
    }
    currentApp() = this;
    _stage = qdr::self<Stage>(&Lib::stage());
    _stage->set_host(this);
    _stage->set_color(settings.color);
    _stage->set_frameRate(settings.frameRate);
    _pacer.set_frameRate(_stage->get_frameRate());
    _devices = std::make_unique<GameInputDevices>([this](JoystickEvent& e) { dispatchTo(e, nullptr); });
    _mouse = std::make_unique<MouseInput>(*_stage);
    syncSize();
}

Application::~Application() {
    _stage->set_host(nullptr);
    _devices.reset();
    _mouse.reset();
    _renderer.reset();
    if (_context) {
        SDL_GL_DeleteContext(_context);
    }
    if (_window) {
        SDL_DestroyWindow(_window);
    }
    // Video stays initialised: quitting it unloads the GL driver, and a later window in this process
    // (tests open several) gets a fresh one anyway.
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    currentApp() = nullptr;
}

void Application::syncSize() {
    if (!_window) {
        return;
    }
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    if (w > 0 && h > 0) {
        _stage->hostResized(w, h);
    }
}

void Application::hostResize(int width, int height) {
    if (!_window) {
        _stage->hostResized(width, height);
        return;
    }
    SDL_SetWindowSize(_window, width, height);
    syncSize();
}

void Application::hostDisplayState(StageDisplayState state) {
    if (_window) {
        const Uint32 mode = state == StageDisplayState::NORMAL ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (SDL_SetWindowFullscreen(_window, mode) != 0) {
            return;
        }
    }
    _stage->hostDisplayStateChanged(state);
    syncSize();
}

void Application::hostFrameRate(double fps) {
    _pacer.set_frameRate(fps);
}

void Application::dispatchTo(Event& event, EventDispatcher* target) {
    event.resetPropagation();
    (target ? target : _stage.get())->dispatchEvent(event);
}

void Application::inject(std::unique_ptr<Event> event, const qdr::Ref<EventDispatcher>& target) {
    if (event) {
        _injected.push_back({std::move(event), target});
    }
}

void Application::translate(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        _running = false;
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            syncSize();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focusChanged(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focusChanged(false);
            break;
#if defined(__EMSCRIPTEN__)
        // A browser hides a page (another tab, a minimised window) without always taking its focus: hidden
        // counts as lost, with the held keys released, as a desktop window's focus is.
        case SDL_WINDOWEVENT_HIDDEN:
            SDL_ResetKeyboard();
            focusChanged(false);
            break;
        case SDL_WINDOWEVENT_SHOWN:
            if (_window && (SDL_GetWindowFlags(_window) & SDL_WINDOW_INPUT_FOCUS) != 0) {
                focusChanged(true);
            }
            break;
#endif
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SDL_Keysym& k = e.key.keysym;
        KeyboardEvent ke(e.type == SDL_KEYDOWN ? KeyboardEvent::KEY_DOWN : KeyboardEvent::KEY_UP,
                         KeyCodes::keyCode(k.sym, k.scancode), KeyCodes::charCode(k.sym, k.scancode));
        ke.shiftKey = (k.mod & KMOD_SHIFT) != 0;
        ke.ctrlKey = (k.mod & KMOD_CTRL) != 0;
        ke.altKey = (k.mod & KMOD_ALT) != 0;
        dispatchTo(ke, nullptr);
        break;
    }
    case SDL_MOUSEMOTION:
        _mouse->move(e.motion.x, e.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) {
            _mouse->button(e.button.x, e.button.y, e.type == SDL_MOUSEBUTTONDOWN);
        }
        break;
    default:
        _devices->handle(e);
        break;
    }
}

void Application::focusChanged(bool in) {
    // Two sources (the window's focus and, in the browser, the page's visibility) tell one change once.
    if (_focused == in) {
        return;
    }
    _focused = in;
    FocusEvent f(in ? FocusEvent::FOCUS_IN : FocusEvent::FOCUS_OUT);
    dispatchTo(f, nullptr);
}

void Application::pumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        translate(e);
    }
    // Injected events dispatched by these listeners wait for the next pump.
    std::deque<Injected> batch;
    batch.swap(_injected);
    for (Injected& i : batch) {
        dispatchTo(*i.event, i.target.get());
    }
}

void Application::renderStage() {
    if (!_renderer) {
        return;
    }
    SDL_GL_MakeCurrent(_window, _context);
    _renderer->render(*_stage, _stage->get_stageWidth(), _stage->get_stageHeight(), _stage->get_color());
}

void Application::frameLogic() {
    pumpEvents();
    FramePoll::runAll();
    _stage->dispatchEnterFrame();
}

void Application::present() {
    if (_renderer) {
        renderStage();
        if (_afterDraw) {
            _afterDraw();
        }
        SDL_GL_SwapWindow(_window);
    }
}

void Application::runFrame(bool draw) {
    frameLogic();
    if (draw) {
        present();
    }
}

void Application::uploadTexture(BitmapData& bitmap) {
    if (_renderer) {
        _renderer->textureOf(bitmap);
    }
}

void Application::uploadTexture(BitmapData& bitmap, TexturePixels ready) {
    if (_renderer) {
        _renderer->textureOf(bitmap, std::move(ready));
    }
}

std::vector<std::uint32_t> Application::readPixels(int x, int y, int width, int height) const {
    if (!_renderer) {
        return {};
    }
    return _renderer->readPixels(x, y, width, height, _stage->get_stageHeight());
}

#if defined(__EMSCRIPTEN__)

void Application::run() {
    _running = true;
    _framesDispatched = 0;
    // Frame rate 0: the browser's (requestAnimationFrame). The last argument leaves for the browser
    // without returning: no destructor of the calling frames runs, but their stack is reused, so this
    // object must not live there (Lib::create holds it on the heap).
    emscripten_set_main_loop_arg([](void* app) { static_cast<Application*>(app)->browserFrame(); }, this, 0,
                                 1);
}

void Application::browserFrame() {
    if (!_running) {
        emscripten_cancel_main_loop();
        // The page would keep the last frame as if the game went on: it says that the game has ended.
        EM_ASM({
            if (Module['qdrEnded']) {
                Module['qdrEnded']();
            }
        });
        return;
    }
    try {
        _pacer.frameDispatched(_clock());
        ++_framesDispatched;
        runFrame();
    } catch (...) {
        _running = false;
        emscripten_cancel_main_loop();
        if (_frameError) {
            _frameError(std::current_exception());
        }
    }
}

#else

void Application::run() {
    _running = true;
    _framesDispatched = 0;
    int skipped = 0;
    while (_running) {
        double t = _clock();
        if (_pacer.due(t)) {
            _pacer.frameDispatched(t);
            ++_framesDispatched;
            frameLogic();
            // When the next frame is already due, skip drawing this one (at most a few in a row) so that
            // slow drawing costs frames on screen, not frame events.
            const bool draw = !_pacer.behind(_clock()) || skipped >= 3;
            skipped = draw ? 0 : skipped + 1;
            if (draw) {
                present();
            }
            continue;
        }
        // Keep pumping input while waiting; sleep most of the wait, then yield for the last stretch.
        pumpEvents();
        if (!_running) {
            break;
        }
        const double wait = _pacer.untilNext(_clock());
        if (_sleep) {
            if (wait > 0) {
                _sleep(wait);
            }
        } else if (wait > 0.002) {
            std::this_thread::sleep_for(std::chrono::duration<double>(wait - 0.0015));
        } else if (wait > 0) {
            std::this_thread::yield();
        }
    }
}

#endif

} // namespace platform
