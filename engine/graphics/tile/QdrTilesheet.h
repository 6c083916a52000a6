#pragma once

#include "engine/system/QdrStaticSlot.h"
#include "platform/display/Tilesheet.h"

#include <cstdint>

/// The platform tile sheet with the engine's draw-call counter of the current frame (reset by the game's
/// draw, raised by every batch a draw item renders). Graphics use plain platform tile sheets.
class QdrTilesheet : public platform::Tilesheet {
public:
    static QdrStaticSlot<std::int32_t> drawCallsSlot;
    static constexpr std::int32_t& _DRAWCALLS = drawCallsSlot.value;
};
