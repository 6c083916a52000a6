/*
 * Holds one gamepad's buttons and axes and answers queries by raw ID or by mapped ID. The mapping,
 * chosen by model and attachment, translates between the two, so mapped queries end in the raw
 * lookups. Buttons are created on first use and indexed by raw ID. Axis values feed the analog
 * getters, which apply the dead zone, and can also press buttons: through handleAxisMove when a
 * stick crosses its threshold, and in update when an axis has a button of its own. construct must
 * come first, as most queries use the mapping without a null test.
 */
#include "engine/input/gamepad/QdrGamepad.h"

#include "engine/input/gamepad/QdrGamepadInputID.h"
#include "engine/input/gamepad/QdrGamepadManager.h"
#include "engine/input/gamepad/mappings/LogitechMapping.h"
#include "engine/input/gamepad/mappings/MFiMapping.h"
#include "engine/input/gamepad/mappings/MayflashWiiRemoteMapping.h"
#include "engine/input/gamepad/mappings/OUYAMapping.h"
#include "engine/input/gamepad/mappings/PS4Mapping.h"
#include "engine/input/gamepad/mappings/PSVitaMapping.h"
#include "engine/input/gamepad/mappings/WiiRemoteMapping.h"
#include "engine/input/gamepad/mappings/XInputMapping.h"
#include "engine/math/QdrVector.h"
#include "engine/util/LabelValuePair.h"
#include "engine/util/QdrStringUtil.h"

#include <cmath>

namespace {

// Includes JUST_PRESSED, so the queries for pressed buttons are already true in the step the
// button goes down.
bool isDown(std::int32_t s) {
    return s == QdrInputState::PRESSED || s == QdrInputState::JUST_PRESSED;
}
bool isJustPressed(std::int32_t s) {
    return s == QdrInputState::JUST_PRESSED;
}
bool isJustReleased(std::int32_t s) {
    return s == QdrInputState::JUST_RELEASED;
}

} // namespace

void QdrGamepad::construct(std::int32_t id_, QdrGamepadManager* manager_,
                           std::optional<QdrGamepadModel> model_,
                           std::optional<QdrGamepadAttachment> attachment_) {
    buttons.clear();
    _deadZone = 0.15;
    axisActive = false;
    // Six axes at rest. Indexes outside the vector read as 0 in getAxisValue.
    axis.assign(6, 0.0);
    ball = QdrPoint::get(0, 0);
    hat = QdrPoint::get(0, 0);
    deadZoneMode = QdrGamepadDeadZoneMode::INDEPENDENT_AXES;
    connected = true;
    id = id_;
    manager = manager_;
    // The lists are built on a reference to this gamepad.
    pressed = std::make_unique<QdrGamepadButtonList>(QdrInputState::PRESSED, *this);
    justPressed = std::make_unique<QdrGamepadButtonList>(QdrInputState::JUST_PRESSED, *this);
    justReleased = std::make_unique<QdrGamepadButtonList>(QdrInputState::JUST_RELEASED, *this);
    analog = std::make_unique<QdrGamepadAnalogList>(*this);
    motion = std::make_unique<QdrGamepadMotionValueList>(*this);
    pointer = std::make_unique<QdrGamepadPointerValueList>(*this);
    const QdrGamepadModel m = model_.value_or(QdrGamepadModel::XINPUT);
    // Must be set before set_model, which passes the attachment on to the new mapping.
    attachment = attachment_.value_or(QdrGamepadAttachment::NONE);
    set_model(m);
    // Keeps the model given at construction; a later set_model changes model but not this.
    detectedModel = m;
}

// Finds the button or creates it, and returns null for an ID outside 0 to MAX_RAW_ID - 1. Asking
// for raw ID 7 when three slots exist grows the vector to eight and fills slot 7, leaving 3 to 6
// null; that is why loops over buttons test for null.
QdrGamepadButton* QdrGamepad::getButton(std::int32_t rawID) {
    if (rawID < 0 || rawID >= MAX_RAW_ID) {
        return nullptr;
    }
    const auto i = static_cast<std::size_t>(rawID);
    if (i >= buttons.size()) {
        buttons.resize(i + 1);
    }
    if (!buttons[i]) {
        buttons[i] = qdr::make<QdrGamepadButton>(rawID);
    }
    return buttons[i].get();
}

