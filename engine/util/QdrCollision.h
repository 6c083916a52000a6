#pragma once

#include "core/Ref.h"
#include "engine/group/QdrTypedGroup.h"

#include <cstdint>

class QdrCamera;
class QdrSprite;
class QdrTileblock;

/// Pixel-exact tests of sprites as a camera shows them, and walls around a camera. The scratch objects
/// are shared by every call, so the tests are not re-entrant (main thread only).
class QdrCollision {
public:
    QdrCollision() = delete;

    // True when somewhere in the overlap of the two frames both have an alpha of at least the tolerance.
    // Rotated sprites are drawn turned into two canvases borrowed from the bitmap pool and returned.
    static bool pixelPerfectCheck(QdrSprite& first, QdrSprite& second, std::int32_t alphaTolerance = 1,
                                  QdrCamera* camera = nullptr);
    static bool pixelPerfectPointCheck(std::int32_t px, std::int32_t py, QdrSprite& sprite,
                                       std::int32_t alphaTolerance = 1);
    // Four tile blocks (left, right, top, bottom) just outside or just inside the camera.
    static qdr::Ref<QdrTypedGroup<QdrTileblock>>
    createCameraWall(QdrCamera& camera, bool outside, std::int32_t thickness, bool setWorldBounds = false);
};
