#pragma once

#include "core/Ref.h"
#include "engine/input/IQdrInputManager.h"
#include "engine/input/QdrInputState.h"
#include "engine/input/QdrStageListeners.h"
#include "engine/input/gamepad/QdrGamepad.h"
#include "engine/input/gamepad/QdrGamepadModel.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {
class Event;
class JoystickEvent;
} // namespace platform

class QdrGamepadAnalogStick;
class QdrPoint;

/// The pads by platform device id, fed by the stage's joystick events and stepped once per step; answers
/// questions about all pads at once.
class QdrGamepadManager : public IQdrInputManager {
public:
    // Device ids at or above this are ignored: a bogus id must not grow the table without bound.
    static constexpr std::int32_t MAX_DEVICES = 16;

    QdrGamepadManager() = default;
    void construct();
    const QdrClass* get_qdrClass() const override;

    qdr::Ref<QdrGamepad> firstActive;
    qdr::Ref<QdrGamepad> lastActive;
    // When it holds a value, every pad's dead zone.
    std::optional<double> globalDeadZone;
    std::vector<qdr::Ref<QdrGamepad>> _gamepads;
    std::vector<qdr::Ref<QdrGamepad>> _activeGamepads;

    virtual QdrGamepad* getByID(std::int32_t gamepadID) const;
    virtual void removeByID(std::int32_t gamepadID);
    // The pad of a device, made when missing; null for an id outside 0 .. MAX_DEVICES - 1.
    virtual QdrGamepad* createByID(std::int32_t gamepadID, std::optional<QdrGamepadModel> model = {});
    virtual std::vector<std::int32_t> getActiveGamepadIDs(std::vector<std::int32_t>* idArray = nullptr) const;
    virtual std::vector<qdr::Ref<QdrGamepad>>
    getActiveGamepads(std::vector<qdr::Ref<QdrGamepad>>* gamepadArray = nullptr) const;
    virtual std::int32_t getFirstActiveGamepadID() const;
    virtual QdrGamepad* getFirstActiveGamepad() const;
    virtual bool anyButton(std::int32_t state = QdrInputState::PRESSED) const;
    virtual bool anyInput() const;
    virtual bool anyPressed(std::int32_t buttonID) const;
    virtual bool anyJustPressed(std::int32_t buttonID) const;
    virtual bool anyJustReleased(std::int32_t buttonID) const;
    // Whether some pad's button for the input id is exactly in the state.
    virtual bool anyHasState(std::int32_t buttonID, std::int32_t state) const;
    virtual double anyMovedXAxis(const QdrGamepadAnalogStick* stick) const;
    virtual double anyMovedYAxis(const QdrGamepadAnalogStick* stick) const;
    // Destroys every pad and stops listening.
    void destroy() override;
    void reset() override;
    virtual QdrGamepadModel getModelFromJoystick(double f) const;
    virtual void handleButtonDownEvent(platform::JoystickEvent& event);
    virtual void handleButtonDown(std::int32_t deviceID, std::int32_t buttonID);
    virtual void handleButtonUpEvent(platform::JoystickEvent& event);
    virtual void handleButtonUp(std::int32_t deviceID, std::int32_t buttonID);
    virtual void handleAxisMove(platform::JoystickEvent& event);
    virtual void copyToPointWithDeadzone(QdrGamepad& gamepad, QdrPoint& point,
                                         const platform::JoystickEvent& event);
    virtual void handleBallMove(platform::JoystickEvent& event);
    virtual void handleHatMove(platform::JoystickEvent& event);
    virtual void checkDpadAxisChange(std::int32_t deviceID, double oldValue, double newValue,
                                     std::int32_t negativeID, std::int32_t positiveID);
    virtual void handleDeviceAdded(platform::JoystickEvent& event);
    virtual void handleDeviceRemoved(platform::JoystickEvent& event);
    void update() override;
    void onFocus() override {}
    void onFocusLost() override { reset(); }
    std::int32_t get_numActiveGamepads() const;

private:
    // Typed: an event of another class dispatched under these type names never reaches it.
    void onJoystick(platform::JoystickEvent& event);
    QdrGamepad* at(std::int32_t gamepadID) const;

    QdrStageListeners _listeners;
};
