#pragma once

#include "platform/events/Event.h"

namespace platform {

/// The mouse over the stage, dispatched on the display object under it (bubbling). `stageX`/`stageY` are
/// stage pixels, `localX`/`localY` the same point in the target's coordinates.
class MouseEvent : public Event {
public:
    static constexpr const char* MOUSE_MOVE = "mouseMove";
    static constexpr const char* MOUSE_DOWN = "mouseDown";
    static constexpr const char* MOUSE_UP = "mouseUp";
    static constexpr const char* MOUSE_OVER = "mouseOver";
    static constexpr const char* MOUSE_OUT = "mouseOut";

    MouseEvent(std::string type_, double stageX_ = 0, double stageY_ = 0, bool buttonDown_ = false)
        : Event(std::move(type_), true), stageX(stageX_), stageY(stageY_), buttonDown(buttonDown_) {}

    double stageX = 0;
    double stageY = 0;
    double localX = 0;
    double localY = 0;
    bool buttonDown = false;
};

} // namespace platform
