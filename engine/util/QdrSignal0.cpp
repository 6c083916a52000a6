/*
 * Supplies the runtime class record of the no-argument signal through QdrClass::of.
 */
#include "engine/util/QdrSignal0.h"

#include "core/QdrClass.h"

const QdrClass* QdrSignal0::get_qdrClass() const {
    return QdrClass::of<QdrSignal0>();
}
