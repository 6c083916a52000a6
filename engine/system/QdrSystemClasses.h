#pragma once

// Registers the system package's classes (version, splash state, quad tree and its list nodes).
// Idempotent; called by qdrRegisterEngineClasses.
void qdrRegisterSystemClasses();
