/*
 * Turns the stage's joystick events into pad state and answers questions across all pads. Each
 * event goes through onJoystick to a handler, which finds the pad with createByID, making it if
 * needed, and then writes to its buttons, axes, hat or ball. Two tables share the pads: _gamepads
 * is indexed by device id and may have null gaps, while _activeGamepads gives each pad a compact
 * slot in order of arrival. Creating or removing a pad must keep both tables, firstActive and
 * lastActive in step.
 */
#include "engine/input/gamepad/QdrGamepadManager.h"

#include "engine/input/gamepad/QdrGamepadInputID.h"
#include "platform/events/JoystickEvent.h"

#include <algorithm>
#include <cmath>

using JE = platform::JoystickEvent;

void QdrGamepadManager::construct() {
    _activeGamepads.clear();
    _gamepads.clear();
    for (const char* type : {JE::AXIS_MOVE, JE::BALL_MOVE, JE::BUTTON_DOWN, JE::BUTTON_UP, JE::HAT_MOVE,
                             JE::DEVICE_REMOVED, JE::DEVICE_ADDED}) {
        _listeners.add(type, this, &QdrGamepadManager::onJoystick);
    }
}

// One callback serves all seven event types registered in construct, so the type text selects the
// handler. A type added to one place needs adding to the other.
void QdrGamepadManager::onJoystick(JE& event) {
    const std::string& t = event.type;
    if (t == JE::AXIS_MOVE) {
        handleAxisMove(event);
    } else if (t == JE::BALL_MOVE) {
        handleBallMove(event);
    } else if (t == JE::BUTTON_DOWN) {
        handleButtonDownEvent(event);
    } else if (t == JE::BUTTON_UP) {
        handleButtonUpEvent(event);
    } else if (t == JE::HAT_MOVE) {
        handleHatMove(event);
    } else if (t == JE::DEVICE_REMOVED) {
        handleDeviceRemoved(event);
    } else if (t == JE::DEVICE_ADDED) {
        handleDeviceAdded(event);
    }
}

// Looks up by device id, unlike getByID.
QdrGamepad* QdrGamepadManager::at(std::int32_t gamepadID) const {
    if (gamepadID < 0 || static_cast<std::size_t>(gamepadID) >= _gamepads.size()) {
        return nullptr;
    }
    return _gamepads[static_cast<std::size_t>(gamepadID)].get();
}

// The number here is a slot in _activeGamepads, not a device id. If devices 3 and 5 arrive in that
// order, 0 gives the pad of device 3 and 1 that of device 5; the result is null while a slot
// stands vacant.
QdrGamepad* QdrGamepadManager::getByID(std::int32_t gamepadID) const {
    if (gamepadID < 0 || static_cast<std::size_t>(gamepadID) >= _activeGamepads.size()) {
        return nullptr;
    }
    return _activeGamepads[static_cast<std::size_t>(gamepadID)].get();
}

void QdrGamepadManager::removeByID(std::int32_t gamepadID) {
    // Holding a reference keeps the pad alive after its table entries are cleared, so the
    // comparisons below still have an object to compare.
    qdr::Ref<QdrGamepad> p = qdr::self<QdrGamepad>(at(gamepadID));
    if (p) {
        p->destroy();
        _gamepads[static_cast<std::size_t>(gamepadID)] = nullptr;
        // The slot is emptied and not erased, so the other pads keep their getByID numbers.
        auto it = std::find(_activeGamepads.begin(), _activeGamepads.end(), p);
        if (it != _activeGamepads.end()) {
            *it = nullptr;
        }
    }
    if (p && lastActive == p) {
        lastActive = nullptr;
    }
    // No other pad is promoted here. firstActive stays null until the next createByID call, which
    // takes the pad it was called for, whether new or known.
    if (p && firstActive == p) {
        firstActive = nullptr;
    }
}

