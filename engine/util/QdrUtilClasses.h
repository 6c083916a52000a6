#pragma once

// Registers the utility classes that are created or tested by class (signals, save slot, label-value
// pairs, random generator, version). Idempotent; called at start-up before any engine logic.
void qdrRegisterUtilClasses();
