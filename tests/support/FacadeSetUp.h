#pragma once

#include "engine/QdrCamera.h"
#include "engine/QdrG.h"
#include "engine/system/scaleModes/BaseScaleMode.h"

#include <cstdint>

// The facade set up without a game: the render method, 60 steps a second, zoom 1, unscaled, and a game of
// width x height.
inline void setUpFacade(std::int32_t width, std::int32_t height) {
    QdrG::staticInit();
    QdrG::initRenderMethod();
    QdrG::set_updateFramerate(60);
    QdrG::initialZoom = 1;
    QdrCamera::defaultZoom() = 1;
    QdrG::width = width;
    QdrG::height = height;
    QdrG::get_scaleMode()->scale->set(1, 1);
}

// Undoes setUpFacade: the cameras' default zoom unset again, every service dropped.
inline void tearDownFacade() {
    QdrCamera::defaultZoom() = 0;
    QdrG::shutdown();
}
