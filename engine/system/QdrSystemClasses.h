#pragma once

// Registers the system package's classes (version, splash state, quad tree and its list nodes, sounds,
// sound groups and the sound front end).
// Idempotent; called by qdrRegisterEngineClasses.
void qdrRegisterSystemClasses();
