#pragma once

// Registers the value classes of the math package and their helpers with the class registry (points,
// rectangles, vectors, callback points, matrices). Idempotent; called once at start-up.
void qdrRegisterMathClasses();
