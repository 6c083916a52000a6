#pragma once

// Registers the tile map classes with the class registry. Idempotent; called by qdrRegisterEngineClasses.
void qdrRegisterTilemapClasses();
