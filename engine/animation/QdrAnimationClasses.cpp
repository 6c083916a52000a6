/*
 * Ties each animation type to a dotted name string through one QdrClass::define call per type, so
 * that a single function call registers the whole package with the class system.
 */
#include "engine/animation/QdrAnimationClasses.h"

#include "core/QdrClass.h"
#include "engine/animation/QdrAnimation.h"
#include "engine/animation/QdrAnimationController.h"
#include "engine/animation/QdrBaseAnimation.h"
#include "engine/animation/QdrPrerotatedAnimation.h"

void qdrRegisterAnimationClasses() {
    QdrClass::define<QdrBaseAnimation>("quadrillo.animation.QdrBaseAnimation");
    QdrClass::define<QdrAnimation>("quadrillo.animation.QdrAnimation");
    QdrClass::define<QdrPrerotatedAnimation>("quadrillo.animation.QdrPrerotatedAnimation");
    QdrClass::define<QdrAnimationController>("quadrillo.animation.QdrAnimationController");
}
