/*
 * Ties each add-on type to the dotted class name it is known by at run time, so that the class
 * lookups can find it.
 */
#include "engine/addons/QdrAddonsClasses.h"

#include "core/QdrClass.h"
#include "engine/addons/display/QdrSpriteAniRot.h"
#include "engine/addons/phys/QdrPhysSpace.h"
#include "engine/addons/phys/QdrPhysSprite.h"

void qdrRegisterAddonsClasses() {
    QdrClass::define<QdrPhysSpace>("quadrillo.addons.phys.QdrPhysSpace");
    QdrClass::define<QdrPhysSprite>("quadrillo.addons.phys.QdrPhysSprite");
    QdrClass::define<QdrSpriteAniRot>("quadrillo.addons.display.QdrSpriteAniRot");
}