// The const counterpart of getButton: it creates nothing, so a query about an unseen button leaves
// the vector as it is.
const QdrGamepadButton* QdrGamepad::buttonAt(std::int32_t rawID) const {
    if (rawID < 0 || static_cast<std::size_t>(rawID) >= buttons.size()) {
        return nullptr;
    }
    return buttons[static_cast<std::size_t>(rawID)].get();
}

double QdrGamepad::applyAxisFlip(double value, std::int32_t axisIndex) const {
    return mapping->isAxisFlipped(axisIndex) ? -value : value;
}

void QdrGamepad::update() {
    // Axis buttons are handled first, so a press or release made here is in place before the
    // buttons are stepped below.
    const std::size_t n = axis.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto index = static_cast<std::int32_t>(i);
        // Null when the mapping yields an ID out of range, which leaves the axis without a button.
        QdrGamepadButton* b = getButton(mapping->axisIndexToRawID(index));
        if (b) {
            double v = i < axis.size() ? std::fabs(axis[i]) : 0;
            if (mapping->isAxisFlipped(index)) {
                v = -v;
            }
            const double dz = get_deadZone();
            // A value equal to the dead zone does neither, so the button keeps its state; the same
            // goes for a value that is not a number.
            if (v > dz) {
                b->press();
            } else if (dz > v) {
                b->release();
            }
        }
        axisActive = false;
    }
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // The local reference keeps the button alive during its update.
        if (qdr::Ref<QdrGamepadButton> b = buttons[i]) {
            b->update();
        }
    }
}

void QdrGamepad::reset() {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i]) {
            buttons[i]->reset();
        }
    }
    // The values are zeroed but the vector keeps its length, so the axes remain usable after a
    // reset.
    for (double& a : axis) {
        a = 0;
    }
    // Both points are null after destroy.
    if (hat) {
        hat->set(0, 0);
    }
    if (ball) {
        ball->set(0, 0);
    }
}

void QdrGamepad::destroy() {
    connected = false;
    buttons.clear();
    axis.clear();
    // From here on get_deadZone falls back to the gamepad's own value.
    manager = nullptr;
    if (hat) {
        // Returned to the pool, then the reference is dropped so that this gamepad cannot touch a
        // point the pool may hand out again. A second destroy finds null and skips it.
        hat->put();
        hat = nullptr;
    }
    if (ball) {
        ball->put();
        ball = nullptr;
    }
}

bool QdrGamepad::checkStatus(std::int32_t ID, std::int32_t status) const {
    return checkStatusRaw(mapping->getRawID(ID), status);
}

bool QdrGamepad::checkStatusRaw(std::int32_t rawID, std::int32_t status) const {
    const QdrGamepadButton* b = buttonAt(rawID);
    // An exact comparison: asking for PRESSED is false while the button is JUST_PRESSED, unlike
    // anyPressed. A button that was not created matches no status, not even RELEASED.
    return b && b->current == status;
}

// Takes a predicate in place of a state, so that down can cover two states. An empty list gives
// false.
bool QdrGamepad::anyRawMatch(const std::vector<std::int32_t>& rawIDs, bool (*match)(std::int32_t)) const {
    for (std::int32_t raw : rawIDs) {
        const QdrGamepadButton* b = buttonAt(raw);
        if (b && match(b->current)) {
            return true;
        }
    }
    return false;
}

bool QdrGamepad::anyIdMatch(const std::vector<std::int32_t>& ids, bool (*match)(std::int32_t)) const {
    for (std::int32_t id_ : ids) {
        // Translates one ID at a time; an ID that maps to no existing button is passed over.
        const QdrGamepadButton* b = buttonAt(mapping->getRawID(id_));
        if (b && match(b->current)) {
            return true;
        }
    }
    return false;
}

bool QdrGamepad::anyPressed(const std::vector<std::int32_t>& ids) const {
    return anyIdMatch(ids, isDown);
}

