/*
 * Reports the runtime class of a marker pair through QdrClass.
 */
#include "engine/text/QdrTextFormatMarkerPair.h"

#include "core/QdrClass.h"

const QdrClass* QdrTextFormatMarkerPair::get_qdrClass() const {
    return QdrClass::of<QdrTextFormatMarkerPair>();
}
