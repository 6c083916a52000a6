#pragma once

// Registers the graphics package's classes (graphics, frames and frame collections). Idempotent; called by
// qdrRegisterEngineClasses.
void qdrRegisterGraphicsClasses();
