#pragma once

// Registers the input package's classes (called by QdrG::staticInit).
void qdrRegisterInputClasses();
