#include "engine/system/QdrSystemClasses.h"

#include "core/QdrClass.h"
#include "engine/system/QdrSound.h"
#include "engine/system/QdrSoundGroup.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"

void qdrRegisterSystemClasses() {
    QdrClass::define<QdrSound>("quadrillo.system.QdrSound");
    QdrClass::define<QdrSoundGroup>("quadrillo.system.QdrSoundGroup");
    QdrClass::define<SoundFrontEnd>("quadrillo.system.frontEnds.SoundFrontEnd");
}