bool QdrGamepad::anyPressedRaw(const std::vector<std::int32_t>& rawIDs) const {
    return anyRawMatch(rawIDs, isDown);
}

bool QdrGamepad::anyJustPressed(const std::vector<std::int32_t>& ids) const {
    return anyIdMatch(ids, isJustPressed);
}

bool QdrGamepad::anyJustPressedRaw(const std::vector<std::int32_t>& rawIDs) const {
    return anyRawMatch(rawIDs, isJustPressed);
}

bool QdrGamepad::anyJustReleased(const std::vector<std::int32_t>& ids) const {
    return anyIdMatch(ids, isJustReleased);
}

bool QdrGamepad::anyJustReleasedRaw(const std::vector<std::int32_t>& rawIDs) const {
    return anyRawMatch(rawIDs, isJustReleased);
}

std::int32_t QdrGamepad::firstRawMatch(bool (*match)(std::int32_t)) const {
    // The slot index is the raw ID, so the lowest matching ID wins, whichever button was pressed
    // first.
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i] && match(buttons[i]->current)) {
            return buttons[i]->ID;
        }
    }
    return -1;
}

std::int32_t QdrGamepad::firstPressedID() const {
    // When nothing is down, the raw result -1 is still passed to getID, so the mapping decides
    // what the caller gets. The same holds for the two other mapped queries below.
    return mapping->getID(firstPressedRawID());
}

std::int32_t QdrGamepad::firstPressedRawID() const {
    // Pressed means down, as for the key manager's firstPressed.
    return firstRawMatch(isDown);
}

std::int32_t QdrGamepad::firstJustPressedID() const {
    return mapping->getID(firstJustPressedRawID());
}

std::int32_t QdrGamepad::firstJustPressedRawID() const {
    return firstRawMatch(isJustPressed);
}

std::int32_t QdrGamepad::firstJustReleasedID() const {
    return mapping->getID(firstJustReleasedRawID());
}

std::int32_t QdrGamepad::firstJustReleasedRawID() const {
    return firstRawMatch(isJustReleased);
}

// Reads an axis by mapped ID. If the mapping names a button that stands in for the axis, the
// result is 1 while that button is down and 0 otherwise.
double QdrGamepad::getAxis(std::int32_t ID) {
    const std::int32_t fake = mapping->checkForFakeAxis(ID);
    if (fake == -1) {
        double v = getAxisValue(mapping->getRawID(ID));
        // Written as a negation so that a value that is not a number also becomes 0. Values beyond
        // the dead zone are not rescaled: with 0.15, an input of 0.1 gives 0 and 0.5 stays 0.5.
        if (!(std::fabs(v) > get_deadZone())) {
            v = 0;
        }
        if (mapping->isAxisFlipped(ID)) {
            v = -v;
        }
        return v;
    }
    const QdrGamepadButton* b = getButton(fake);
    return b && isDown(b->current) ? 1 : 0;
}

double QdrGamepad::getAxisRaw(std::int32_t rawAxisID) const {
    // Raw refers to the axis ID; the dead zone still applies.
    return getAnalogAxisValueIndependant(rawAxisID);
}

bool QdrGamepad::isAxisForAnalogStick(std::int32_t axisIndex) const {
    return getAnalogStickByAxis(axisIndex) != nullptr;
}

const QdrGamepadAnalogStick* QdrGamepad::getAnalogStickByAxis(std::int32_t axisIndex) const {
    // A mapping may lack either stick. The left one is tested first and wins if both name the same
    // axis.
    const QdrGamepadAnalogStick* l = mapping->leftStick;
    if (l && (axisIndex == l->x || axisIndex == l->y)) {
        return l;
    }
    const QdrGamepadAnalogStick* r = mapping->rightStick;
    if (r && (axisIndex == r->x || axisIndex == r->y)) {
        return r;
    }
    return nullptr;
}

double QdrGamepad::getXAxis(std::int32_t axesID) const {
    // Looks the stick up by mapped ID; a null stick reads as 0 further down.
    return getAnalogXAxisValue(mapping->getAnalogStick(axesID));
}

