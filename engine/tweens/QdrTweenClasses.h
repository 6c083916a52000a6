#pragma once

// Registers the tween classes with the class registry, and the property tables through which tweens move
// engine objects by name. Idempotent; called once at start-up.
void qdrRegisterTweenClasses();
