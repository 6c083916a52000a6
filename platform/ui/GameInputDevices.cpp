/*
 * Feeds SDL device events into a table of slots and passes the resulting JoystickEvents to the
 * sink. handle is the entry point: it finds the slot by SDL's instance id, updates the stored axes
 * or hat where needed and calls the sink before returning. A slot's index is the device id
 * listeners see, so slots are freed and reused but never erased. A device opened as a controller
 * is read through controller events only, and its raw joystick events are dropped to avoid
 * reporting the same input twice.
 */
#include "platform/ui/GameInputDevices.h"

#include <SDL.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <algorithm>
#include <string>
#include <utility>

namespace platform {

namespace {

// Sint16 reaches -32768, which divides to slightly below -1; the clamp brings it back to exactly
// -1.
double stickValue(Sint16 v) {
    return std::clamp(v / 32767.0, -1.0, 1.0);
}

// Stretches SDL's 0..32767 over -1..1: 0 gives -1, 32767 gives 1 and a half-pressed trigger lies
// near 0.
double triggerValue(Sint16 v) {
    return std::clamp(v / 32767.0, 0.0, 1.0) * 2 - 1;
}

// An axis outside the standard layout gives -1, and handle then drops the event.
int controllerAxisIndex(Uint8 axis) {
    switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
        return 0;
    case SDL_CONTROLLER_AXIS_LEFTY:
        return 1;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        return 2;
    case SDL_CONTROLLER_AXIS_RIGHTX:
        return 3;
    case SDL_CONTROLLER_AXIS_RIGHTY:
        return 4;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
        return 5;
    default:
        return -1;
    }
}

// Gives -1 for d-pad buttons too, which is how handle knows to pass them on to dpad.
int controllerButtonId(Uint8 b) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
        return 0;
    case SDL_CONTROLLER_BUTTON_B:
        return 1;
    case SDL_CONTROLLER_BUTTON_X:
        return 2;
    case SDL_CONTROLLER_BUTTON_Y:
        return 3;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return 4;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return 5;
    case SDL_CONTROLLER_BUTTON_BACK:
        return 6;
    case SDL_CONTROLLER_BUTTON_START:
        return 7;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
        return 8;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
        return 9;
    case SDL_CONTROLLER_BUTTON_GUIDE:
        return 10;
    default:
        return -1;
    }
}

#if defined(__EMSCRIPTEN__)
// SDL knows a browser's pad by its name alone, so it has no controller mapping for one; a pad the browser
// lays out in its "standard" mapping (the same buttons and axes for every pad) gets that layout as one.
// SDL lists pads in the order they came, which is the browser's index order of the pads still there.
void mapStandardPad(int deviceIndex) {
    // A mapping SDL already has takes precedence.
    if (SDL_IsGameController(deviceIndex)) {
        return;
    }
    // clang-format off
    const int standard = EM_ASM_INT({
        var pads = navigator.getGamepads ? navigator.getGamepads() : [];
        var n = 0;
        for (var i = 0; i < pads.length; ++i) {
            // Counts only the occupied entries, since the browser's list can have gaps. With
            // [null, A, B], device index 1 means B.
            if (pads[i]) {
                if (n === $0) {
                    return pads[i].mapping === "standard" ? 1 : 0;
                }
                ++n;
            }
        }
        return 0;
    }, deviceIndex);
    // clang-format on
    const char* name = SDL_JoystickNameForIndex(deviceIndex);
    if (!standard || !name) {
        return;
    }
    // A GUID is 16 bytes, so its text is 32 hex digits plus the terminating null.
    char guid[33];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(deviceIndex), guid, sizeof guid);
    std::string clean(name);
    // Commas separate the fields of a mapping string, so one inside the name would shift
    // everything after it.
    std::replace(clean.begin(), clean.end(), ',', ' ');
    const std::string mapping = std::string(guid) + "," + clean +
                                ",a:b0,b:b1,x:b2,y:b3,leftshoulder:b4,rightshoulder:b5,lefttrigger:b6,"
                                "righttrigger:b7,back:b8,start:b9,leftstick:b10,rightstick:b11,dpup:b12,"
                                "dpdown:b13,dpleft:b14,dpright:b15,guide:b16,leftx:a0,lefty:a1,rightx:a2,"
                                "righty:a3,";
    SDL_GameControllerAddMapping(mapping.c_str());
}
#endif

} // namespace

