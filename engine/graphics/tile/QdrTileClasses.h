#pragma once

// Registers the draw item classes with the class registry. Idempotent; called by qdrRegisterEngineClasses.
void qdrRegisterTileClasses();
