#pragma once

// Registers every engine class with the class registry, so by-class paths (recycling by class, class
// names, state resets) work in the shipped program. QdrG::staticInit calls it.
//
// Each package keeps one registration function in its own <Package>Classes.cpp (qdrRegisterMathClasses,
// qdrRegisterUtilClasses, ...); a new package adds its function there and one call here. A new class
// goes into its package's function.
void qdrRegisterEngineClasses();
