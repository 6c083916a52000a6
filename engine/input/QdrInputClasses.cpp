/*
 * Ties the input classes to the engine's runtime class records. One function defines each class
 * under a dotted name, and each `get_qdrClass()` returns the record for its own C++ type.
 */
#include "engine/input/QdrInputClasses.h"

#include "core/QdrClass.h"
#include "engine/input/QdrInput.h"
#include "engine/input/QdrPointer.h"
#include "engine/input/gamepad/QdrGamepad.h"
#include "engine/input/gamepad/QdrGamepadButton.h"
#include "engine/input/gamepad/QdrGamepadManager.h"
#include "engine/input/keyboard/QdrKeyboard.h"

void qdrRegisterInputClasses() {
    // The name is a plain string apart from the C++ type, so renaming a type does not change the
    // name it is registered under.
    QdrClass::define<QdrInput>("quadrillo.input.QdrInput");
    QdrClass::define<QdrPointer>("quadrillo.input.QdrPointer");
    QdrClass::define<QdrKeyboard>("quadrillo.input.keyboard.QdrKeyboard");
    QdrClass::define<QdrGamepadManager>("quadrillo.input.gamepad.QdrGamepadManager");
    QdrClass::define<QdrGamepad>("quadrillo.input.gamepad.QdrGamepad");
    QdrClass::define<QdrGamepadButton>("quadrillo.input.gamepad.QdrGamepadButton");
}

// Being virtual, this reports the object's real class through a base pointer; a subclass without
// its own override would report `QdrInput`.
const QdrClass* QdrInput::get_qdrClass() const {
    return QdrClass::of<QdrInput>();
}

const QdrClass* QdrKeyboard::get_qdrClass() const {
    return QdrClass::of<QdrKeyboard>();
}

const QdrClass* QdrGamepadManager::get_qdrClass() const {
    return QdrClass::of<QdrGamepadManager>();
}

const QdrClass* QdrGamepad::get_qdrClass() const {
    return QdrClass::of<QdrGamepad>();
}

const QdrClass* QdrGamepadButton::get_qdrClass() const {
    return QdrClass::of<QdrGamepadButton>();
}

const QdrClass* QdrPointer::get_qdrClass() const {
    return QdrClass::of<QdrPointer>();
}
