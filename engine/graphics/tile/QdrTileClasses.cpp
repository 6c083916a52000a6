/*
 * Enters three draw item classes in the QdrClass registry, tying each C++ type to the dotted name
 * it is registered under, base item first.
 */
#include "engine/graphics/tile/QdrTileClasses.h"

#include "core/QdrClass.h"
#include "engine/graphics/tile/QdrDrawBaseItem.h"
#include "engine/graphics/tile/QdrDrawTilesItem.h"
#include "engine/graphics/tile/QdrDrawTrianglesItem.h"

void qdrRegisterTileClasses() {
    QdrClass::define<QdrDrawBaseItem>("quadrillo.graphics.tile.QdrDrawBaseItem");
    QdrClass::define<QdrDrawTilesItem>("quadrillo.graphics.tile.QdrDrawTilesItem");
    QdrClass::define<QdrDrawTrianglesItem>("quadrillo.graphics.tile.QdrDrawTrianglesItem");
}