double QdrGamepad::getXAxisRaw(const QdrGamepadAnalogStick* stick) const {
    return getAnalogXAxisValue(stick);
}

double QdrGamepad::getYAxis(std::int32_t axesID) const {
    return getAnalogYAxisValue(mapping->getAnalogStick(axesID));
}

double QdrGamepad::getYAxisRaw(const QdrGamepadAnalogStick* stick) const {
    return getAnalogYAxisValue(stick);
}

bool QdrGamepad::anyButton(std::int32_t state) const {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i] && buttons[i]->hasState(state)) {
            return true;
        }
    }
    return false;
}

bool QdrGamepad::anyInput() const {
    if (anyButton()) {
        return true;
    }
    // A value that is not a number counts as moved.
    for (double a : axis) {
        // No dead zone here: a resting axis that reports 0.01 counts as input.
        if (a != 0) {
            return true;
        }
    }
    return (ball && (ball->get_x() != 0 || ball->get_y() != 0)) ||
           (hat && (hat->get_x() != 0 || hat->get_y() != 0));
}

// The common source of the analog values. The flip is applied here for stick axes alone, ahead of
// any dead zone test.
double QdrGamepad::getAxisValue(std::int32_t axisID) const {
    if (axisID < 0 || static_cast<std::size_t>(axisID) >= axis.size()) {
        return 0;
    }
    const double v = axis[static_cast<std::size_t>(axisID)];
    return isAxisForAnalogStick(axisID) && mapping->isAxisFlipped(axisID) ? -v : v;
}

double QdrGamepad::getAnalogXAxisValue(const QdrGamepadAnalogStick* stick) const {
    if (!stick) {
        return 0;
    }
    // CIRCULAR judges the stick by both axes together, other modes judge x alone.
    return deadZoneMode == QdrGamepadDeadZoneMode::CIRCULAR ? getAnalogAxisValueCircular(stick, stick->x)
                                                            : getAnalogAxisValueIndependant(stick->x);
}

double QdrGamepad::getAnalogYAxisValue(const QdrGamepadAnalogStick* stick) const {
    if (!stick) {
        return 0;
    }
    return deadZoneMode == QdrGamepadDeadZoneMode::CIRCULAR ? getAnalogAxisValueCircular(stick, stick->y)
                                                            : getAnalogAxisValueIndependant(stick->y);
}

double QdrGamepad::getAnalogAxisValueCircular(const QdrGamepadAnalogStick* stick, std::int32_t axisID) const {
    if (!stick) {
        return 0;
    }
    // The length of both axes decides, then one is returned in full. With x and y at 0.12 and a
    // dead zone of 0.15 the length is about 0.17, so each reads 0.12, where the independent mode
    // would give 0 for both.
    qdr::Ref<QdrVector> v = QdrVector::get(getAxisValue(stick->x), getAxisValue(stick->y));
    const double length = v->get_length();
    // The vector goes back to the pool, so its length is copied out first.
    v->put();
    return length > get_deadZone() ? getAxisValue(axisID) : 0;
}

double QdrGamepad::getAnalogAxisValueIndependant(std::int32_t axisID) const {
    const double v = getAxisValue(axisID);
    return std::fabs(v) > get_deadZone() ? v : 0;
}

void QdrGamepad::handleAxisMove(std::int32_t axisIndex, double newValue, double oldValue) {
    // Old and new are flipped together; otherwise the threshold test would compare values of
    // opposite direction.
    if (mapping->isAxisFlipped(axisIndex)) {
        newValue = -newValue;
        oldValue = -oldValue;
    }
    const QdrGamepadAnalogStick* stick = getAnalogStickByAxis(axisIndex);
    if (!stick) {
        return;
    }
    if (stick->mode == QdrAnalogToDigitalMode::ONLY_DIGITAL || stick->mode == QdrAnalogToDigitalMode::BOTH) {
        // Both directions are checked because one move can leave one and enter the other. With a
        // threshold of 0.5, going from -0.8 to 0.9 on x presses the right button in the first call
        // and releases the left in the second.
        handleAxisMoveSub(*stick, axisIndex, newValue, oldValue, 1);
        handleAxisMoveSub(*stick, axisIndex, newValue, oldValue, -1);
    }
}

