/*
 * Pairs six C++ tile types with their dotted class names through QdrClass::define. Type and string
 * are written separately on each line, so renaming a class means changing both; the function keeps
 * no state of its own.
 */
#include "engine/tile/QdrTilemapClasses.h"

#include "core/QdrClass.h"
#include "engine/tile/QdrBaseTilemap.h"
#include "engine/tile/QdrTile.h"
#include "engine/tile/QdrTileFilter.h"
#include "engine/tile/QdrTileblock.h"
#include "engine/tile/QdrTilemap.h"
#include "engine/tile/QdrTilemapBuffer.h"

void qdrRegisterTilemapClasses() {
    QdrClass::define<QdrBaseTilemap>("quadrillo.tile.QdrBaseTilemap");
    QdrClass::define<QdrTilemap>("quadrillo.tile.QdrTilemap");
    QdrClass::define<QdrTile>("quadrillo.tile.QdrTile");
    QdrClass::define<QdrTileFilter>("quadrillo.tile.QdrTileFilter");
    QdrClass::define<QdrTileblock>("quadrillo.tile.QdrTileblock");
    QdrClass::define<QdrTilemapBuffer>("quadrillo.tile.QdrTilemapBuffer");
}
