#pragma once

// Registers the tweens package's classes (the tween manager). Idempotent; called by
// qdrRegisterEngineClasses.
void qdrRegisterTweenClasses();