void QdrGamepad::handleAxisMoveSub(const QdrGamepadAnalogStick& stick, std::int32_t axisIndex, double value,
                                   double oldValue, double sign) {
    // Stays -1 for an axis that is not part of the stick, and getButton then returns null.
    std::int32_t digitalButton = -1;
    if (axisIndex == stick.x) {
        digitalButton = sign < 0 ? stick.rawLeft : stick.rawRight;
    } else if (axisIndex == stick.y) {
        digitalButton = sign < 0 ? stick.rawUp : stick.rawDown;
    }
    // Multiplying by the sign lets one comparison serve both directions: -0.8 checked with sign -1
    // becomes 0.8.
    const double n = sign * value;
    const double o = sign * oldValue;
    const double t = stick.digitalThreshold;
    // Acts on crossings, not on levels: 0.6 to 0.9 with a threshold of 0.5 presses nothing again.
    // A value equal to the threshold counts as not pressed. The dead zone plays no part.
    if (n > t && o <= t) {
        if (QdrGamepadButton* b = getButton(digitalButton)) {
            b->press();
        }
    } else if (n <= t && o > t) {
        if (QdrGamepadButton* b = getButton(digitalButton)) {
            b->release();
        }
    }
}

// Builds a new mapping with the current attachment and leaves it to the caller to install.
std::unique_ptr<QdrGamepadMapping> QdrGamepad::createMappingForModel(QdrGamepadModel value) const {
    switch (value) {
    case QdrGamepadModel::LOGITECH:
        return QdrGamepadMapping::create<qdr::LogitechMapping>(attachment);
    case QdrGamepadModel::OUYA:
        return QdrGamepadMapping::create<qdr::OUYAMapping>(attachment);
    case QdrGamepadModel::PS4:
        return QdrGamepadMapping::create<qdr::PS4Mapping>(attachment);
    case QdrGamepadModel::PSVITA:
        return QdrGamepadMapping::create<qdr::PSVitaMapping>(attachment);
    case QdrGamepadModel::MFI:
        return QdrGamepadMapping::create<qdr::MFiMapping>(attachment);
    case QdrGamepadModel::MAYFLASH_WII_REMOTE:
        return QdrGamepadMapping::create<qdr::MayflashWiiRemoteMapping>(attachment);
    case QdrGamepadModel::WII_REMOTE:
        return QdrGamepadMapping::create<qdr::WiiRemoteMapping>(attachment);
    // An unknown model shares the XInput mapping.
    case QdrGamepadModel::XINPUT:
    case QdrGamepadModel::UNKNOWN:
        break;
    }
    return QdrGamepadMapping::create<qdr::XInputMapping>(attachment);
}

QdrGamepadModel QdrGamepad::set_model(QdrGamepadModel value) {
    model = value;
    // Replaces the old mapping. Existing buttons keep their raw IDs and states, but mapped IDs may
    // now lead to different ones.
    mapping = createMappingForModel(value);
    return value;
}

QdrGamepadAttachment QdrGamepad::set_attachment(QdrGamepadAttachment value) {
    attachment = value;
    // Updates the mapping in place, so it must already exist; the field keeps the value for
    // mappings built later.
    mapping->set_attachment(value);
    return value;
}

double QdrGamepad::get_deadZone() const {
    // The manager's global dead zone, when set, overrides the gamepad's own, even if it is 0.
    if (manager && manager->globalDeadZone) {
        return *manager->globalDeadZone;
    }
    return _deadZone;
}

double QdrGamepad::set_deadZone(double value) {
    // Stored even while a global dead zone is in force, and takes effect once that is unset.
    _deadZone = value;
    return value;
}

std::string QdrGamepad::toString() const {
    return QdrStringUtil::getDebugString(
        {qdr::LabelValuePair::weak("id", id),
         qdr::LabelValuePair::weak("model", std::string(qdr::toString(model))),
         qdr::LabelValuePair::weak("deadZone", get_deadZone())});
}
