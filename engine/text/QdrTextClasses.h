#pragma once

// Registers the text package's classes (text sprites and their formats). Idempotent; called by
// qdrRegisterEngineClasses.
void qdrRegisterTextClasses();
