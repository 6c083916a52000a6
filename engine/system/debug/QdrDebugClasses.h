#pragma once

// Registers the debug overlay's classes with the class registry.
void qdrRegisterDebugClasses();
