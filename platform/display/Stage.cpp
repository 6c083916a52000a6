/*
 * Keeps size, frame rate and display state in step with an optional window host, and delivers the
 * frame event. With a host, size and display-state requests are only forwarded, and the stored
 * values change when the window side reports back. Frame rate is stored first, then passed on.
 */
#include "platform/display/Stage.h"

#include <cmath>
#include <vector>

namespace platform {

void Stage::construct(int width, int height, double frameRate, std::uint32_t color) {
    _stageWidth = width;
    _stageHeight = height;
    set_frameRate(frameRate);
    set_color(color);
}

void Stage::resize(int width, int height) {
    if (width <= 0 || height <= 0) {
        return;
    }
    if (_host) {
        _host->hostResize(width, height);
    } else {
        hostResized(width, height);
    }
}

double Stage::set_frameRate(double fps) {
    if (std::isfinite(fps) && fps > 0) {
        _frameRate = fps;
        if (_host) {
            _host->hostFrameRate(fps);
        }
    }
    return _frameRate;
}

void Stage::set_displayState(StageDisplayState s) {
    if (_host) {
        _host->hostDisplayState(s);
    } else {
        _displayState = s;
    }
}

void Stage::hostResized(int width, int height) {
    if (width == _stageWidth && height == _stageHeight) {
        return;
    }
    // Both sizes are stored before the event goes out, so a resize listener reads the new ones.
    _stageWidth = width;
    _stageHeight = height;
    Event e(Event::RESIZE);
    dispatchEvent(e);
}

void Stage::dispatchEnterFrame() {
    // Pinned snapshot: listeners create and drop display objects while the frame runs.
    std::vector<qdr::Ref<DisplayObject>> targets{qdr::self<DisplayObject>(this)};
    forEachLive([&](DisplayObject* o) {
        // Checked once, before any dispatch: a listener added mid-frame to an object not yet
        // listed waits for the next call.
        if (o != this && o->hasEventListener(Event::ENTER_FRAME)) {
            targets.push_back(qdr::self(o));
        }
    });
    for (const qdr::Ref<DisplayObject>& t : targets) {
        // The frame event neither captures nor bubbles: each object gets its own.
        Event e(Event::ENTER_FRAME);
        e.target = t.get();
        t->dispatchAtTarget(e);
    }
}

} // namespace platform
