#pragma once

// Registers the classes of the system package that are made or tested by class (sounds, sound groups,
// the sound front end, the overlays and the built-in asset classes). Idempotent; called once at start-up.
void qdrRegisterSystemClasses();
