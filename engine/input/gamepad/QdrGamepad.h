/*
 * Holds what is known about one pad between joystick events. QdrGamepadManager makes the pad, then
 * writes its buttons, axis values, hat and ball as events arrive, and calls update and reset on
 * it. Buttons and axes are stored under the device's own raw numbers, and the mapping translates
 * the engine's input ids into those numbers, which is why most queries come in two forms. Storage
 * is filled on demand: buttons appear when first asked for, and the axis list takes the length of
 * the latest axis event.
 */
#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "engine/input/gamepad/QdrGamepadAttachment.h"
#include "engine/input/gamepad/QdrGamepadButton.h"
#include "engine/input/gamepad/QdrGamepadDeadZoneMode.h"
#include "engine/input/gamepad/QdrGamepadModel.h"
#include "engine/input/gamepad/lists/QdrGamepadAnalogList.h"
#include "engine/input/gamepad/lists/QdrGamepadButtonList.h"
#include "engine/input/gamepad/lists/QdrGamepadMotionValueList.h"
#include "engine/input/gamepad/lists/QdrGamepadPointerValueList.h"
#include "engine/input/gamepad/mappings/QdrGamepadMapping.h"
#include "engine/math/QdrPoint.h"
#include "engine/util/IQdrDestroyable.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QdrGamepadAnalogStick;
// Declared here and not included, because QdrGamepadManager.h includes this header and including
// it back would make a cycle.
class QdrGamepadManager;

/// The state of one pad: buttons by raw id, the latest axis values, hat and ball, the model with its
/// mapping and the dead zone. Queries by input id go through the mapping; the `Raw` forms take raw ids.
class QdrGamepad : public QdrRefCounted, public IQdrDestroyable {
public:
    // Raw button ids at or above this are refused: a bogus id must not grow the table without bound.
    static constexpr std::int32_t MAX_RAW_ID = 512;

    QdrGamepad() = default;
    // Receives what the default constructor cannot take. The model may be empty: the manager
    // passes none when a device is first noticed through a button, axis, ball or hat event and not
    // through its added event.
    void construct(std::int32_t id_, QdrGamepadManager* manager_, std::optional<QdrGamepadModel> model_ = {},
                   std::optional<QdrGamepadAttachment> attachment_ = {});
    const QdrClass* get_qdrClass() const override;

    // The platform device id, which is also the pad's index in the manager's _gamepads. It is not
    // its index in _activeGamepads.
    std::int32_t id = 0;
    QdrGamepadModel model = QdrGamepadModel::XINPUT;
    QdrGamepadModel detectedModel = QdrGamepadModel::XINPUT;
    // Owned by the pad. The manager uses it without a null test when it handles axis and hat
    // events and in anyHasState, so it must be set for as long as the pad sits in the manager's
    // table.
    std::unique_ptr<QdrGamepadMapping> mapping;
    bool connected = true;
    QdrGamepadAttachment attachment = QdrGamepadAttachment::NONE;
    QdrGamepadDeadZoneMode deadZoneMode = QdrGamepadDeadZoneMode::INDEPENDENT_AXES;
    std::unique_ptr<QdrGamepadButtonList> pressed;
    std::unique_ptr<QdrGamepadButtonList> justPressed;
    std::unique_ptr<QdrGamepadButtonList> justReleased;
    std::unique_ptr<QdrGamepadAnalogList> analog;
    std::unique_ptr<QdrGamepadMotionValueList> motion;
    std::unique_ptr<QdrGamepadPointerValueList> pointer;
    // Position after the dead zone is applied. A change to or from exactly -1 or 1 makes the
    // manager press or release the d-pad buttons. When null, hat events for this pad are dropped.
    qdr::Ref<QdrPoint> hat;
    qdr::Ref<QdrPoint> ball;
    // Indexed by raw axis. Stick and motion axes keep the event's range, while the others are
    // stored rescaled, so that -1 becomes 0 and 1 stays 1. Empty until the first axis event.
    std::vector<double> axis;
    bool axisActive = false;
    // The owner (an observer; cleared by destroy).
    QdrGamepadManager* manager = nullptr;
    // The pad's own value. The manager reads get_deadZone instead, since its globalDeadZone, when
    // set, applies to every pad.
    double _deadZone = 0.15;
    std::vector<qdr::Ref<QdrGamepadButton>> buttons;

