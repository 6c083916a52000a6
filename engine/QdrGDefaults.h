#pragma once

#include "engine/QdrRenderMethod.h"

#include <cstdint>

/// The facade's plain start-up values, in one place: the defaults of their registry slots, which
/// `QdrG::staticInit` and `QdrG::shutdown` both reset, so the two cannot drift apart.
struct QdrGDefaults {
    bool autoPause = true;
    bool fixedTimestep = true;
    double timeScale = 1;
    std::int32_t worldDivisions = 6;
    QdrRenderMethod renderMethod = QdrRenderMethod::DRAW_TILES;
    bool renderBlit = false;
    bool renderTile = false;
    double elapsed = 0;
    double maxElapsed = 0.1;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t initialWidth = 0;
    std::int32_t initialHeight = 0;
    double initialZoom = 0;
    std::int32_t updateFramerate = 0;
    std::int32_t drawFramerate = 0;
    bool defaultPixelPerfectPosition = false;
};
