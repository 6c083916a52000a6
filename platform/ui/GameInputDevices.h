#pragma once

#include "core/Ref.h"
#include "platform/events/JoystickEvent.h"

#include <cstdint>
#include <functional>
#include <vector>

union SDL_Event;

namespace platform {

// Turns SDL joystick and game-controller events into the platform's joystick events. Devices get small
// dense ids (the lowest free slot). Game controllers appear in the standard layout (model code 0):
// buttons A 0, B 1, X 2, Y 3, shoulders 4/5, back 6, start 7, stick presses 8/9, guide 10, the d-pad as
// hat 0; exactly six axes: left x/y 0/1, left trigger 2, right x/y 3/4, right trigger 5, sticks in -1..1,
// triggers from -1 (rest) to 1. Other joysticks keep SDL's numbering (model code 1), at most six axes
// and hat 0. "deviceAdded" precedes every other event of its device.
class GameInputDevices {
public:
    static constexpr int kMaxAxes = 6;
    using Sink = std::function<void(JoystickEvent&)>;

    explicit GameInputDevices(Sink sink);
    ~GameInputDevices();
    GameInputDevices(const GameInputDevices&) = delete;
    GameInputDevices& operator=(const GameInputDevices&) = delete;

    // Handles one SDL event; false when it is not a joystick or controller event.
    bool handle(const SDL_Event& e);
    int numDevices() const;

private:
    // An open device with SDL's handles; defined beside the code that talks to SDL.
    struct Device;
    void open(int deviceIndex);
    void close(std::int32_t instance);
    int slotOf(std::int32_t instance) const;
    void emit(const char* type, int slot, int id = 0, double x = 0, double y = 0);
    void emitAxes(int slot);
    void dpad(int slot, int button, bool down);

    Sink _sink;
    std::vector<Device> _slots;
};

} // namespace platform
