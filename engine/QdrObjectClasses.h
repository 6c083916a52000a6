#pragma once

// Registers the root package's classes (basic and moving objects, states, sub-states). Idempotent;
// called by qdrRegisterEngineClasses.
void qdrRegisterObjectClasses();
