/*
 * Defines the storage of the draw-call counter, whose initializer yields zero.
 */
#include "engine/graphics/tile/QdrTilesheet.h"

QDR_STATE_SLOT QdrStaticSlot<std::int32_t> QdrTilesheet::drawCallsSlot{"QdrTilesheet::_DRAWCALLS",
                                                                       [] { return 0; }};
