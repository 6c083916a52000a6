/*
 * Tracks keyboard state as a set of inputs that stage events change and that queries read between
 * steps. A key event passes through keyEvent to onKeyDown or onKeyUp, which resolve its code, may
 * stop its propagation, and press or release the matching input. Two containers share the same
 * inputs: the map serves lookups by code, the list gives scans a fixed order. construct must run
 * before inputs are added, because it empties both. update then moves the states on, so queries
 * such as justPressed depend on it being called.
 */
#include "engine/input/QdrKeyManager.h"

#include "platform/events/KeyboardEvent.h"

#include <algorithm>

// A list whose manager is null answers false instead of failing.
bool QdrBaseKeyList::check(std::int32_t code) const {
    return keyManager && keyManager->checkStatus(code, status);
}

bool QdrBaseKeyList::get_ANY() const {
    if (!keyManager) {
        return false;
    }
    const auto& list = keyManager->_keyListArray;
    // Goes through checkStatus, which is virtual, so a manager that overrides it also decides what
    // ANY reports. Null entries are skipped.
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] && keyManager->checkStatus(list[i]->ID, status)) {
            return true;
        }
    }
    return false;
}

void QdrKeyManagerBase::construct() {
    _keyListMap.clear();
    _keyListArray.clear();
    preventDefaultKeys.clear();
    enabled = true;
    // Registered last, when the containers are already empty and enabled is set.
    _listeners.add(platform::KeyboardEvent::KEY_DOWN, this, &QdrKeyManagerBase::handleKeyDownEvent);
    _listeners.add(platform::KeyboardEvent::KEY_UP, this, &QdrKeyManagerBase::handleKeyUpEvent);
}

void QdrKeyManagerBase::addInput(std::int32_t code) {
    // List and map hold the same object, so a press found through the map is seen by scans of the
    // list. Add a code once: a second call appends another input and points the map at it, leaving
    // the first one in the list but out of reach of events.
    qdr::Ref<QdrInput> input = qdr::make<QdrInput>(code);
    _keyListArray.push_back(input);
    _keyListMap[code] = input;
}

void QdrKeyManagerBase::keyEvent(platform::KeyboardEvent& event, bool down) {
    if (down) {
        onKeyDown(event);
    } else {
        onKeyUp(event);
    }
}

bool QdrKeyManagerBase::anyPressed(const std::vector<std::int32_t>* keys) const {
    // Passes the state to the virtual checkKeyArrayState, as the next two queries do.
    return checkKeyArrayState(keys, QdrInputState::PRESSED);
}

bool QdrKeyManagerBase::anyJustPressed(const std::vector<std::int32_t>* keys) const {
    return checkKeyArrayState(keys, QdrInputState::JUST_PRESSED);
}

bool QdrKeyManagerBase::anyJustReleased(const std::vector<std::int32_t>* keys) const {
    return checkKeyArrayState(keys, QdrInputState::JUST_RELEASED);
}

std::int32_t QdrKeyManagerBase::firstWith(bool (*match)(std::int32_t)) const {
    // Creation order decides, not the order of pressing: if inputs were added as 65 then 66 and
    // both match, the result is 65 even when 66 went down first.
    for (std::size_t i = 0; i < _keyListArray.size(); ++i) {
        const qdr::Ref<QdrInput>& input = _keyListArray[i];
        if (input && match(input->current)) {
            return input->ID;
        }
    }
    return NONE;
}

std::int32_t QdrKeyManagerBase::firstPressed() const {
    // Both states count as down, so a key is reported in the step it was pressed and while it is
    // held.
    return firstWith(
        [](std::int32_t s) { return s == QdrInputState::PRESSED || s == QdrInputState::JUST_PRESSED; });
}

std::int32_t QdrKeyManagerBase::firstJustPressed() const {
    return firstWith([](std::int32_t s) { return s == QdrInputState::JUST_PRESSED; });
}

std::int32_t QdrKeyManagerBase::firstJustReleased() const {
    return firstWith([](std::int32_t s) { return s == QdrInputState::JUST_RELEASED; });
}

bool QdrKeyManagerBase::checkStatus(std::int32_t code, std::int32_t status) const {
    const QdrInput* input = findKey(code);
    return input && input->hasState(status);
}

