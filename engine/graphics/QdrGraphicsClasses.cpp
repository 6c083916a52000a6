/*
 * Enters the graphic, frame and atlas types in the class registry, one define call per type. Each
 * dotted name is a literal of its own, so renaming a C++ type leaves its registered name as it
 * was.
 */
#include "engine/graphics/QdrGraphicsClasses.h"

#include "core/QdrClass.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/atlas/QdrAtlas.h"
#include "engine/graphics/atlas/QdrNode.h"
#include "engine/graphics/frames/QdrAtlasFrames.h"
#include "engine/graphics/frames/QdrFrame.h"
#include "engine/graphics/frames/QdrFramesCollection.h"
#include "engine/graphics/frames/QdrImageFrame.h"
#include "engine/graphics/frames/QdrTileFrames.h"

void qdrRegisterGraphicsClasses() {
    // A type's dotted name repeats its sub-package, frames or atlas, and QdrGraphic sits directly
    // under graphics.
    QdrClass::define<QdrGraphic>("quadrillo.graphics.QdrGraphic");
    QdrClass::define<QdrFrame>("quadrillo.graphics.frames.QdrFrame");
    QdrClass::define<QdrFramesCollection>("quadrillo.graphics.frames.QdrFramesCollection");
    QdrClass::define<QdrAtlasFrames>("quadrillo.graphics.frames.QdrAtlasFrames");
    QdrClass::define<QdrImageFrame>("quadrillo.graphics.frames.QdrImageFrame");
    QdrClass::define<QdrTileFrames>("quadrillo.graphics.frames.QdrTileFrames");
    QdrClass::define<QdrAtlas>("quadrillo.graphics.atlas.QdrAtlas");
    QdrClass::define<QdrNode>("quadrillo.graphics.atlas.QdrNode");
}
