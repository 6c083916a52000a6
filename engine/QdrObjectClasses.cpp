/*
 * Binds six engine object classes to dotted names through one QdrClass::define call each. The
 * names are string literals, so renaming a C++ class does not change its registered name.
 */
#include "engine/QdrObjectClasses.h"

#include "core/QdrClass.h"
#include "engine/QdrBasic.h"
#include "engine/QdrCamera.h"
#include "engine/QdrObject.h"
#include "engine/QdrSprite.h"
#include "engine/QdrState.h"
#include "engine/QdrSubState.h"

void qdrRegisterObjectClasses() {
    QdrClass::define<QdrBasic>("quadrillo.QdrBasic");
    QdrClass::define<QdrObject>("quadrillo.QdrObject");
    QdrClass::define<QdrSprite>("quadrillo.QdrSprite");
    QdrClass::define<QdrCamera>("quadrillo.QdrCamera");
    QdrClass::define<QdrState>("quadrillo.QdrState");
    QdrClass::define<QdrSubState>("quadrillo.QdrSubState");
}
