/*
 * Ties six C++ math types to the dotted names the class registry is given for them; type and name
 * are paired by hand, so a mismatched pair would still compile.
 */
#include "engine/math/QdrMathClasses.h"

#include "core/QdrClass.h"
#include "engine/math/QdrCallbackPoint.h"
#include "engine/math/QdrMatrix.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRandom.h"
#include "engine/math/QdrRect.h"
#include "engine/math/QdrVector.h"

void qdrRegisterMathClasses() {
    QdrClass::define<QdrPoint>("quadrillo.math.QdrPoint");
    QdrClass::define<QdrRect>("quadrillo.math.QdrRect");
    QdrClass::define<QdrVector>("quadrillo.math.QdrVector");
    QdrClass::define<QdrCallbackPoint>("quadrillo.math.QdrCallbackPoint");
    QdrClass::define<QdrMatrix>("quadrillo.math.QdrMatrix");
    QdrClass::define<QdrRandom>("quadrillo.math.QdrRandom");
}
