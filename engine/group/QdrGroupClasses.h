#pragma once

// Registers the group package's classes (the plain group). Idempotent; called by qdrRegisterEngineClasses.
void qdrRegisterGroupClasses();
