/*
 * Ties six util classes to dotted name strings through QdrClass::define, by C++ type; QdrTimer and
 * QdrTimerManager look up their entries with QdrClass::of in get_qdrClass.
 */
#include "engine/util/QdrUtilClasses.h"

#include "core/QdrClass.h"
#include "engine/util/LabelValuePair.h"
#include "engine/util/QdrPath.h"
#include "engine/util/QdrSave.h"
#include "engine/util/QdrSignal0.h"
#include "engine/util/QdrTimer.h"
#include "engine/util/QdrTimerManager.h"

void qdrRegisterUtilClasses() {
    QdrClass::define<QdrSignal0>("quadrillo.util._QdrSignal.QdrSignal0");
    QdrClass::define<qdr::LabelValuePair>("quadrillo.util.LabelValuePair");
    QdrClass::define<QdrSave>("quadrillo.util.QdrSave");
    QdrClass::define<QdrPath>("quadrillo.util.QdrPath");
    QdrClass::define<QdrTimer>("quadrillo.util.QdrTimer");
    QdrClass::define<QdrTimerManager>("quadrillo.util.QdrTimerManager");
}
