#pragma once

#include "platform/events/Event.h"

#include <vector>

namespace platform {

// A game-input event, dispatched on the stage. `device` is a small dense id (the lowest free slot when
// the device arrived); `axis` is a fresh copy of every axis value of the device after an "axisMove";
// `x`/`y` carry a hat or ball position, and for "deviceAdded" `x` is the model code (0 for devices in
// the standard controller layout, 1 for any other joystick).
class JoystickEvent : public Event {
public:
    static constexpr const char* AXIS_MOVE = "axisMove";
    static constexpr const char* BALL_MOVE = "ballMove";
    static constexpr const char* BUTTON_DOWN = "buttonDown";
    static constexpr const char* BUTTON_UP = "buttonUp";
    static constexpr const char* HAT_MOVE = "hatMove";
    static constexpr const char* DEVICE_ADDED = "deviceAdded";
    static constexpr const char* DEVICE_REMOVED = "deviceRemoved";

    explicit JoystickEvent(std::string type_, int device_ = 0, int id_ = 0, double x_ = 0, double y_ = 0,
                           double z_ = 0)
        : Event(std::move(type_)), device(device_), id(id_), x(x_), y(y_), z(z_) {}

    int device = 0;
    int id = 0;
    std::vector<double> axis;
    double x = 0;
    double y = 0;
    double z = 0;
};

} // namespace platform
