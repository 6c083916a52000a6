#pragma once

#include "platform/events/Event.h"

namespace platform {

// The window gaining or losing the input focus, dispatched on the stage.
class FocusEvent : public Event {
public:
    static constexpr const char* FOCUS_IN = "focusIn";
    static constexpr const char* FOCUS_OUT = "focusOut";

    explicit FocusEvent(std::string type_) : Event(std::move(type_)) {}
};

} // namespace platform
