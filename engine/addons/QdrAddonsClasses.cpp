#include "engine/addons/QdrAddonsClasses.h"

#include "core/QdrClass.h"
#include "engine/addons/phys/QdrPhysSpace.h"

void qdrRegisterAddonsClasses() {
    QdrClass::define<QdrPhysSpace>("quadrillo.addons.phys.QdrPhysSpace");
}
