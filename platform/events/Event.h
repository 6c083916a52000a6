#pragma once

#include <string>

namespace platform {

class EventDispatcher;

/// A platform event. Subclasses (keyboard, joystick, ...) add their fields; listeners receive Event& and
/// cast to the subclass the type promises. Events are values, not shared objects: whoever dispatches one
/// owns it (most live on the dispatcher's stack), listeners get a reference for the length of the call, and
/// one that must outlive it is copied.
class Event {
public:
    static constexpr const char* ENTER_FRAME = "enterFrame";
    static constexpr const char* RESIZE = "resize";
    static constexpr const char* ACTIVATE = "activate";
    static constexpr const char* DEACTIVATE = "deactivate";
    static constexpr const char* ADDED = "added";
    static constexpr const char* ADDED_TO_STAGE = "addedToStage";
    static constexpr const char* REMOVED = "removed";
    static constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
    static constexpr const char* COMPLETE = "complete";
    static constexpr const char* CHANGE = "change";
    static constexpr const char* SOUND_COMPLETE = "soundComplete";
    static constexpr const char* SOUND_LOOP = "soundLoop";

    static constexpr int CAPTURING_PHASE = 1;
    static constexpr int AT_TARGET = 2;
    static constexpr int BUBBLING_PHASE = 3;

    explicit Event(std::string type_, bool bubbles_ = false, bool cancelable_ = false)
        : type(std::move(type_)), bubbles(bubbles_), cancelable(cancelable_) {}
    Event(const Event&) = default;
    Event& operator=(const Event&) = default;
    virtual ~Event() = default;

    std::string type;
    bool bubbles = false;
    bool cancelable = false;
    // Set during dispatch; observers only.
    EventDispatcher* target = nullptr;
    EventDispatcher* currentTarget = nullptr;
    int eventPhase = AT_TARGET;

    void stopPropagation() { _stopped = true; }
    void stopImmediatePropagation() {
        _stopped = true;
        _stoppedImmediate = true;
    }
    void preventDefault() {
        if (cancelable) {
            _defaultPrevented = true;
        }
    }
    bool isDefaultPrevented() const { return _defaultPrevented; }
    bool isPropagationStopped() const { return _stopped; }
    bool isImmediatePropagationStopped() const { return _stoppedImmediate; }
    // Lets one event object be dispatched again (the platform reuses its frame event).
    void resetPropagation() {
        _stopped = false;
        _stoppedImmediate = false;
        _defaultPrevented = false;
    }

private:
    bool _stopped = false;
    bool _stoppedImmediate = false;
    bool _defaultPrevented = false;
};

} // namespace platform