// Runs for nearly every event, so a known pad is simply returned. The model counts only when the
// pad is made; a known pad keeps the one it has.
QdrGamepad* QdrGamepadManager::createByID(std::int32_t gamepadID, std::optional<QdrGamepadModel> model) {
    if (gamepadID < 0 || gamepadID >= MAX_DEVICES) {
        return nullptr;
    }
    qdr::Ref<QdrGamepad> p = qdr::self<QdrGamepad>(at(gamepadID));
    if (!p) {
        p = qdr::make<QdrGamepad>(gamepadID, this, model);
        const auto i = static_cast<std::size_t>(gamepadID);
        // Device ids may arrive in any order. If device 5 comes first, the table grows to six
        // entries with 0 to 4 null, which is why loops over it test each entry.
        if (i >= _gamepads.size()) {
            _gamepads.resize(i + 1);
        }
        _gamepads[i] = p;
        // The lowest vacant slot is reused before the list grows, so a pad plugged in after
        // another was removed takes over its number.
        auto slot = std::find(_activeGamepads.begin(), _activeGamepads.end(), nullptr);
        if (slot != _activeGamepads.end()) {
            *slot = p;
        } else {
            _activeGamepads.push_back(p);
        }
    }
    // Set for known pads too, so it follows whichever device last sent a button, axis, ball, hat
    // or added event.
    lastActive = p;
    if (!firstActive) {
        firstActive = p;
    }
    return p.get();
}

// Active here means having input now, not being listed in _activeGamepads. Ids are appended to
// what the caller's array already holds, and the result includes those earlier entries.
std::vector<std::int32_t> QdrGamepadManager::getActiveGamepadIDs(std::vector<std::int32_t>* idArray) const {
    std::vector<std::int32_t> ids = idArray ? *idArray : std::vector<std::int32_t>{};
    for (const qdr::Ref<QdrGamepad>& p : _gamepads) {
        if (p && p->anyInput()) {
            ids.push_back(p->id);
        }
    }
    if (idArray) {
        *idArray = ids;
    }
    return ids;
}

std::vector<qdr::Ref<QdrGamepad>>
QdrGamepadManager::getActiveGamepads(std::vector<qdr::Ref<QdrGamepad>>* gamepadArray) const {
    std::vector<qdr::Ref<QdrGamepad>> pads =
        gamepadArray ? *gamepadArray : std::vector<qdr::Ref<QdrGamepad>>{};
    for (const qdr::Ref<QdrGamepad>& p : _gamepads) {
        if (p && p->anyInput()) {
            pads.push_back(p);
        }
    }
    if (gamepadArray) {
        *gamepadArray = pads;
    }
    return pads;
}

std::int32_t QdrGamepadManager::getFirstActiveGamepadID() const {
    const QdrGamepad* p = getFirstActiveGamepad();
    return p ? p->id : -1;
}

// Searches in device id order, so the lowest id with input wins, however recently another pad was
// used.
QdrGamepad* QdrGamepadManager::getFirstActiveGamepad() const {
    for (const qdr::Ref<QdrGamepad>& p : _gamepads) {
        if (p && p->anyInput()) {
            return p.get();
        }
    }
    return nullptr;
}

bool QdrGamepadManager::anyButton(std::int32_t state) const {
    return std::any_of(_gamepads.begin(), _gamepads.end(),
                       [state](const qdr::Ref<QdrGamepad>& p) { return p && p->anyButton(state); });
}

bool QdrGamepadManager::anyInput() const {
    return std::any_of(_gamepads.begin(), _gamepads.end(),
                       [](const qdr::Ref<QdrGamepad>& p) { return p && p->anyInput(); });
}

bool QdrGamepadManager::anyPressed(std::int32_t buttonID) const {
    return anyHasState(buttonID, QdrInputState::PRESSED);
}

bool QdrGamepadManager::anyJustPressed(std::int32_t buttonID) const {
    return anyHasState(buttonID, QdrInputState::JUST_PRESSED);
}

bool QdrGamepadManager::anyJustReleased(std::int32_t buttonID) const {
    return anyHasState(buttonID, QdrInputState::JUST_RELEASED);
}

bool QdrGamepadManager::anyHasState(std::int32_t buttonID, std::int32_t state) const {
    return std::any_of(_gamepads.begin(), _gamepads.end(), [buttonID, state](const qdr::Ref<QdrGamepad>& p) {
        // Translated separately for each pad, since the same input can have a different raw id on
        // each model.
        return p && p->checkStatusRaw(p->mapping->getRawID(buttonID), state);
    });
}