std::vector<qdr::Ref<QdrInput>> QdrKeyManagerBase::getIsDown() const {
    // The vector is the caller's own, but its entries are the live inputs, whose states go on
    // changing.
    std::vector<qdr::Ref<QdrInput>> down;
    for (std::size_t i = 0; i < _keyListArray.size(); ++i) {
        const qdr::Ref<QdrInput>& input = _keyListArray[i];
        if (input &&
            (input->current == QdrInputState::PRESSED || input->current == QdrInputState::JUST_PRESSED)) {
            down.push_back(input);
        }
    }
    return down;
}

void QdrKeyManagerBase::destroy() {
    // Stops the events before the inputs are dropped.
    _listeners.clear();
    _keyListArray.clear();
    _keyListMap.clear();
}

void QdrKeyManagerBase::reset() {
    for (std::size_t i = 0; i < _keyListArray.size(); ++i) {
        // The local reference keeps the input alive through the call.
        if (qdr::Ref<QdrInput> input = _keyListArray[i]) {
            input->release();
        }
    }
}

void QdrKeyManagerBase::update() {
    for (std::size_t i = 0; i < _keyListArray.size(); ++i) {
        if (qdr::Ref<QdrInput> input = _keyListArray[i]) {
            input->update();
        }
    }
}

bool QdrKeyManagerBase::checkKeyArrayState(const std::vector<std::int32_t>* keys, std::int32_t state) const {
    // A null list matches nothing, and so does a code without an input. The first match ends the
    // search.
    if (!keys) {
        return false;
    }
    for (std::size_t i = 0; i < keys->size(); ++i) {
        const QdrInput* input = findKey((*keys)[i]);
        if (input && input->hasState(state)) {
            return true;
        }
    }
    return false;
}

void QdrKeyManagerBase::onKeyUp(platform::KeyboardEvent& event) {
    const std::int32_t code = resolveKeyCode(event);
    // Comes before the enabled test, so propagation of the listed keys is stopped even while the
    // manager is disabled.
    handlePreventDefaultKeys(code, event);
    if (!enabled) {
        return;
    }
    if (QdrInput* input = findKey(code)) {
        input->release();
    }
}

void QdrKeyManagerBase::onKeyDown(platform::KeyboardEvent& event) {
    const std::int32_t code = resolveKeyCode(event);
    handlePreventDefaultKeys(code, event);
    if (!enabled) {
        return;
    }
    // Codes for which no input was added are ignored.
    if (QdrInput* input = findKey(code)) {
        input->press();
    }
}

void QdrKeyManagerBase::handlePreventDefaultKeys(std::int32_t code, platform::KeyboardEvent& event) {
    // A code listed in preventDefaultKeys has no effect unless an input exists for it.
    const QdrInput* input = findKey(code);
    if (!input) {
        return;
    }
    if (std::find(preventDefaultKeys.begin(), preventDefaultKeys.end(), input->ID) !=
        preventDefaultKeys.end()) {
        event.stopImmediatePropagation();
        event.stopPropagation();
    }
}

bool QdrKeyManagerBase::inKeyArray(const std::vector<std::int32_t>* keys,
                                   const platform::KeyboardEvent& event) const {
    if (!keys) {
        return false;
    }
    const std::int32_t code = resolveKeyCode(event);
    // ANY in the list matches whatever code the event carries: {ANY} accepts 65 as well as 13.
    return std::any_of(keys->begin(), keys->end(), [code](std::int32_t k) { return k == code || k == ANY; });
}

// Virtual, and used for key down, key up and inKeyArray, so one override changes how all three
// read an event.
std::int32_t QdrKeyManagerBase::resolveKeyCode(const platform::KeyboardEvent& event) const {
    return event.keyCode;
}

void QdrKeyManagerBase::updateKeyStates(std::int32_t code, bool down) {
    // Sets the state directly, without looking at enabled or preventDefaultKeys.
    if (QdrInput* input = findKey(code)) {
        if (down) {
            input->press();
        } else {
            input->release();
        }
    }
}

qdr::Ref<QdrInput> QdrKeyManagerBase::getKey(std::int32_t code) const {
    return qdr::self<QdrInput>(findKey(code));
}

// The pointer is borrowed from the map, which keeps the owning reference; null means the code is
// unknown.
QdrInput* QdrKeyManagerBase::findKey(std::int32_t code) const {
    auto it = _keyListMap.find(code);
    return it == _keyListMap.end() ? nullptr : it->second.get();
}
