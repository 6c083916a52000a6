#pragma once

// Registers the animation package's classes by name.
void qdrRegisterAnimationClasses();