// A negative instance marks a free slot. When controller is set it owns the joystick handle, so
// only the controller is closed; otherwise the joystick is closed directly. hatX and hatY hold the
// d-pad state of controllers, while plain joysticks report their hat straight from the event.
struct GameInputDevices::Device {
    SDL_JoystickID instance = -1;
    SDL_Joystick* joystick = nullptr;
    SDL_GameController* controller = nullptr;
    std::vector<double> axes;
    int hatX = 0;
    int hatY = 0;
};

GameInputDevices::GameInputDevices(Sink sink) : _sink(std::move(sink)) {}

// Closes what is still open without sending DEVICE_REMOVED. Free slots have two null handles and
// are skipped.
GameInputDevices::~GameInputDevices() {
    for (Device& d : _slots) {
        if (d.controller) {
            SDL_GameControllerClose(d.controller);
        } else if (d.joystick) {
            SDL_JoystickClose(d.joystick);
        }
    }
}

// Counts the occupied slots; the vector's size would include freed ones.
int GameInputDevices::numDevices() const {
    return static_cast<int>(
        std::count_if(_slots.begin(), _slots.end(), [](const Device& d) { return d.instance >= 0; }));
}

// Free slots hold -1, so searching for -1 would find one of them; open therefore rejects negative
// ids before it asks.
int GameInputDevices::slotOf(std::int32_t instance) const {
    for (std::size_t i = 0; i < _slots.size(); ++i) {
        if (_slots[i].instance == instance) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void GameInputDevices::emit(const char* type, int slot, int id, double x, double y) {
    JoystickEvent e(type, slot, id, x, y);
    _sink(e);
}

// Sends the values of all axes, not just the one that moved.
void GameInputDevices::emitAxes(int slot) {
    JoystickEvent e(JoystickEvent::AXIS_MOVE, slot);
    // A copy per event: a listener may rewrite it.
    e.axis = _slots[static_cast<std::size_t>(slot)].axes;
    _sink(e);
}

void GameInputDevices::open(int deviceIndex) {
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // SDL announces a controller twice (joystick and controller); the first one opens it.
    if (instance < 0 || slotOf(instance) >= 0) {
        return;
    }
    Device d;
    d.instance = instance;
#if defined(__EMSCRIPTEN__)
    // Must run before the controller check below, which would otherwise not see the new mapping.
    mapStandardPad(deviceIndex);
#endif
    if (SDL_IsGameController(deviceIndex)) {
        d.controller = SDL_GameControllerOpen(deviceIndex);
        d.joystick = d.controller ? SDL_GameControllerGetJoystick(d.controller) : nullptr;
    }
    // Also reached when opening as a controller failed; the device then works as a plain joystick.
    if (!d.controller) {
        d.joystick = SDL_JoystickOpen(deviceIndex);
    }
    if (!d.joystick) {
        return;
    }
    int axes = kMaxAxes;
    if (!d.controller) {
        axes = std::clamp(SDL_JoystickNumAxes(d.joystick), 0, kMaxAxes);
    }
    d.axes.assign(static_cast<std::size_t>(axes), 0.0);
    if (d.controller) {
        // Triggers rest at -1. Left at 0, they would be reported as half pressed as soon as
        // another axis moved.
        d.axes[2] = -1;
        d.axes[5] = -1;
    }
    // Takes the lowest free slot: if 0, 1 and 2 are open and 1 is removed, the next device becomes
    // 1 while 0 and 2 keep their ids.
    auto free = std::find_if(_slots.begin(), _slots.end(), [](const Device& s) { return s.instance < 0; });
    int slot = 0;
    if (free == _slots.end()) {
        slot = static_cast<int>(_slots.size());
        _slots.push_back(d);
    } else {
        slot = static_cast<int>(free - _slots.begin());
        *free = d;
    }
    // The x value carries the model code. The device is stored first, so a listener calling
    // numDevices already finds it counted.
    emit(JoystickEvent::DEVICE_ADDED, slot, 0, d.controller ? 0 : 1, 0);
}

void GameInputDevices::close(std::int32_t instance) {
    const int slot = slotOf(instance);
    // Removal can be announced as both joystick and controller; the second notice finds no slot
    // and ends here.
    if (slot < 0) {
        return;
    }
    Device& d = _slots[static_cast<std::size_t>(slot)];
    if (d.controller) {
        SDL_GameControllerClose(d.controller);
    } else {
        SDL_JoystickClose(d.joystick);
    }
    // Frees the slot before the event goes out, so a listener no longer finds the device counted.
    d = Device();
    emit(JoystickEvent::DEVICE_REMOVED, slot);
}

// Combines four separate buttons into one hat position. A release clears an axis only if it still
// points that way: press left, then right, and letting go of left keeps x at 1.
void GameInputDevices::dpad(int slot, int button, bool down) {
    Device& d = _slots[static_cast<std::size_t>(slot)];
    const int v = down ? 1 : 0;
    int x = d.hatX;
    int y = d.hatY;
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        x = down ? -1 : (x == -1 ? 0 : x);
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        x = down ? v : (x == 1 ? 0 : x);
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        y = down ? -1 : (y == -1 ? 0 : y);
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        y = down ? v : (y == 1 ? 0 : y);
        break;
    default:
        return;
    }
    // Sends an event only when the position really changes.
    if (x != d.hatX || y != d.hatY) {
        d.hatX = x;
        d.hatY = y;
        emit(JoystickEvent::HAT_MOVE, slot, 0, x, y);
    }
}

// Returns true for ignored events of these types as well, such as those from a device without a
// slot.
bool GameInputDevices::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_JOYDEVICEADDED:
    case SDL_CONTROLLERDEVICEADDED:
        // For added events SDL puts a device index in which, but for removed events an instance
        // id. The controller variants lay out this field the same way, so jdevice serves both.
        open(e.jdevice.which);
        return true;
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEREMOVED:
        close(e.jdevice.which);
        return true;
    case SDL_CONTROLLERAXISMOTION: {
        const int slot = slotOf(e.caxis.which);
        const int axis = controllerAxisIndex(e.caxis.axis);
        if (slot < 0 || axis < 0) {
            return true;
        }
        const bool trigger = axis == 2 || axis == 5;
        _slots[static_cast<std::size_t>(slot)].axes[static_cast<std::size_t>(axis)] =
            trigger ? triggerValue(e.caxis.value) : stickValue(e.caxis.value);
        emitAxes(slot);
        return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const int slot = slotOf(e.cbutton.which);
        if (slot < 0) {
            return true;
        }
        const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        const int id = controllerButtonId(e.cbutton.button);
        if (id >= 0) {
            emit(down ? JoystickEvent::BUTTON_DOWN : JoystickEvent::BUTTON_UP, slot, id);
        } else {
            dpad(slot, e.cbutton.button, down);
        }
        return true;
    }
    case SDL_JOYAXISMOTION: {
        const int slot = slotOf(e.jaxis.which);
        if (slot < 0 || _slots[static_cast<std::size_t>(slot)].controller || e.jaxis.axis >= kMaxAxes) {
            return true;
        }
        Device& d = _slots[static_cast<std::size_t>(slot)];
        // A joystick may have fewer than kMaxAxes axes, so the index is checked against this
        // device's own count.
        if (e.jaxis.axis < d.axes.size()) {
            d.axes[e.jaxis.axis] = stickValue(e.jaxis.value);
            emitAxes(slot);
        }
        return true;
    }
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: {
        const int slot = slotOf(e.jbutton.which);
        if (slot >= 0 && !_slots[static_cast<std::size_t>(slot)].controller) {
            emit(e.type == SDL_JOYBUTTONDOWN ? JoystickEvent::BUTTON_DOWN : JoystickEvent::BUTTON_UP, slot,
                 e.jbutton.button);
        }
        return true;
    }
    case SDL_JOYHATMOTION: {
        const int slot = slotOf(e.jhat.which);
        if (slot < 0 || _slots[static_cast<std::size_t>(slot)].controller || e.jhat.hat != 0) {
            return true;
        }
        const Uint8 v = e.jhat.value;
        // SDL reports diagonals as combined bits: left and up together give x -1 and y -1.
        const int x = (v & SDL_HAT_LEFT) ? -1 : (v & SDL_HAT_RIGHT) ? 1 : 0;
        const int y = (v & SDL_HAT_UP) ? -1 : (v & SDL_HAT_DOWN) ? 1 : 0;
        emit(JoystickEvent::HAT_MOVE, slot, 0, x, y);
        return true;
    }
    case SDL_JOYBALLMOTION: {
        const int slot = slotOf(e.jball.which);
        if (slot >= 0 && !_slots[static_cast<std::size_t>(slot)].controller) {
            emit(JoystickEvent::BALL_MOVE, slot, e.jball.ball, e.jball.xrel, e.jball.yrel);
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace platform
