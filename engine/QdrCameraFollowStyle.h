#pragma once

// How a camera follows its target; each style makes its own dead zone (see QdrCamera::follow).
enum class QdrCameraFollowStyle {
    LOCKON,
    PLATFORMER,
    TOPDOWN,
    TOPDOWN_TIGHT,
    SCREEN_BY_SCREEN,
    NO_DEAD_ZONE
};
