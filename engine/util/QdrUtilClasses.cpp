#include "engine/util/QdrUtilClasses.h"

#include "core/QdrClass.h"
#include "engine/math/QdrRandom.h"
#include "engine/system/QdrVersion.h"
#include "engine/util/LabelValuePair.h"
#include "engine/util/QdrSave.h"
#include "engine/util/QdrSignal0.h"

void qdrRegisterUtilClasses() {
    QdrClass::define<QdrSignal0>("quadrillo.util._QdrSignal.QdrSignal0");
    QdrClass::define<LabelValuePair>("quadrillo.util.LabelValuePair");
    QdrClass::define<QdrSave>("quadrillo.util.QdrSave");
    QdrClass::define<QdrRandom>("quadrillo.math.QdrRandom");
    QdrClass::define<QdrVersion>("quadrillo.system.QdrVersion");
}