double QdrGamepadManager::anyMovedXAxis(const QdrGamepadAnalogStick* stick) const {
    for (const qdr::Ref<QdrGamepad>& p : _gamepads) {
        if (p) {
            const double v = p->getXAxisRaw(stick);
            // The first pad in device id order with a nonzero value decides; values are neither
            // added nor compared for size.
            if (v != 0) {
                return v;
            }
        }
    }
    return 0;
}

double QdrGamepadManager::anyMovedYAxis(const QdrGamepadAnalogStick* stick) const {
    for (const qdr::Ref<QdrGamepad>& p : _gamepads) {
        if (p) {
            const double v = p->getYAxisRaw(stick);
            if (v != 0) {
                return v;
            }
        }
    }
    return 0;
}

void QdrGamepadManager::destroy() {
    // Listening stops first, so no event can create or touch a pad while the tables are being torn
    // down.
    _listeners.clear();
    for (const qdr::Ref<QdrGamepad>& p : _gamepads) {
        if (p) {
            p->destroy();
        }
    }
    _gamepads.clear();
    // Destroyed pads are not handed out afterwards.
    _activeGamepads.clear();
    firstActive = nullptr;
    lastActive = nullptr;
}

void QdrGamepadManager::reset() {
    for (std::size_t i = 0; i < _gamepads.size(); ++i) {
        if (qdr::Ref<QdrGamepad> p = _gamepads[i]) {
            p->reset();
        }
    }
}

void QdrGamepadManager::update() {
    // An index and a held reference are used so that the loop stays valid if the table grows or
    // the pad is removed during its own update.
    for (std::size_t i = 0; i < _gamepads.size(); ++i) {
        if (qdr::Ref<QdrGamepad> p = _gamepads[i]) {
            p->update();
        }
    }
}

// Counts connected entries whether or not they have input, so it can exceed the number of ids from
// getActiveGamepadIDs.
std::int32_t QdrGamepadManager::get_numActiveGamepads() const {
    return static_cast<std::int32_t>(std::count_if(
        _gamepads.begin(), _gamepads.end(), [](const qdr::Ref<QdrGamepad>& p) { return p != nullptr; }));
}

QdrGamepadModel QdrGamepadManager::getModelFromJoystick(double f) const {
    // Compared as a double: a NaN or huge code is no model.
    const double code = std::floor(f + 0.5);
    if (code == 0) {
        return QdrGamepadModel::XINPUT;
    }
    if (code == 2) {
        return QdrGamepadModel::PS4;
    }
    if (code == 3) {
        return QdrGamepadModel::OUYA;
    }
    if (code == 4) {
        return QdrGamepadModel::MAYFLASH_WII_REMOTE;
    }
    if (code == 5) {
        return QdrGamepadModel::WII_REMOTE;
    }
    return QdrGamepadModel::UNKNOWN;
}

void QdrGamepadManager::handleButtonDownEvent(JE& event) {
    handleButtonDown(event.device, event.id);
}

void QdrGamepadManager::handleButtonDown(std::int32_t deviceID, std::int32_t buttonID) {
    if (QdrGamepad* p = createByID(deviceID)) {
        // Null for a raw id outside the accepted range, in which case the press is dropped, though
        // the pad has been made and is now lastActive.
        if (QdrGamepadButton* b = p->getButton(buttonID)) {
            b->press();
        }
    }
}

void QdrGamepadManager::handleButtonUpEvent(JE& event) {
    handleButtonUp(event.device, event.id);
}

void QdrGamepadManager::handleButtonUp(std::int32_t deviceID, std::int32_t buttonID) {
    if (QdrGamepad* p = createByID(deviceID)) {
        if (QdrGamepadButton* b = p->getButton(buttonID)) {
            b->release();
        }
    }
}

