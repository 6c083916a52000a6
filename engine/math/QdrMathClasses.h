#pragma once

// Registers the math package's classes with the class registry (points, rectangles, vectors, callback
// points, matrices, the random generator). Idempotent; called by qdrRegisterEngineClasses.
void qdrRegisterMathClasses();
