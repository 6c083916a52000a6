/*
 * Enters the text sprite, its format and its marker pair in the class registry, each under its
 * dotted package name.
 */
#include "engine/text/QdrTextClasses.h"

#include "core/QdrClass.h"
#include "engine/text/QdrText.h"
#include "engine/text/QdrTextFormat.h"
#include "engine/text/QdrTextFormatMarkerPair.h"

void qdrRegisterTextClasses() {
    QdrClass::define<QdrText>("quadrillo.text.QdrText");
    QdrClass::define<QdrTextFormat>("quadrillo.text.QdrTextFormat");
    QdrClass::define<QdrTextFormatMarkerPair>("quadrillo.text.QdrTextFormatMarkerPair");
}
