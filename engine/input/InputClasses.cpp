/*
 * Returns the `QdrClass` of the keyboard and of the gamepad manager, looked up by C++ type.
 */
#include "core/QdrClass.h"
#include "engine/input/gamepad/QdrGamepadManager.h"
#include "engine/input/keyboard/QdrKeyboard.h"

const QdrClass* QdrKeyboard::get_qdrClass() const {
    return QdrClass::of<QdrKeyboard>();
}

const QdrClass* QdrGamepadManager::get_qdrClass() const {
    return QdrClass::of<QdrGamepadManager>();
}
