#pragma once

// Registers the graphics package's classes with the class registry (graphics, frames and frame
// collections). Idempotent; called once at start-up.
void qdrRegisterGraphicsClasses();
