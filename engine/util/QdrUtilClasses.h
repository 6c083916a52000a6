#pragma once

// Registers the util package's classes (signals, save slot, label-value pairs, paths, timers).
// Idempotent; called by qdrRegisterEngineClasses.
void qdrRegisterUtilClasses();
