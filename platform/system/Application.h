#pragma once

#include "core/Ref.h"
#include "platform/display/Stage.h"
#include "platform/events/Event.h"
#include "platform/system/FramePacer.h"
#include "platform/system/WindowSettings.h"

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// SDL stays behind the platform: its types are only named here.
struct SDL_Window;
union SDL_Event;

namespace platform {

class BitmapData;
class GameInputDevices;
class MouseInput;
class Renderer;
class TexturePixels;

/// The running platform: SDL, the window with its GL context, the renderer, the event pump and the paced
/// frame loop around Lib's stage. One exists at a time.
///
/// One frame: every pending OS event and every injected event is translated and dispatched; the frame
/// pollers run (FramePoll); "enterFrame" goes out; the stage is drawn and presented.
class Application : public StageHost {
public:
    // Opens SDL (and the window and context unless headless); throws platform::Error on failure.
    explicit Application(const WindowSettings& settings);
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* current();
    // Asks SDL for the GL context and buffers of a window with the platform's window flags
    // (WindowSettings): 3.3 core, double-buffered 8-bit RGB, depth and stencil when the flags ask. Called
    // before SDL opens the window: by the constructor, and by code opening a bare window of its own.
    static void setGLAttributes(int windowFlags);

    Stage& stage() { return *_stage; }
    SDL_Window* window() const { return _window; }
    Renderer* renderer() const { return _renderer.get(); }

    // Translates and dispatches every pending OS event, then every injected one. SDL_QUIT ends `run`.
    void pumpEvents();
    // Queues `event` for dispatch on `target` (the stage when null) at the next pump, after OS events.
    void inject(std::unique_ptr<Event> event, const qdr::Ref<EventDispatcher>& target = nullptr);
    // One frame: events, pollers, "enterFrame", then drawing and present (when `draw` and a window).
    void runFrame(bool draw = true);
    // Draws the stage into the back buffer without presenting it.
    void renderStage();
    // Uploads the bitmap's texture now rather than at its first draw (nothing without a window).
    void uploadTexture(BitmapData& bitmap);
    // The same from pixels made ahead for it, used while they still match the bitmap (freed either way).
    void uploadTexture(BitmapData& bitmap, TexturePixels ready);
    // Pixels of the back buffer as straight ARGB, top row first (empty without a window).
    std::vector<std::uint32_t> readPixels(int x, int y, int width, int height) const;

    // The paced loop: frames at the stage's frame rate until `stop` (or the window closes). In the browser
    // the page calls the program once a frame, at the display's rate: `run` hands the frames over and does
    // not return (no destructor under it runs, and its stack is reused: the application must live on the
    // heap there); an error leaving a frame then stops them and goes to the frame error handler.
    void run();
    void set_frameError(std::function<void(std::exception_ptr)> fn) { _frameError = std::move(fn); }
    void stop() { _running = false; }
    bool running() const { return _running; }
    // Frames the loop dispatched since it started.
    std::uint64_t framesDispatched() const { return _framesDispatched; }
    // The loop's frame grid (which deadline the current frame stands for).
    const FramePacer& pacer() const { return _pacer; }
    // Called after each frame is drawn and before it is presented (screenshots).
    void set_afterDraw(std::function<void()> fn) { _afterDraw = std::move(fn); }
    // The loop's clock in seconds (a steady clock by default).
    void set_clock(std::function<double()> clock) { _clock = std::move(clock); }
    double now() const { return _clock(); }
    // How the loop waits between frames, in seconds (a real sleep by default). With a replaced clock the
    // loop runs on simulated time.
    void set_sleep(std::function<void(double)> sleep) { _sleep = std::move(sleep); }

    // StageHost
    void hostResize(int width, int height) override;
    void hostDisplayState(StageDisplayState state) override;
    void hostFrameRate(double fps) override;

private:
    void frameLogic();
    void present();
    void browserFrame();
    void translate(const SDL_Event& e);
    void focusChanged(bool in);
    void dispatchTo(Event& event, EventDispatcher* target);
    void syncSize();

    WindowSettings _settings;
    qdr::Ref<Stage> _stage;
    SDL_Window* _window = nullptr;
    // The window's SDL_GLContext.
    void* _context = nullptr;
    std::unique_ptr<Renderer> _renderer;
    std::unique_ptr<GameInputDevices> _devices;
    std::unique_ptr<MouseInput> _mouse;
    struct Injected {
        std::unique_ptr<Event> event;
        qdr::Ref<EventDispatcher> target;
    };
    std::deque<Injected> _injected;
    std::function<void()> _afterDraw;
    std::function<double()> _clock;
    std::function<void(double)> _sleep;
    std::function<void(std::exception_ptr)> _frameError;
    bool _running = false;
    // The focus last told to the stage; none told yet.
    std::optional<bool> _focused;
    std::uint64_t _framesDispatched = 0;
    FramePacer _pacer;
};

} // namespace platform
