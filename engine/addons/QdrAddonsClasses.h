#pragma once

// Registers the add-ons package's classes (the physics world and sprite). Idempotent; called by
// qdrRegisterEngineClasses.
void qdrRegisterAddonsClasses();