    // The button under a raw id, made on first use; null for a negative or out-of-range id.
    virtual QdrGamepadButton* getButton(std::int32_t rawID);
    virtual double applyAxisFlip(double value, std::int32_t axisIndex) const;
    virtual void update();
    virtual void reset();
    void destroy() override;
    virtual bool checkStatus(std::int32_t ID, std::int32_t status) const;
    virtual bool checkStatusRaw(std::int32_t rawID, std::int32_t status) const;
    virtual bool anyPressed(const std::vector<std::int32_t>& ids) const;
    virtual bool anyPressedRaw(const std::vector<std::int32_t>& rawIDs) const;
    virtual bool anyJustPressed(const std::vector<std::int32_t>& ids) const;
    virtual bool anyJustPressedRaw(const std::vector<std::int32_t>& rawIDs) const;
    virtual bool anyJustReleased(const std::vector<std::int32_t>& ids) const;
    virtual bool anyJustReleasedRaw(const std::vector<std::int32_t>& rawIDs) const;
    virtual std::int32_t firstPressedID() const;
    virtual std::int32_t firstPressedRawID() const;
    virtual std::int32_t firstJustPressedID() const;
    virtual std::int32_t firstJustPressedRawID() const;
    virtual std::int32_t firstJustReleasedID() const;
    virtual std::int32_t firstJustReleasedRawID() const;
    virtual double getAxis(std::int32_t ID);
    virtual double getAxisRaw(std::int32_t rawAxisID) const;
    // The manager asks this first for each axis of an event; a true answer sends the axis to
    // handleAxisMove and keeps it from being rescaled as a trigger.
    virtual bool isAxisForAnalogStick(std::int32_t axisIndex) const;
    virtual const QdrGamepadAnalogStick* getAnalogStickByAxis(std::int32_t axisIndex) const;
    virtual double getXAxis(std::int32_t axesID) const;
    // The manager's anyMovedXAxis takes exactly 0 as no movement and any other result as its
    // answer.
    virtual double getXAxisRaw(const QdrGamepadAnalogStick* stick) const;
    virtual double getYAxis(std::int32_t axesID) const;
    virtual double getYAxisRaw(const QdrGamepadAnalogStick* stick) const;
    virtual bool anyButton(std::int32_t state = QdrInputState::PRESSED) const;
    virtual bool anyInput() const;
    virtual double getAxisValue(std::int32_t axisID) const;
    virtual double getAnalogXAxisValue(const QdrGamepadAnalogStick* stick) const;
    virtual double getAnalogYAxisValue(const QdrGamepadAnalogStick* stick) const;
    virtual double getAnalogAxisValueCircular(const QdrGamepadAnalogStick* stick, std::int32_t axisID) const;
    virtual double getAnalogAxisValueIndependant(std::int32_t axisID) const;
    // Called by the manager once per stick axis in an event, before the new values are stored, so
    // axis still holds the previous ones during the call.
    virtual void handleAxisMove(std::int32_t axisIndex, double newValue, double oldValue);
    virtual void handleAxisMoveSub(const QdrGamepadAnalogStick& stick, std::int32_t axisIndex, double value,
                                   double oldValue, double sign = 1);
    virtual std::unique_ptr<QdrGamepadMapping> createMappingForModel(QdrGamepadModel value) const;
    virtual QdrGamepadModel set_model(QdrGamepadModel value);
    virtual QdrGamepadAttachment set_attachment(QdrGamepadAttachment value);
    virtual double get_deadZone() const;
    virtual double set_deadZone(double value);

    std::string toString() const;

private:
    // A const lookup that, unlike getButton, cannot add to the button table, so const queries
    // never grow it.
    const QdrGamepadButton* buttonAt(std::int32_t rawID) const;
    // A plain function pointer that is given a button state, so a lambda with captures cannot be
    // passed as the test.
    bool anyRawMatch(const std::vector<std::int32_t>& rawIDs, bool (*match)(std::int32_t)) const;
    bool anyIdMatch(const std::vector<std::int32_t>& ids, bool (*match)(std::int32_t)) const;
    std::int32_t firstRawMatch(bool (*match)(std::int32_t)) const;
};
