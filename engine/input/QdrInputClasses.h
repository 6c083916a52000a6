#pragma once

// Registers the input package's classes (keyboard, gamepad manager). Idempotent; called by
// qdrRegisterEngineClasses.
void qdrRegisterInputClasses();
