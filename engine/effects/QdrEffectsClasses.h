#pragma once

// Registers the effects package's classes (particles, emitters). Idempotent; called by
// qdrRegisterEngineClasses.
void qdrRegisterEffectsClasses();
