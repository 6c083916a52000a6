/*
 * Steps one key or button through its pressed and released states. `press` and `release` change
 * `current`, while `update` turns a just-state steady only if `last` already held it.
 */
#include "engine/input/QdrInput.h"

void QdrInput::press() {
    last = current;
    // Relies on both pressed states ranking above `RELEASED`; a repeated press while held gives
    // `PRESSED`, not a second `JUST_PRESSED`.
    current = current > QdrInputState::RELEASED ? QdrInputState::PRESSED : QdrInputState::JUST_PRESSED;
}

void QdrInput::release() {
    last = current;
    current = current > QdrInputState::RELEASED ? QdrInputState::JUST_RELEASED : QdrInputState::RELEASED;
}

void QdrInput::update() {
    if (last == QdrInputState::JUST_RELEASED && current == QdrInputState::JUST_RELEASED) {
        current = QdrInputState::RELEASED;
    } else if (last == QdrInputState::JUST_PRESSED && current == QdrInputState::JUST_PRESSED) {
        current = QdrInputState::PRESSED;
    }
    // After a press the first update only copies `JUST_PRESSED` here; the second finds both equal
    // and moves to `PRESSED`.
    last = current;
}

void QdrInput::reset() {
    current = QdrInputState::RELEASED;
    last = QdrInputState::RELEASED;
}

bool QdrInput::hasState(std::int32_t state) const {
    switch (state) {
    case QdrInputState::JUST_RELEASED:
        return current == QdrInputState::JUST_RELEASED;
    case QdrInputState::RELEASED:
        return current == QdrInputState::RELEASED || current == QdrInputState::JUST_RELEASED;
    case QdrInputState::PRESSED:
        return current == QdrInputState::PRESSED || current == QdrInputState::JUST_PRESSED;
    case QdrInputState::JUST_PRESSED:
        return current == QdrInputState::JUST_PRESSED;
    default:
        return false;
    }
}