void QdrGamepadManager::handleAxisMove(JE& event) {
    qdr::Ref<QdrGamepad> p = qdr::self<QdrGamepad>(createByID(event.device));
    if (!p) {
        return;
    }
    // Both arrays are copies: the pad keeps its own, and the old values stay what they were.
    std::vector<double> a = event.axis;
    const std::vector<double> old = p->axis;
    // The event may carry more axes than the pad has stored, as on its first axis event, so a
    // missing old value counts as 0.
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto index = static_cast<std::int32_t>(i);
        // Stick axes are stored unscaled, so the old and new values passed on share one range. An
        // axis that is neither stick nor motion is treated as a trigger: -1 becomes 0, 0 becomes
        // 0.5 and 1 stays 1.
        if (p->isAxisForAnalogStick(index)) {
            p->handleAxisMove(index, a[i], i < old.size() ? old[i] : 0);
        } else if (!p->mapping->isAxisForMotion(index)) {
            // Triggers rest at -1 and read 1 fully pressed.
            a[i] = (a[i] + 1) * 0.5;
        }
    }
    // Stored only after the loop, so stick handling sees the previous values in the pad
    // throughout.
    p->axis = std::move(a);
    p->axisActive = true;
}

void QdrGamepadManager::copyToPointWithDeadzone(QdrGamepad& gamepad, QdrPoint& point, const JE& event) {
    const double dz = gamepad.get_deadZone();
    // Each axis is tested alone, and a value equal to the dead zone passes: with 0.15, an input of
    // 0.1 becomes 0 but 0.15 is kept.
    point.set_x(dz > std::fabs(event.x) ? 0 : event.x);
    point.set_y(dz > std::fabs(event.y) ? 0 : event.y);
}

void QdrGamepadManager::handleBallMove(JE& event) {
    qdr::Ref<QdrGamepad> p = qdr::self<QdrGamepad>(createByID(event.device));
    if (p && p->ball) {
        copyToPointWithDeadzone(*p, *p->ball, event);
    }
}

void QdrGamepadManager::handleHatMove(JE& event) {
    qdr::Ref<QdrGamepad> p = qdr::self<QdrGamepad>(createByID(event.device));
    if (!p || !p->hat) {
        return;
    }
    // Read before the copy below overwrites the hat, since the button changes come from comparing
    // old with new.
    const double ox = p->hat->get_x();
    const double oy = p->hat->get_y();
    copyToPointWithDeadzone(*p, *p->hat, event);
    // Negative x is left and negative y is up. Each axis is checked separately, so a diagonal
    // holds two buttons at once.
    checkDpadAxisChange(event.device, ox, p->hat->get_x(), QdrGamepadInputID::DPAD_LEFT,
                        QdrGamepadInputID::DPAD_RIGHT);
    checkDpadAxisChange(event.device, oy, p->hat->get_y(), QdrGamepadInputID::DPAD_UP,
                        QdrGamepadInputID::DPAD_DOWN);
}

void QdrGamepadManager::checkDpadAxisChange(std::int32_t deviceID, double oldValue, double newValue,
                                            std::int32_t negativeID, std::int32_t positiveID) {
    if (oldValue == newValue) {
        return;
    }
    QdrGamepad* p = createByID(deviceID);
    if (!p) {
        return;
    }
    const std::int32_t negative = p->mapping->getRawID(negativeID);
    const std::int32_t positive = p->mapping->getRawID(positiveID);
    // The old direction is released before the new one is pressed, so a jump from -1 to 1 releases
    // negative and then presses positive. Only exact -1 and 1 count: going from 1 to 0.5 releases
    // positive and presses nothing.
    if (oldValue == -1) {
        handleButtonUp(deviceID, negative);
    } else if (oldValue == 1) {
        handleButtonUp(deviceID, positive);
    }
    if (newValue == -1) {
        handleButtonDown(deviceID, negative);
    } else if (newValue == 1) {
        handleButtonDown(deviceID, positive);
    }
}

void QdrGamepadManager::handleDeviceAdded(JE& event) {
    // For this event type x carries the model code, not a position.
    createByID(event.device, getModelFromJoystick(event.x));
}

void QdrGamepadManager::handleDeviceRemoved(JE& event) {
    removeByID(event.device);
}
