#pragma once

// Registers the object model's classes that are created or tested by class (basic and moving objects,
// the plain group, paths, the quad tree and its list nodes). Idempotent; called once at start-up.
void qdrRegisterObjectClasses();
