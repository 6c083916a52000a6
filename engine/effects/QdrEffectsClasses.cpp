/*
 * Defines the particle class and the emitter of plain particles in the class registry, each under
 * a fixed name.
 */
#include "engine/effects/QdrEffectsClasses.h"

#include "core/QdrClass.h"
#include "engine/effects/particles/QdrParticle.h"
#include "engine/effects/particles/QdrTypedEmitter.h"

void qdrRegisterEffectsClasses() {
    QdrClass::define<QdrParticle>("quadrillo.effects.particles.QdrParticle");
    QdrClass::define<QdrTypedEmitter<QdrParticle>>("quadrillo.effects.particles.QdrTypedEmitter");
}
