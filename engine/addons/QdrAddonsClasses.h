#pragma once

// Registers the add-ons package's classes (the physics world). Idempotent; called by
// qdrRegisterEngineClasses.
void qdrRegisterAddonsClasses();
