/*
 * Reports the runtime class of a tile filter.
 */
#include "engine/tile/QdrTileFilter.h"

#include "core/QdrClass.h"

const QdrClass* QdrTileFilter::get_qdrClass() const {
    return QdrClass::of<QdrTileFilter>();
}
