#pragma once

// Registers the input package's classes. Idempotent; called by
// qdrRegisterEngineClasses.
void qdrRegisterInputClasses();
