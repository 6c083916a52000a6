#pragma once

#include "platform/display/DisplayObjectContainer.h"

#include <cstdint>
#include <string>

namespace platform {

enum class StageDisplayState { NORMAL, FULL_SCREEN, FULL_SCREEN_INTERACTIVE };

/// What a stage asks of the window it is shown in. Without a host (headless) the stage applies its
/// settings itself.
class StageHost {
public:
    virtual ~StageHost() = default;
    virtual void hostResize(int width, int height) = 0;
    virtual void hostDisplayState(StageDisplayState state) = 0;
    virtual void hostFrameRate(double fps) = 0;
};

/// The root of the display list: the window's client area in pixels, 1:1, origin top-left. It receives
/// the frame, resize, focus, key and joystick events.
class Stage : public DisplayObjectContainer {
public:
    static constexpr const char* ALIGN_TOP_LEFT = "TL";
    static constexpr const char* SCALE_NO_SCALE = "noScale";

    void construct(int width = 1280, int height = 720, double frameRate = 60, std::uint32_t color = 0);

    int get_stageWidth() const { return _stageWidth; }
    int get_stageHeight() const { return _stageHeight; }
    // Asks the window for a new client size; "resize" follows once the size has changed.
    void resize(int width, int height);

    double get_frameRate() const { return _frameRate; }
    // Sets the frame-event cadence; a rate that is not a positive number is ignored.
    double set_frameRate(double fps);

    StageDisplayState get_displayState() const { return _displayState; }
    void set_displayState(StageDisplayState s);
    // True for both full-screen states.
    bool isFullScreen() const { return _displayState != StageDisplayState::NORMAL; }

    std::uint32_t get_color() const { return _color; }
    void set_color(std::uint32_t rgb) { _color = rgb & 0xFFFFFF; }

    // The stage always shows pixels 1:1 from the top-left corner; these are accepted and kept.
    const std::string& get_align() const { return _align; }
    void set_align(std::string a) { _align = std::move(a); }
    const std::string& get_scaleMode() const { return _scaleMode; }
    void set_scaleMode(std::string m) { _scaleMode = std::move(m); }

    Stage* get_stage() const override { return const_cast<Stage*>(this); }

    // Window side: the client size changed (dispatches "resize" when it did) or the display state did.
    void hostResized(int width, int height);
    void hostDisplayStateChanged(StageDisplayState s) { _displayState = s; }
    void set_host(StageHost* host) { _host = host; }
    StageHost* get_host() const { return _host; }

    // Dispatches one "enterFrame": to the stage, then to every other display object with a listener,
    // on the stage or not, oldest first.
    void dispatchEnterFrame();

    // The last mouse position over the stage, in stage pixels (what `mouseX`/`mouseY` convert).
    void setMousePosition(double x, double y) {
        _mouseStageX = x;
        _mouseStageY = y;
    }
    double mouseStageX() const { return _mouseStageX; }
    double mouseStageY() const { return _mouseStageY; }

private:
    double _mouseStageX = 0;
    double _mouseStageY = 0;
    int _stageWidth = 1280;
    int _stageHeight = 720;
    double _frameRate = 60;
    std::uint32_t _color = 0;
    StageDisplayState _displayState = StageDisplayState::NORMAL;
    std::string _align = ALIGN_TOP_LEFT;
    std::string _scaleMode = SCALE_NO_SCALE;
    StageHost* _host = nullptr;
};

} // namespace platform
